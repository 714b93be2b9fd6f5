# The documents of the Windows ZIP, made from the project's own sources
# (cmake -P, run by the build's target windows_docs):
#
#   README.txt   the Windows quick start (tools/windows-quickstart.txt),
#                then README.md
#   LICENSE.txt  the licence
#   NAME.html    each manual page, from its mdoc source (mandoc -Thtml,
#                the references between them as links)
#
# every one with CR LF line ends, as Notepad and every Windows tool want.
#
#   cmake -DMANDOC=... -DSOURCE=<project> -DOUT=<folder> -P tools/windows-docs.cmake
foreach(var MANDOC SOURCE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows-docs.cmake: ${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY ${OUT})

# Writes text to path with every line ending in CR LF.
function(write_crlf path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${path}.new "${text}")
  file(RENAME ${path}.new ${path})
endfunction()

file(READ ${SOURCE}/tools/windows-quickstart.txt quickstart)
file(READ ${SOURCE}/README.md readme)
write_crlf(${OUT}/README.txt "${quickstart}\n${readme}")
file(READ ${SOURCE}/LICENSE licence)
write_crlf(${OUT}/LICENSE.txt "${licence}")

foreach(page combine/mendrix.1 lookup/peekrow.1 install/vanstow.8)
  get_filename_component(name ${page} NAME_WE)
  execute_process(COMMAND ${MANDOC} -Thtml -Oman=%N.html ${SOURCE}/${page}
                  OUTPUT_VARIABLE html RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR html STREQUAL "")
    message(FATAL_ERROR "windows-docs.cmake: mandoc could not make ${name}.html from ${page}: ${errors}")
  endif()
  write_crlf(${OUT}/${name}.html "${html}")
endforeach()
