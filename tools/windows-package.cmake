# The Windows package: a ZIP holding mendrix.exe, peekrow.exe and
# vanstow.exe (linked statically, nothing else needed beside them), the
# README and the licence, all in one folder.  `cpack -G ZIP` in build/windows makes it.
install(TARGETS mendrix peekrow vanstow RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)

set(CPACK_PACKAGE_NAME tavrin-tools)
set(CPACK_PACKAGE_VENDOR "The Tavrin tools authors")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
include(CPack)
