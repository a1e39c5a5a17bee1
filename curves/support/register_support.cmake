# torvik_register_support(<settings file> <folder>): names <folder> as the support folder of
# this version in a machine settings file ("Software\Brano\Torvik SolidWorks\v13\Home",
# value "Support"), unless the file already names one. Stavelo finds the unit file there.
function(torvik_register_support store folder)
  set(key "[Software\\Brano\\Torvik SolidWorks\\v13\\Home]")
  if(EXISTS "${store}")
    file(READ "${store}" content)
    string(FIND "${content}" "\"Support\"=" named)
    if(NOT named EQUAL -1)
      return()
    endif()
  else()
    file(WRITE "${store}" "; Torvik settings: one [key] per section, \"name\"=value per line\n")
  endif()
  file(APPEND "${store}" "\n${key}\n\"Support\"=\"${folder}\"\n")
endfunction()
