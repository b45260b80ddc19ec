# mesh: the pure library (no Windows or Direct3D header), defined once for both builds:
# mesh/CMakeLists.txt includes this file, and so does the native build (native/).
set(mesh_logic_sources
    MeshModel.cpp MeshModel.h
    VesselAnimation.cpp VesselAnimation.h
    VesselLighting.cpp VesselLighting.h
    VesselFlames.cpp VesselFlames.h
    VesselMeshList.cpp VesselMeshList.h
    VesselFuzz.cpp VesselFuzz.h)
list(TRANSFORM mesh_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_mesh_logic STATIC ${mesh_logic_sources})
target_include_directories(corvane_mesh_logic PUBLIC ${CORVANE_SOURCE_DIR})
target_link_libraries(corvane_mesh_logic PUBLIC corvane_math corvane_client_logic vdx_sdk)
