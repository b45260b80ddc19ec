# tools/celgen: celgen_sky, pure (no Windows header), defined once for both builds:
# tools/celgen/CMakeLists.txt includes this file, and so does the native build (native/), whose
# celestial tests and fuzzing seeds take the catalogue variants from it.
set(celgen_sky_sources SkyGen.cpp SkyGen.h)
list(TRANSFORM celgen_sky_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(celgen_sky STATIC ${celgen_sky_sources})
target_link_libraries(celgen_sky PUBLIC corvane_celestial_logic planetgen_world)
target_include_directories(celgen_sky PUBLIC ${CORVANE_SOURCE_DIR})
