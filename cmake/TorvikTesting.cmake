# Test helpers shared by every library: one GoogleTest executable per library,
# registered with CTest under one of the labels unit, gui, gl or e2e.
if(TORVIK_BUILD_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
set(TORVIK_TEST_MAIN ${CMAKE_CURRENT_LIST_DIR}/test_main.cpp)

# torvik_add_test(<name> LABEL <unit|gui|gl|e2e> [OWN_DISPLAY] SOURCES <files...> LIBS <targets...>)
# Builds <name> from the sources and registers it with CTest under the label, all its cases
# run by one process: each case starts on settings of its own (cmake/test_main.cpp), so the
# cases need no process each, and the start of a sanitised program linked with Qt would be
# most of a small case's time (two thirds of the suite's on two cores). A failing case is named
# in the output; `<name> --gtest_filter=...` runs cases alone.
# OWN_DISPLAY runs the executable on an X server of its own (tools/tests/own_display.sh), for
# cases that read the screen back and must not see the windows of other executables.
# Tests run in their own build folder so files they write stay out of the source tree, and
# each test process in a sub-folder of its own (cmake/test_main.cpp).
function(torvik_add_test name)
  if(NOT TORVIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "OWN_DISPLAY" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL MATCHES "^(unit|gui|gl|e2e)$")
    message(FATAL_ERROR "torvik_add_test(${name}): LABEL must be unit, gui, gl or e2e")
  endif()
  add_executable(${name} ${T_SOURCES} ${TORVIK_TEST_MAIN})
  set_target_properties(${name} PROPERTIES TORVIK_TEST ON)
  if(T_OWN_DISPLAY)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/tests/own_display.sh)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TORVIK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set(workdir ${CMAKE_BINARY_DIR}/testwork/${name})
  file(MAKE_DIRECTORY ${workdir})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${workdir})
  # The whole executable within one limit: the longest take a few minutes on two cores.
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} TIMEOUT 2400)
endfunction()
