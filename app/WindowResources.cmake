# The window resources of res/ compiled into QelDevApp under ":/qel/": the menus and toolbars
# (menus.json, toolbars.json) and their icons, those drawn for the program (res/icons/*.svg)
# and those bundled from the Adwaita icon theme (listed in res/icons/theme-icons.txt), so the
# program shows them whatever icon theme the desktop has.
set(QEL_ICON_THEME_DIR /usr/share/icons/Adwaita/scalable CACHE PATH
    "Scalable icons of the Adwaita icon theme (Debian package adwaita-icon-theme)")

set(qel_res ${CMAKE_SOURCE_DIR}/res)
set(qel_resource_files ${qel_res}/menus.json ${qel_res}/toolbars.json)
set_source_files_properties(${qel_res}/menus.json PROPERTIES QT_RESOURCE_ALIAS menus.json)
set_source_files_properties(${qel_res}/toolbars.json PROPERTIES QT_RESOURCE_ALIAS toolbars.json)

file(GLOB qel_own_icons CONFIGURE_DEPENDS ${qel_res}/icons/*.svg)
foreach(icon IN LISTS qel_own_icons)
  get_filename_component(name ${icon} NAME)
  set_source_files_properties(${icon} PROPERTIES QT_RESOURCE_ALIAS icons/${name})
  list(APPEND qel_resource_files ${icon})
endforeach()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qel_res}/icons/theme-icons.txt)
file(STRINGS ${qel_res}/icons/theme-icons.txt qel_theme_icons REGEX "^[^#]")
foreach(icon IN LISTS qel_theme_icons)
  string(STRIP "${icon}" icon)
  set(source ${QEL_ICON_THEME_DIR}/${icon}.svg)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "Icon ${source} is missing: install adwaita-icon-theme (scripts/setup) "
                        "or set QEL_ICON_THEME_DIR")
  endif()
  get_filename_component(name ${icon} NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/theme-icons/${name}.svg)
  configure_file(${source} ${copy} COPYONLY)
  set_source_files_properties(${copy} PROPERTIES QT_RESOURCE_ALIAS icons/${name}.svg)
  list(APPEND qel_resource_files ${copy})
endforeach()

qt_add_resources(QelDevApp qel_window_resources PREFIX /qel FILES ${qel_resource_files})
