# Run by cpack once a package's files are staged (CPACK_PRE_BUILD_SCRIPTS):
# each Debian package gets /usr/share/doc/<package>/copyright and
# changelog.Debian.gz.  They are no install rule of a component, which
# `cmake --install --component` would write outside a package too.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  set(staged ${CPACK_TEMPORARY_DIRECTORY}/${component})
  if(NOT IS_DIRECTORY ${staged})
    continue()
  endif()
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  file(COPY ${CPACK_NAMARI_DEBIAN_DOCS}
    DESTINATION ${staged}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package}
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
