// ObjMesh.cpp: OBJ / MTL to host meshes, with tinyobjloader. No Windows header.
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#include "host/world/ObjMesh.h"

#include "host/world/HostMath.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace host {

namespace {

// Turns OBJ and MTL text into a host mesh. ReadObjFile and ReadObjText differ only in where the
// text and the materials come from; both end in ReadGuarded, which drops the skin weight lines,
// lets tinyobjloader parse the rest and passes the result to Convert. Convert fills the mesh one
// group per shape and material. ApplyGroupSpecs is a separate, later step that changes groups of a
// finished mesh by name or number. Failures are reported as false with a text in error.
COLOUR4 Colour(const tinyobj::real_t* c, float alpha)
{
    return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), alpha};
}

// Starts from an empty mesh, but a failure part of the way leaves the materials and groups made so
// far in it, so callers must go by the result and not by the mesh.
bool Convert(const tinyobj::attrib_t& attrib, const std::vector<tinyobj::shape_t>& shapes,
             const std::vector<tinyobj::material_t>& materials, VdxMesh& mesh, std::string& error)
{
    mesh = VdxMesh{};
    const size_t positions = attrib.vertices.size() / 3;
    const size_t normals = attrib.normals.size() / 3;
    const size_t uvs = attrib.texcoords.size() / 2;

    // One host material is pushed per parsed material, in the same order, so a material number of
    // the faces is valid as a host number without translation.
    for (const tinyobj::material_t& m : materials) {
        float alpha = static_cast<float>(m.dissolve);
        MATERIAL h = {};
        h.diffuse = Colour(m.diffuse, alpha);
        h.ambient = Colour(m.ambient, alpha);
        h.specular = Colour(m.specular, 1.0f);
        h.emissive = Colour(m.emission, 1.0f);
        h.power = static_cast<float>(m.shininess);
        mesh.materials.push_back(h);
    }
    // Gives the number of a material's diffuse map in mesh.textureNames, adding the name at its
    // first use; -1 without a material or a map. Numbers follow first use, not the material order,
    // and two materials with the same map share one number.
    auto textureOf = [&](int material) -> int32_t {
        if (material < 0 || static_cast<size_t>(material) >= materials.size()) return -1;
        const std::string& name = materials[static_cast<size_t>(material)].diffuse_texname;
        if (name.empty()) return -1;
        auto it = std::find(mesh.textureNames.begin(), mesh.textureNames.end(), name);
        if (it != mesh.textureNames.end())
            return static_cast<int32_t>(it - mesh.textureNames.begin());
        mesh.textureNames.push_back(name);
        return static_cast<int32_t>(mesh.textureNames.size() - 1);
    };

    for (const tinyobj::shape_t& shape : shapes) {
        const tinyobj::mesh_t& m = shape.mesh;
        const size_t faces = m.num_face_vertices.size();
        // The loops below take the corners of face f from f * 3 onwards, which holds only if every
        // face is a triangle.
        if (m.indices.size() != faces * 3 || m.material_ids.size() != faces) {
            error = "shape \"" + shape.name + "\": faces could not be made into triangles";
            return false;
        }
        // Materials in the order of their first face.
        std::vector<int> order;
        for (int id : m.material_ids) {
            if (std::find(order.begin(), order.end(), id) == order.end()) order.push_back(id);
        }
        // All faces are scanned once per material: faces with materials 2, 0, 2 give two groups,
        // first material 2 with two faces, then material 0 with one.
        for (int material : order) {
            std::vector<NTVERTEX> vertices;
            std::vector<uint16_t> indices;
            std::vector<int> positionOf;  // per host vertex: its OBJ position, for smoothing
            // OBJ numbers positions, normals and texture coordinates separately, while a host
            // vertex has one index for all. Each distinct triple becomes one vertex: a cube with 8
            // positions and 6 face normals ends up with 24 vertices.
            std::map<std::tuple<int, int, int>, uint16_t> known;
            bool needNormals = false;
            for (size_t f = 0; f < faces; ++f) {
                if (m.material_ids[f] != material) continue;
                const tinyobj::index_t* corner = &m.indices[f * 3];
                uint16_t triangle[3];
                for (int k = 0; k < 3; ++k) {
                    const tinyobj::index_t& i = corner[k];
                    // A position is required, but a negative normal or texture index means that
                    // the corner has none. The ranges are checked before the arrays are read
                    // below.
                    if (i.vertex_index < 0 || static_cast<size_t>(i.vertex_index) >= positions ||
                        (i.normal_index >= 0 && static_cast<size_t>(i.normal_index) >= normals) ||
                        (i.texcoord_index >= 0 && static_cast<size_t>(i.texcoord_index) >= uvs)) {
                        error = "shape \"" + shape.name +
                                "\": a face refers to a vertex that does not exist";
                        return false;
                    }
                    auto key = std::make_tuple(i.vertex_index, i.normal_index, i.texcoord_index);
                    auto it = known.find(key);
                    if (it == known.end()) {
                        // Tested before adding, so the highest index handed out is 65534, which
                        // fits 16 bits.
                        if (vertices.size() >= 65535) {
                            error = "shape \"" + shape.name +
                                    "\": more than 65535 vertices in one group";
                            return false;
                        }
                        const float* p = &attrib.vertices[static_cast<size_t>(i.vertex_index) * 3];
                        NTVERTEX v = {};
                        v.x = p[0];
                        v.y = p[1];
                        v.z = -p[2];
                        if (i.normal_index >= 0) {
                            const float* n =
                                &attrib.normals[static_cast<size_t>(i.normal_index) * 3];
                            v.nx = n[0];
                            v.ny = n[1];
                            v.nz = -n[2];
                        } else {
                            needNormals = true;
                        }
                        if (i.texcoord_index >= 0) {
                            const float* t =
                                &attrib.texcoords[static_cast<size_t>(i.texcoord_index) * 2];
                            v.tu = t[0];
                            v.tv = 1.0f - t[1];
                        }
                        // The index is the vertex count before the push, so this must come before
                        // push_back.
                        it = known.emplace(key, static_cast<uint16_t>(vertices.size())).first;
                        vertices.push_back(v);
                        // Grows in step with vertices; -1 marks a vertex that brought its own
                        // normal, which the smoothing below leaves alone.
                        positionOf.push_back(i.normal_index >= 0 ? -1 : i.vertex_index);
                    }
                    triangle[k] = it->second;
                }
                // Mirroring z turned the winding round: turn it back.
                indices.push_back(triangle[0]);
                indices.push_back(triangle[2]);
                indices.push_back(triangle[1]);
            }
            // The sums cover this group only: where two materials meet at a position, each side
            // gets a normal from its own faces.
            if (needNormals) {
                // Smooth normals: the face normals summed per OBJ position.
                std::map<int, VECTOR3> sums;
                for (size_t t = 0; t + 2 < indices.size(); t += 3) {
                    const NTVERTEX& a = vertices[indices[t]];
                    const NTVERTEX& b = vertices[indices[t + 1]];
                    const NTVERTEX& c = vertices[indices[t + 2]];
                    // The product is not normalised: its length is twice the triangle's area, so
                    // large faces weigh more. Mirroring z flips its sense and the reversed winding
                    // flips it back, which leaves the OBJ face normal with z negated, like the
                    // normals read from the file.
                    VECTOR3 n = Cross(VECTOR3{b.x - a.x, b.y - a.y, b.z - a.z},
                                      VECTOR3{c.x - a.x, c.y - a.y, c.z - a.z});
                    for (size_t k = 0; k < 3; ++k) {
                        int p = positionOf[indices[t + k]];
                        // Keyed by position and not by vertex, so vertices that differ only in
                        // texture coordinates share one sum and shading stays smooth across a
                        // texture seam.
                        if (p >= 0) sums[p] = sums[p] + n;
                    }
                }
                for (size_t v = 0; v < vertices.size(); ++v) {
                    if (positionOf[v] < 0) continue;
                    // If the faces around a position have no area, the sum is zero and the normal
                    // stays zero instead of becoming NaN.
                    VECTOR3 n = Normalised(sums[positionOf[v]]);
                    vertices[v].nx = static_cast<float>(n.x);
                    vertices[v].ny = static_cast<float>(n.y);
                    vertices[v].nz = static_cast<float>(n.z);
                }
            }
            int32_t texture = textureOf(material);
            AddGroup(mesh, std::move(vertices), std::move(indices), material, texture);
            // A shape "hull" with materials "red" and "blue" gives "hull/red" and "hull/blue";
            // with one material, or for the faces without any, the name is plain "hull".
            // ApplyGroupSpecs looks groups up by these names.
            mesh.groupNames.back() =
                order.size() > 1 && material >= 0
                    ? shape.name + "/" + materials[static_cast<size_t>(material)].name
                    : shape.name;
        }
    }
    if (mesh.groups.empty()) {
        error = "no faces";
        return false;
    }
    return true;
}

