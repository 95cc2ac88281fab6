# namari_install_man(SECTION COMPONENT PAGE...): installs manual pages
# compressed with gzip -9n (the same bytes from every build), as Debian
# ships them and man reads them; as they are where gzip is missing.
find_program(NAMARI_GZIP gzip)

function(namari_install_man section component)
  set(pages)
  foreach(page IN LISTS ARGN)
    get_filename_component(name ${page} NAME)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${page})
    if(NAMARI_GZIP)
      set(copy ${CMAKE_CURRENT_BINARY_DIR}/man${section}/${name})
      add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${NAMARI_GZIP} -9nf ${copy}
        DEPENDS ${source} VERBATIM)
      list(APPEND pages ${copy}.gz)
    else()
      list(APPEND pages ${source})
    endif()
  endforeach()
  add_custom_target(man${section}_${component} ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
