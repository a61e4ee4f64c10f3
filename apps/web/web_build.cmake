# The game for the browser, built with emscripten against the libraries of
# tools/web/build-libs.sh. The same engine, game and driver sources as the native build; the
# platform pieces that differ are the browser's (engine/net/fetch_*, engine/app/web_*,
# engine/io/indexed_db_sync, engine/os/web_os_services).
set(KELBIX_WEB_PREFIX "" CACHE PATH "Folder holding the libraries built for WebAssembly")
if(NOT EXISTS "${KELBIX_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "KELBIX_WEB_PREFIX must name the folder tools/web/build-libs.sh printed")
endif()
list(APPEND CMAKE_PREFIX_PATH "${KELBIX_WEB_PREFIX}")
list(APPEND CMAKE_FIND_ROOT_PATH "${KELBIX_WEB_PREFIX}")
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/cmake")
set(ENV{PKG_CONFIG_LIBDIR} "${KELBIX_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# glm and nlohmann-json are headers only: the system's, seen through a folder of their own so
# that no other system header reaches the WebAssembly compiler.
set(KELBIX_WEB_HEADERS "${CMAKE_BINARY_DIR}/system-headers")
file(MAKE_DIRECTORY "${KELBIX_WEB_HEADERS}")
foreach(dir glm nlohmann)
  if(NOT EXISTS "${KELBIX_WEB_HEADERS}/${dir}")
    file(CREATE_LINK "/usr/include/${dir}" "${KELBIX_WEB_HEADERS}/${dir}" SYMBOLIC)
  endif()
endforeach()
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE "${KELBIX_WEB_HEADERS}")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${KELBIX_WEB_HEADERS}")

# SDL_image decodes PNG and JPEG with its own stb code, yet its package still asks for the two
# libraries; WebP it takes from our build.
add_library(JPEG::JPEG INTERFACE IMPORTED)
add_library(PNG::PNG INTERFACE IMPORTED)
add_library(WebP::webp STATIC IMPORTED)
set_target_properties(WebP::webp PROPERTIES IMPORTED_LOCATION "${KELBIX_WEB_PREFIX}/lib/libwebp.a")
# Ours, not the package of emscripten's own SDL port (which Debian leaves without its sources).
foreach(lib SDL2 SDL2_ttf SDL2_image)
  set(${lib}_DIR "${KELBIX_WEB_PREFIX}/lib/cmake/${lib}" CACHE PATH "" FORCE)
endforeach()
# Static builds of SDL's libraries name their targets "-static" only.
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
foreach(lib SDL2_ttf SDL2_image)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()

add_library(kelbix_engine STATIC)
target_include_directories(kelbix_engine PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelbix_engine PUBLIC glm::glm PRIVATE kelbix_warnings)
foreach(part math image input scene anim ui io os)
  add_subdirectory(engine/${part})
endforeach()
target_sources(kelbix_engine PRIVATE engine/net/service_origin.cpp)
add_subdirectory(engine/render)
add_subdirectory(engine/app)
# Sound: the mixer and SDL's audio output build for the browser unchanged.
add_subdirectory(engine/audio)
target_sources(kelbix_engine_sdl PRIVATE
  engine/app/web_main_loop.cpp
  engine/app/web_packaged_images.cpp
  engine/app/web_text_field.cpp
  engine/io/indexed_db_sync.cpp
  engine/net/fetch_http_client.cpp
  engine/os/web_os_services.cpp
)

add_subdirectory(game)
add_subdirectory(apps/host)
add_library(kelbix_driver_lib STATIC apps/driver/driver.cpp apps/driver/driver_http_fetch.cpp)
target_include_directories(kelbix_driver_lib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelbix_driver_lib PUBLIC kelbix_host kelbix_engine_sdl nlohmann_json::nlohmann_json
  PRIVATE kelbix_warnings)
add_subdirectory(apps/web)

if(KELBIX_BUILD_TESTS)
  add_subdirectory(tests/web)
endif()