// The reader's "vw" lines (skin weights, an extension the host has no use for) convert a
// joint number read as a real into an int, which a huge number turns into undefined
// behaviour: they are dropped before parsing.
std::string WithoutSkinWeights(const std::string& obj)
{
    // Lines end at a line feed or a carriage return, as the reader splits them.
    std::string kept;
    kept.reserve(obj.size());
    size_t start = 0;
    while (start < obj.size()) {
        size_t end = obj.find_first_of("\r\n", start);
        // The separator stays with its line. For "\r\n" the line ends after the carriage return
        // and the line feed forms a line of its own; both are kept.
        end = end == std::string::npos ? obj.size() : end + 1;
        size_t first = start;
        while (first < end && (obj[first] == ' ' || obj[first] == '\t')) ++first;
        // The length test comes first, so that first + 2 is still inside the line. A blank must
        // follow: "vw 1" is dropped, "vwx" is kept.
        const bool weights = end - first >= 3 && obj.compare(first, 2, "vw") == 0 &&
                             (obj[first + 2] == ' ' || obj[first + 2] == '\t');
        if (!weights) kept.append(obj, start, end - start);
        start = end;
    }
    return kept;
}

// A file too big for memory ends as an error like any other bad file: nothing throws out of
// the reader (it runs inside plug-in calls such as vdxLoadMesh).
bool ReadGuarded(const std::string& obj, tinyobj::MaterialReader& materials, VdxMesh& mesh,
                 std::string& error)
{
    try {
        std::istringstream text(WithoutSkinWeights(obj));
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materialList;
        std::string warning, message;
        const bool parsed = tinyobj::LoadObj(&attrib, &shapes, &materialList, &warning, &message,
                                             &text, &materials, /*triangulate*/ true);
        if (!parsed) {
            // The reader's messages can end in line breaks, which are trimmed below so that the
            // text fits into a single line of output.
            error = message.empty() ? "not an OBJ file" : message;
            while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
                error.pop_back();
            return false;
        }
        return Convert(attrib, shapes, materialList, mesh, error);
    } catch (const std::exception& e) {
        // The exception may have come in the middle of Convert, so the half-built mesh is thrown
        // away.
        mesh = VdxMesh{};
        error = std::string("cannot be read: ") + e.what();
        return false;
    }
}

}  // namespace

