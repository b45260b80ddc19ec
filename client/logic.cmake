# client: the pure library (no Windows or Direct3D header), defined once for both builds:
# client/CMakeLists.txt includes this file, and so does the native build (native/).
set(client_logic_sources
    ConfigItems.cpp ConfigItems.h ConfigFile.cpp ConfigFile.h DeviceNames.cpp DeviceNames.h
    MathHelpers.cpp MathHelpers.h SplashRing.cpp SplashRing.h TimerText.cpp TimerText.h)
list(TRANSFORM client_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_client_logic STATIC ${client_logic_sources})
target_include_directories(corvane_client_logic PUBLIC ${CORVANE_SOURCE_DIR})
target_link_libraries(corvane_client_logic PUBLIC corvane_math vdx_sdk)
