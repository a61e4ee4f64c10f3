# The browser build has no fontconfig: the game's font is bundled and opened by path.
if(NOT TARGET Fontconfig::Fontconfig)
  add_library(Fontconfig::Fontconfig INTERFACE IMPORTED)
endif()
set(Fontconfig_FOUND TRUE)
