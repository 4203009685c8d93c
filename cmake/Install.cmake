# `cmake --install`: the program, its desktop entry, AppStream metainfo, man page, README, licence, change log
# and its icons in the hicolor theme, all under the one name "halvrick" that the autostart entry and the
# notifications use too.

include(GNUInstallDirs)

install(TARGETS halvrick RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/halvrick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/org.halvrick.halvrick.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's place for a package's documentation, named after the package rather than the project: the
# licence as a machine-readable copyright file, and the change log. It and the man page are compressed
# as Debian wants them, without a name or a time stamp so that every build gives the same bytes.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE is no longer the MIT licence that data/copyright.in names")
endif()
set(HALVRICK_COPYRIGHT ${CMAKE_MATCH_1})
# Each line indented by one space, an empty one written as a dot.
string(REPLACE "\n\n" "\n.\n" HALVRICK_LICENCE_TEXT " ${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " HALVRICK_LICENCE_TEXT "${HALVRICK_LICENCE_TEXT}")
set(doc ${CMAKE_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in ${doc}/copyright @ONLY)
foreach(page halvrick.1 changelog)
  add_custom_command(OUTPUT ${doc}/${page}.gz
                     COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/${page} > ${doc}/${page}.gz
                     DEPENDS ${PROJECT_SOURCE_DIR}/data/${page} VERBATIM)
endforeach()
add_custom_target(halvrick_docs ALL DEPENDS ${doc}/halvrick.1.gz ${doc}/changelog.gz)
install(FILES ${doc}/halvrick.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${doc}/copyright ${doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/halvrick)

# The PNGs and the scalable icon are drawn by the pea renderer at build time; the symbolic one is kept.
set(icon_themes ${CMAKE_BINARY_DIR}/icons)
set(icon_files ${icon_themes}/hicolor/scalable/apps/halvrick.svg)
foreach(side 16 22 24 32 48 64 128 256 512)
  list(APPEND icon_files ${icon_themes}/hicolor/${side}x${side}/apps/halvrick.png
       ${icon_themes}/hicolor/${side}x${side}@2/apps/halvrick.png)
endforeach()
add_custom_command(OUTPUT ${icon_files} COMMAND halvrick_icon_theme ${icon_themes} DEPENDS halvrick_icon_theme
                   COMMENT "Drawing the icon theme")
add_custom_target(halvrick_icons ALL DEPENDS ${icon_files})
install(DIRECTORY ${icon_themes}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/halvrick-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
