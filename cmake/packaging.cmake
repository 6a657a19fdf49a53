# Binary packages: `cpack -G TGZ` and `cpack -G DEB` in a build configured
# with -DBUILD_SHARED_LIBS=ON -DCMAKE_INSTALL_PREFIX=/usr. Each holds what
# `cmake --install` puts in place: the shared library and its development
# files (headers, CMake package, pkg-config file), the tool with its man page
# and bash completion, and the licence.
set(CPACK_PACKAGE_NAME caseconv)
set(CPACK_PACKAGE_VENDOR "the caseconv authors")
set(CPACK_PACKAGE_CONTACT "the caseconv authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "caseconv is a C++20 library that converts identifiers and short phrases to \
naming styles (studly, camel and their building blocks), exactly to Unicode \
12.0, with memoising caches hardened against crafted keys, and the caseconv \
command-line tool, which converts lines of files and pipes. MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time dependencies, read from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake (>= 3.21), pkg-config, g++ (>= 4:12) | clang (>= 1:14)")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)

include(CPack)
