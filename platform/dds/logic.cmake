# platform/dds: the pure library (no Windows or Direct3D header), defined once for both builds:
# platform/dds/CMakeLists.txt includes this file, and so does the native build (native/).
set(dds_logic_sources
    DdsFormat.cpp DdsReader.cpp DdsWriter.cpp BcCodec.cpp ImageCodec.cpp NormalMap.cpp)
list(TRANSFORM dds_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_dds_logic STATIC ${dds_logic_sources})
target_include_directories(corvane_dds_logic PUBLIC ${CORVANE_SOURCE_DIR})