bool ReadObjFile(const std::string& path, const std::string& mtlFolder, VdxMesh& mesh,
                 std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "Cannot open file [" + path + "]";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The reader names the MTL files after the folder as they are: it ends with a separator.
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    // No folder given: the OBJ file's own.
    std::string folder = mtlFolder;
    // For "Meshes/ship.obj" the folder becomes "Meshes" and gets its separator below. A path
    // without a slash leaves it empty, which means the current folder.
    if (folder.empty()) {
        const size_t slash = path.find_last_of("/\\");
        if (slash != std::string::npos) folder = path.substr(0, slash);
    }
    if (!folder.empty() && folder.back() != separator) folder += separator;
    tinyobj::MaterialFileReader materials(folder);
    return ReadGuarded(text.str(), materials, mesh, error);
}

bool ReadObjText(const std::string& obj, const std::string& mtl, VdxMesh& mesh, std::string& error)
{
    std::istringstream mtlText(mtl);
    // The reader keeps a reference to the stream, so mtlText must outlive it.
    tinyobj::MaterialStreamReader materials(mtlText);
    return ReadGuarded(obj, materials, mesh, error);
}

bool ApplyGroupSpecs(const MeshSpec& spec, VdxMesh& mesh, std::string& error)
{
    for (const MeshGroupSpec& g : spec.groups) {
        // Starts as "not found". An unknown name also ends there, since the distance to end() is
        // the number of names and AddGroup adds one name per group; so does a setting with neither
        // name nor index. A name takes precedence over an index.
        size_t index = mesh.groups.size();
        if (!g.name.empty()) {
            auto it = std::find(mesh.groupNames.begin(), mesh.groupNames.end(), g.name);
            index = static_cast<size_t>(it - mesh.groupNames.begin());
        } else if (g.index >= 0) {
            index = static_cast<size_t>(g.index);
        }
        if (index >= mesh.groups.size()) {
            error = "mesh " + spec.name + ": no group " +
                    (g.name.empty() ? std::to_string(g.index) : "\"" + g.name + "\"");
            return false;
        }
        MESHGROUPEX& r = mesh.groups[index];
        if (g.userFlags) r.UsrFlag = *g.userFlags;
        if (!g.texture2.empty()) {
            auto it = std::find(mesh.textureNames.begin(), mesh.textureNames.end(), g.texture2);
            // Taken before the push: for a new name the distance to end() is the old count, which
            // is the place the name is about to get.
            r.TexIdxEx = static_cast<int32_t>(it - mesh.textureNames.begin());
            if (it == mesh.textureNames.end()) mesh.textureNames.push_back(g.texture2);
            r.TexMixEx = static_cast<float>(g.texture2Weight);
        }
        // The three settings of TexIdx are applied in rising precedence: mfd, then surface, then
        // textureIndex.
        if (g.mfd)
            r.TexIdx = static_cast<int32_t>(PANEL_MFD_TEXIDX_FIRST + static_cast<uint32_t>(*g.mfd));
        if (g.surface) r.TexIdx = *g.surface;
        if (g.materialIndex) r.MtrlIdx = *g.materialIndex;
        if (g.textureIndex) r.TexIdx = *g.textureIndex;
        for (const auto& [position, value] : g.setIndices) {
            std::vector<uint16_t>& indices = mesh.indices[index];
            if (static_cast<size_t>(position) >= indices.size()) {
                error = "mesh " + spec.name + ": group " + std::to_string(index) +
                        " has no index " + std::to_string(position);
                return false;
            }
            indices[static_cast<size_t>(position)] = static_cast<uint16_t>(value);
        }
        // Only the arrays are emptied. The group keeps its place, so the numbers of the groups
        // after it do not shift.
        if (g.empty) {
            mesh.vertices[index].clear();
            mesh.indices[index].clear();
        }
    }
    // Clearing arrays changed their sizes, which the records learn only here.
    mesh.BindGroups();
    return true;
}

}  // namespace host
