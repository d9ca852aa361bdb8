# What `make install` puts under the prefix: the program, its web-process extension (found from
# the program's own place, so a tree moved under DESTDIR still works), the desktop entry, the
# metainfo and the hicolor icons. The PNG sizes are painted by the same code as the window icon.
set(VESK_APP_ID app.vesk.desktop)
set(VESK_INSTALL_EXTENSION_DIR lib/vesk/web-extension)
# The extension's folder as the program looks for it, relative to the folder it runs from.
cmake_path(RELATIVE_PATH VESK_INSTALL_EXTENSION_DIR BASE_DIRECTORY bin OUTPUT_VARIABLE VESK_EXTENSION_FROM_BIN)
target_compile_definitions(vesk_gtk PRIVATE VESK_INSTALLED_EXTENSION_DIR="${VESK_EXTENSION_FROM_BIN}")

add_executable(vesk-mark-png ${CMAKE_SOURCE_DIR}/tools/icons/mark_png.cpp)
target_link_libraries(vesk-mark-png PRIVATE vesk_gtk)

set(VESK_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(VESK_ICONS)
foreach(size ${VESK_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${VESK_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps
    COMMAND vesk-mark-png ${size} ${png}
    DEPENDS vesk-mark-png
    VERBATIM)
  list(APPEND VESK_ICONS ${png})
endforeach()
add_custom_target(vesk-icons ALL DEPENDS ${VESK_ICONS})

install(TARGETS vesk-desktop RUNTIME DESTINATION bin)
install(TARGETS vesk-web-extension LIBRARY DESTINATION ${VESK_INSTALL_EXTENSION_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/${VESK_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${VESK_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/${VESK_APP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION share/icons)

# The installed tree under a scratch DESTDIR: both validators, then the installed program on a
# virtual display, showing the page with its extension and the application id as its class.
add_test(NAME install.InstalledProgram
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/install.sh ${CMAKE_BINARY_DIR})
