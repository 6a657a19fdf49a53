# Install rules: the library, its headers under include/caseconv/ (keeping
# their str/, styles/ and objects/ folders), the tools with their man page and bash
# completion when they are built, a CMake package, a pkg-config file and the
# licence.
include(CMakePackageConfigHelpers)

set(caseconv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/caseconv)

install(TARGETS caseconv EXPORT caseconvTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The public headers and nothing else: the tree users build against.
install(DIRECTORY ${caseconv_include_dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/caseconv)
if(CASECONV_BUILD_TOOLS)
  install(TARGETS caseconv-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES cli/caseconv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES cli/caseconv.bash RENAME caseconv
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

install(EXPORT caseconvTargets NAMESPACE caseconv:: DESTINATION ${caseconv_cmake_dir})
configure_package_config_file(cmake/caseconvConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/caseconvConfig.cmake INSTALL_DESTINATION ${caseconv_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/caseconvConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/caseconvConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/caseconvConfigVersion.cmake DESTINATION ${caseconv_cmake_dir})

set(caseconv_pc_dir ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH caseconv_pc_to_prefix ${caseconv_pc_dir} ${CMAKE_INSTALL_PREFIX})
file(RELATIVE_PATH caseconv_pc_to_includedir ${caseconv_pc_dir} ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(cmake/caseconv.pc.in ${CMAKE_CURRENT_BINARY_DIR}/caseconv.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/caseconv.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
