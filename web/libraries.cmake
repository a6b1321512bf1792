# The libraries of the browser build, as imported targets under the names the desktop build finds
# through find_package. VANDREL_WEB_PREFIX is where scripts/build_web.sh installed SDL2, SDL2_image,
# SDL2_ttf, SDL2_mixer and the libraries under them (FreeType, HarfBuzz, libpng, libjpeg-turbo,
# giflib, zlib), all compiled for WebAssembly.
set(VANDREL_WEB_PREFIX "" CACHE PATH "prefix holding the libraries compiled for WebAssembly")
if(NOT EXISTS ${VANDREL_WEB_PREFIX}/include/SDL2/SDL.h)
  message(FATAL_ERROR "VANDREL_WEB_PREFIX (${VANDREL_WEB_PREFIX}) holds no SDL2; scripts/build_web.sh makes it")
endif()
foreach(lib SDL2 SDL2_image SDL2_ttf SDL2_mixer freetype harfbuzz png16 jpeg gif z)
  add_library(web_${lib} STATIC IMPORTED)
  set_target_properties(web_${lib} PROPERTIES IMPORTED_LOCATION ${VANDREL_WEB_PREFIX}/lib/lib${lib}.a)
endforeach()
add_library(SDL2::SDL2 INTERFACE IMPORTED)
target_include_directories(SDL2::SDL2 INTERFACE ${VANDREL_WEB_PREFIX}/include/SDL2 ${VANDREL_WEB_PREFIX}/include)
target_link_libraries(SDL2::SDL2 INTERFACE web_SDL2)
add_library(SDL2_image::SDL2_image INTERFACE IMPORTED)
target_link_libraries(SDL2_image::SDL2_image INTERFACE web_SDL2_image web_png16 web_jpeg web_z SDL2::SDL2)
add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE web_SDL2_ttf web_harfbuzz web_freetype web_z SDL2::SDL2)
add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE web_SDL2_mixer SDL2::SDL2)
# SDL has no audio in a worker: its device calls are the web back-end's (src/platform/web/audio_device.cpp).
foreach(call SDL_InitSubSystem SDL_QuitSubSystem SDL_WasInit SDL_OpenAudioDevice SDL_CloseAudioDevice
             SDL_GetAudioDeviceStatus SDL_PauseAudioDevice SDL_LockAudioDevice SDL_UnlockAudioDevice)
  target_link_options(SDL2_mixer::SDL2_mixer INTERFACE "LINKER:--wrap=${call}")
endforeach()
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(GIF::GIF INTERFACE IMPORTED)
target_include_directories(GIF::GIF INTERFACE ${VANDREL_WEB_PREFIX}/include)
target_link_libraries(GIF::GIF INTERFACE web_gif)
# emscripten's own SDL 1 headers would otherwise come before SDL2's. x86 vector code that is not
# behind a processor test compiles to WebAssembly SIMD through emscripten's SSE2 headers.
add_compile_options(-sUSE_SDL=0 -msimd128 -msse2 -fexceptions)
add_link_options(-sUSE_SDL=0 -fexceptions)
# Link-time optimisation across the engine and both modules, so that the bindings' thin wrappers
# can fold into the engine calls they make: a slightly smaller module, and a few per cent off a
# sprite-heavy frame in Chromium where the machine was quiet enough to tell.
add_compile_options(-flto)
add_link_options(-flto)
