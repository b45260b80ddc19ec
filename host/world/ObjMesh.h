// ObjMesh.h: Wavefront OBJ / MTL files as host meshes.
//
// Every object or group of the file ("o", "g") becomes one host group per material it uses,
// in file order. Faces are triangulated. OBJ files are right-handed: the host mirrors z
// (x, y, -z) and reverses the winding, so that the front faces stay front faces in its
// left-handed frames; v texture coordinates grow upwards in OBJ and downwards in the host
// (tv = 1 - v). Vertices without normals get smooth normals from their faces. Each MTL
// material becomes a host material (Kd with d as alpha, Ka, Ks, Ke, Ns); map_Kd names the
// group's texture (a file under Textures\). A group may hold at most 65535 vertices.
// No Windows header.
#pragma once

#include "host/scenario/Scenario.h"
#include "host/world/MeshStore.h"

#include <string>

namespace host {

// mtlFolder: where the file's "mtllib" files are looked for; none: the OBJ file's folder.
bool ReadObjFile(const std::string& path, const std::string& mtlFolder, VdxMesh& mesh,
                 std::string& error);
// The same from text (one MTL text for every "mtllib").
bool ReadObjText(const std::string& obj, const std::string& mtl, VdxMesh& mesh, std::string& error);

// Applies a scenario mesh's group settings; false (mesh partly changed) when a setting names
// a group the mesh does not have.
bool ApplyGroupSpecs(const MeshSpec& spec, VdxMesh& mesh, std::string& error);

}  // namespace host
