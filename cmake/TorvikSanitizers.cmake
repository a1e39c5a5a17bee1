# LeakSanitizer's suppressions compiled into every executable of a sanitised build, from the
# one list scripts/lsan.supp (read again whenever it changes), and the programs' libraries kept
# mapped until the leak check. Programs started by hand, as the README shows them, then exit as
# they would without the sanitisers.
set(TORVIK_LSAN_FILE ${CMAKE_SOURCE_DIR}/scripts/lsan.supp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TORVIK_LSAN_FILE})
file(READ ${TORVIK_LSAN_FILE} TORVIK_LSAN_SUPPRESSIONS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/lsan_defaults.cpp.in
               ${CMAKE_BINARY_DIR}/generated/lsan_defaults.cpp @ONLY)
add_library(torvik_lsan_defaults OBJECT ${CMAKE_BINARY_DIR}/generated/lsan_defaults.cpp)
# Libraries closed stay mapped until the exit's leak check (programs only: the test executables
# check that unloading an add-in unmaps it).
add_library(torvik_keep_mapped OBJECT ${CMAKE_CURRENT_LIST_DIR}/keep_mapped.cpp)

# Adds the defaults to every executable defined in `dir` and the folders below it, but those
# built without the sanitisers (property TORVIK_UNSANITISED).
function(torvik_add_lsan_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(unsanitised ${target} TORVIK_UNSANITISED)
    if(type STREQUAL "EXECUTABLE" AND NOT unsanitised)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:torvik_lsan_defaults>)
      get_target_property(test ${target} TORVIK_TEST)
      if(NOT test)
        target_sources(${target} PRIVATE $<TARGET_OBJECTS:torvik_keep_mapped>)
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    torvik_add_lsan_defaults(${sub})
  endforeach()
endfunction()
