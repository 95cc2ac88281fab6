# `cpack -G DEB` in the build folder: three packages, split as Debian splits
# a library.  Configure with -DCMAKE_INSTALL_PREFIX=/usr so that the library
# goes to the multiarch folder (/usr/lib/x86_64-linux-gnu), as Debian's do.
#   namari          the two programs and their manual pages
#   libnamari1      the shared library
#   libnamari-dev   the headers, the static library, the .so link, the
#                   pkg-config file, the CMake package, the section 3 pages
# and with -DNAMARI_PYTHON=ON a fourth:
#   python3-namari  the Python package namari (python3-namari.cmake)
set(NAMARI_MAINTAINER "namari developers <namari@example.org>")
set(NAMARI_DEBIAN_VERSION ${PROJECT_VERSION}-1)
set(library_package libnamari${NAMARI_SOVERSION})

# Each package's /usr/share/doc/<package>: the licence in Debian's
# copyright format and a changelog, which cpack adds to the staged files
# (debian-docs.cmake): no `cmake --install` writes them.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " NAMARI_LICENSE_TEXT " ${license}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)
# The changelog is kept by hand, an entry for each release; its first
# entry must be this version's.
set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog.Debian)
file(STRINGS ${changelog} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^namari \\(${NAMARI_DEBIAN_VERSION}\\) ")
  message(WARNING "${changelog} begins with no entry for ${NAMARI_DEBIAN_VERSION}: "
    "the packages would say they are another version")
endif()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${changelog} ${PROJECT_BINARY_DIR}/debian/changelog.Debian
  COMMAND ${NAMARI_GZIP} -9nf ${PROJECT_BINARY_DIR}/debian/changelog.Debian
  DEPENDS ${changelog} VERBATIM)
add_custom_target(namari_debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
set(components library development)
if(NAMARI_PROGRAMS)
  list(PREPEND components programs)
endif()
if(NAMARI_PYTHON)
  list(APPEND components python)
  include(${CMAKE_CURRENT_LIST_DIR}/python3-namari.cmake)
endif()
set(CPACK_NAMARI_DEBIAN_DOCS ${PROJECT_BINARY_DIR}/debian/copyright
  ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-docs.cmake)

set(CPACK_PACKAGE_NAME namari)
set(CPACK_PACKAGE_CONTACT "${NAMARI_MAINTAINER}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE namari)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME namari)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "rewrite Japanese text into a northern dialect
namari and namari-sjis read Japanese text in UTF-8 or Shift_JIS and rewrite
standard Japanese into a northern Japanese dialect, line by line: polite verb
endings, pronouns, some common words and single kana are replaced from a
vocabulary of 89 entries, always by the longest entry that matches.")

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${library_package})
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# ldconfig runs from dpkg's trigger.  CPack 3.25 also writes a postinst and
# a postrm that call it, whatever is set: lintian's one warning
# (maintscript-calls-ldconfig), for a call that is only redundant.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "rewrite Japanese text into a northern dialect - library
libnamari rewrites Japanese text in Shift_JIS or UTF-8 into a northern
Japanese dialect, a line or a whole text at a time, for other programs.
.
This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libnamari-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "rewrite Japanese text into a northern dialect - development files
libnamari rewrites Japanese text in Shift_JIS or UTF-8 into a northern
Japanese dialect, a line or a whole text at a time, for other programs.
.
This package holds what building against it needs: the C and C++ header,
the static library, the pkg-config file, the CMake package and the manual
pages.")

include(CPack)
