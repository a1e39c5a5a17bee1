# Checks that the includes of a layered folder only point down, run as a build step:
#   cmake -DROOT=<dir> -DPREFIX=<include prefix> -DLAYERS=<layers> -DFILES=<files>
#         -DSTAMP=<file> -P CheckLayerIncludes.cmake
# LAYERS lists the layers bottom to top, separated by "|", each its folders separated by
# ","; FILES the files to check, separated by "|", relative to ROOT. A file of a folder may
# include, by its path from the source root ("<prefix>/<folder>/..."), the folders of its own
# layer and of the layers below. Every include that names a higher layer is reported with its
# file and line, and the check fails; the stamp is written only when all is well.
# With an empty PREFIX the folders are the tree's own top folders ("<folder>/..."), and an
# include whose first folder is no folder of the table (a library's own include folder, a
# generated one) is not the tree's and is passed over.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" layers "${LAYERS}")
set(rank 0)
foreach(layer IN LISTS layers)
  string(REPLACE "," ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_of_${folder} ${rank})
    string(REPLACE "," ", " named "${layer}")
    set(layer_of_${folder} "${named}")
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

if(PREFIX STREQUAL "")
  set(lead "")
  set(scope "the tree")
else()
  set(lead "${PREFIX}/")
  set(scope "${lead}")
endif()

string(REPLACE "|" ";" files "${FILES}")
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" own "${file}")
  if(NOT DEFINED rank_of_${own})
    message(FATAL_ERROR "${ROOT}/${file}: the folder ${own} is in no layer")
  endif()
  file(READ "${ROOT}/${file}" text)
  # Each include of the prefix, with the line it stands on.
  set(line 1)
  set(offset 0)
  while(TRUE)
    string(SUBSTRING "${text}" ${offset} -1 rest)
    string(REGEX MATCH "#[ \t]*include[ \t]*\"${lead}([^/\"]+)/" found "${rest}")
    if(found STREQUAL "")
      break()
    endif()
    set(target "${CMAKE_MATCH_1}")
    string(FIND "${rest}" "${found}" at)
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks count)
    math(EXPR line "${line} + ${count}")
    string(LENGTH "${found}" length)
    math(EXPR offset "${offset} + ${at} + ${length}")
    if(NOT DEFINED rank_of_${target})
      if(NOT lead STREQUAL "")
        string(APPEND faults "${ROOT}/${file}:${line}: includes ${lead}${target}/, a folder in no layer\n")
      endif()
    elseif(rank_of_${target} GREATER rank_of_${own})
      string(APPEND faults "${ROOT}/${file}:${line}: ${own}/ (layer ${layer_of_${own}}) may not include "
                           "${lead}${target}/ (layer ${layer_of_${target}}, above it)\n")
    endif()
  endwhile()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes that climb the layers of ${scope}:\n${faults}")
endif()
file(WRITE "${STAMP}" "")
