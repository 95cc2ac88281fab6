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
  add_custom_target(namari_man${section}_${component} ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()

# namari_install_man_link(SECTION COMPONENT LINK PAGE): installs the manual
# page LINK as a symbolic link to PAGE, which documents it, beside it, as
# Debian links such pages.
function(namari_install_man_link section component link page)
  if(NAMARI_GZIP)
    set(link ${link}.gz)
    set(page ${page}.gz)
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/man${section})
  file(MAKE_DIRECTORY ${folder})
  file(CREATE_LINK ${page} ${folder}/${link} SYMBOLIC)
  install(FILES ${folder}/${link} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
    COMPONENT ${component})
endfunction()
