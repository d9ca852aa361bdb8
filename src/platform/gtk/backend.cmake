# The Linux backend: the application context with its embedded page, the GTK/WebKitGTK shell
# library and the program. Only this backend includes GTK, WebKit, GIO or libsecret headers.
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
find_program(NODE_EXECUTABLE node REQUIRED)

set(VESK_UPDATE_HOST "" CACHE STRING "Host of the update feed (none: no update endpoint)")
set(VESK_UPDATE_PUBKEY "" CACHE STRING "Base64 of the minisign public-key file that signs updates")

# The page: ui/dist when it has been built, else the placeholder page. Watching ui/dist makes
# the build reconfigure when it appears.
file(GLOB_RECURSE VESK_UI_DIST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/dist/*)
if(EXISTS ${CMAKE_SOURCE_DIR}/ui/dist/index.html)
  set(VESK_PAGE_DIR ${CMAKE_SOURCE_DIR}/ui/dist)
  set(VESK_PAGE_FILES ${VESK_UI_DIST_FILES})
else()
  set(VESK_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/context/placeholder)
  file(GLOB_RECURSE VESK_PAGE_FILES CONFIGURE_DEPENDS ${VESK_PAGE_DIR}/*)
endif()
set(VESK_ASSET_TABLE ${CMAKE_BINARY_DIR}/generated/asset_table.cpp)
add_custom_command(
  OUTPUT ${VESK_ASSET_TABLE}
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/src/context/embed_assets.mjs ${VESK_PAGE_DIR} ${VESK_ASSET_TABLE}
  DEPENDS ${VESK_PAGE_FILES} ${CMAKE_SOURCE_DIR}/src/context/embed_assets.mjs
  COMMENT "Embedding the page from ${VESK_PAGE_DIR}"
  VERBATIM)

# The context and the backend stand beside the ladder, over the platform (see CMakeLists.txt).
vesk_floor_library(vesk_context context context)
target_sources(vesk_context PRIVATE ${VESK_ASSET_TABLE})
target_compile_definitions(vesk_context PRIVATE VESK_UPDATE_HOST="${VESK_UPDATE_HOST}"
  VESK_UPDATE_PUBKEY="${VESK_UPDATE_PUBKEY}")
target_link_libraries(vesk_context PUBLIC vesk_platform PkgConfig::BROTLI)

# The page's bridge script, kept as a file of its own (tested by the page's tests) and built in.
set(VESK_BRIDGE_SCRIPT ${CMAKE_BINARY_DIR}/generated/page_bridge_script.cpp)
add_custom_command(
  OUTPUT ${VESK_BRIDGE_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/src/platform/gtk/page_bridge.js -DOUTPUT=${VESK_BRIDGE_SCRIPT}
          -P ${CMAKE_SOURCE_DIR}/src/platform/gtk/embed_script.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/gtk/page_bridge.js ${CMAKE_SOURCE_DIR}/src/platform/gtk/embed_script.cmake
  COMMENT "Embedding the page bridge script"
  VERBATIM)
vesk_floor_library(vesk_gtk gtk platform/gtk)
target_sources(vesk_gtk PRIVATE ${VESK_BRIDGE_SCRIPT})
target_link_libraries(vesk_gtk PUBLIC vesk_context vesk_platform PkgConfig::GTK3 PkgConfig::WEBKIT
  PkgConfig::APPINDICATOR PkgConfig::LIBSECRET PkgConfig::X11)

add_executable(vesk-desktop ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(vesk-desktop PRIVATE vesk_gtk vesk_context vesk_app)

# The web-process extension that hands large replies to the page, in "web-extension" beside the
# program in the build folder, installed in lib/vesk (WebKit loads every module of that folder).
# The program runs without it.
pkg_check_modules(WEBKIT_WEB_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
add_library(vesk-web-extension MODULE ${CMAKE_SOURCE_DIR}/src/platform/gtk/web_process/reply_extension.cpp)
target_include_directories(vesk-web-extension PRIVATE ${VESK_FLOOR_ROOTS}/gtk)
target_link_libraries(vesk-web-extension PRIVATE PkgConfig::WEBKIT_WEB_EXTENSION)
set_target_properties(vesk-web-extension PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/web-extension
  CXX_VISIBILITY_PRESET hidden)
add_dependencies(vesk-desktop vesk-web-extension)

# Tests of the context and of the backend's services that need no display.
file(GLOB VESK_DESKTOP_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/context/*_test.cpp
     ${CMAKE_SOURCE_DIR}/src/platform/gtk/*_test.cpp)
add_executable(vesk-desktop-tests ${VESK_DESKTOP_TESTS})
target_link_libraries(vesk-desktop-tests PRIVATE vesk_gtk vesk_context vesk_app vesk_fake GTest::gtest GTest::gmock
  GTest::gtest_main)
target_compile_definitions(vesk-desktop-tests PRIVATE VESK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_include_directories(vesk-desktop-tests PRIVATE ${VESK_FLOOR_ROOTS}/testing)
include(GoogleTest)
gtest_discover_tests(vesk-desktop-tests DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "VESK_TEST=1")
# The credential store against a real Secret Service: gnome-keyring on a private session bus.
add_test(NAME keyring.SecretService
  COMMAND ${CMAKE_SOURCE_DIR}/e2e/keyring.sh $<TARGET_FILE:vesk-desktop-tests>)
# The end-to-end test's drag source: drags files onto the program as a file manager would.
add_executable(vesk-drag-source ${CMAKE_SOURCE_DIR}/e2e/drag_source.cpp)
target_link_libraries(vesk-drag-source PRIVATE PkgConfig::GTK3)

include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)
