# Install rules: the library, its headers under include/caseconv/ (keeping
# their str/ and objects/ folders), the tools, a CMake package and a
# pkg-config file.
include(CMakePackageConfigHelpers)

set(caseconv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/caseconv)

install(TARGETS caseconv EXPORT caseconvTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES str/str.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/caseconv/str)
install(FILES objects/string_map.hpp objects/hash.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/caseconv/objects)
install(TARGETS caseconv-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT caseconvTargets NAMESPACE caseconv:: DESTINATION ${caseconv_cmake_dir})
configure_package_config_file(cmake/caseconvConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/caseconvConfig.cmake INSTALL_DESTINATION ${caseconv_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/caseconvConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/caseconvConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/caseconvConfigVersion.cmake DESTINATION ${caseconv_cmake_dir})

configure_file(cmake/caseconv.pc.in ${CMAKE_CURRENT_BINARY_DIR}/caseconv.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/caseconv.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
