# The Windows package: a ZIP holding mendrix.exe, peekrow.exe and
# vanstow.exe (linked statically, nothing else needed beside them), the
# manual pages as HTML, the README (a Windows quick start first) and the
# licence, as text files with CR LF line ends, all in one folder.
# `cpack -G ZIP` in build/windows makes it.
find_program(TAVRIN_MANDOC mandoc REQUIRED)  # the manual pages as HTML (tools/setup.sh test)
set(docs ${CMAKE_BINARY_DIR}/package-docs)
set(doc_files ${docs}/README.txt ${docs}/LICENSE.txt ${docs}/mendrix.html ${docs}/peekrow.html ${docs}/vanstow.html)
add_custom_command(
  OUTPUT ${doc_files}
  COMMAND ${CMAKE_COMMAND} -DMANDOC=${TAVRIN_MANDOC} -DSOURCE=${PROJECT_SOURCE_DIR} -DOUT=${docs}
          -P ${PROJECT_SOURCE_DIR}/tools/windows-docs.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/windows-docs.cmake ${PROJECT_SOURCE_DIR}/tools/windows-quickstart.txt
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
          ${PROJECT_SOURCE_DIR}/combine/mendrix.1 ${PROJECT_SOURCE_DIR}/lookup/peekrow.1
          ${PROJECT_SOURCE_DIR}/install/vanstow.8
  COMMENT "The Windows ZIP's documents (README.txt, LICENSE.txt, the manual pages as HTML)")
add_custom_target(windows_docs ALL DEPENDS ${doc_files})

install(TARGETS mendrix peekrow vanstow RUNTIME DESTINATION .)
install(FILES ${doc_files} DESTINATION .)

set(CPACK_PACKAGE_NAME tavrin-tools)
set(CPACK_PACKAGE_VENDOR "The Tavrin tools authors")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
include(CPack)
