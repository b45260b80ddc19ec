// MeshGen.cpp: the mesh fixtures and the demo's meshes (a station module and the buildings of
// a surface base), written as the reference host reads them:
// Wavefront OBJ / MTL files under Meshes\, their textures as DDS files under Textures\, and
// the scenario's "meshes" entries for what OBJ cannot say (Meshes\fixtures.json), and a
// timeline of group edits and mesh changes (Meshes\edits.json).
//
//   meshgen DIR    writes DIR\Meshes\... and DIR\Textures\...
//
// Geometry is authored in the host's left-handed frame (x right, y up, z forward; texture v
// down) and written in OBJ's right-handed one (z and v mirrored, faces wound the other way),
// so that the host's reader gives back exactly the host-frame meshes below. Mesh planets span
// the unit sphere: the planet's radius scales them.
#include "platform/dds/DdsWriter.h"
#include "platform/dds/ImageCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Cross(V3 a, V3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// ---------------------------------------------------------------------------------------------
// OBJ and MTL
// ---------------------------------------------------------------------------------------------

struct Material {
    std::string name;
    V3 diffuse = {1, 1, 1};
    V3 ambient = {0, 0, 0};
    V3 specular = {0, 0, 0};
    V3 emissive = {0, 0, 0};
    double alpha = 1;
    double power = 10;
    std::string texture;  // map_Kd, under Textures\ (empty: none)
};

class ObjFile {
public:
    // A new group ("g NAME"), with a material (empty: none).
    void Group(const std::string& name, const std::string& material)
    {
        text += "g " + name + "\n";
        if (!material.empty()) text += "usemtl " + material + "\n";
    }
    // A host-frame vertex; its number (1-based, as faces name them).
    int Vertex(V3 p, V3 n, double u, double v)
    {
        char line[200];
        std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\nvn %.6f %.6f %.6f\nvt %.6f %.6f\n",
                      p.x, p.y, -p.z, n.x, n.y, -n.z, u, 1 - v);
        text += line;
        return ++vertices;
    }
    // A triangle clockwise as seen from its front in the host frame.
    void Triangle(int a, int b, int c)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "f %d/%d/%d %d/%d/%d %d/%d/%d\n", c, c, c, b, b, b, a,
                      a, a);
        text += line;
    }
    // A quad from the corners bottom left, top left, top right, bottom right as its front
    // sees them, in an n x n grid of cells with texture coordinates over the whole quad.
    void Quad(V3 bl, V3 tl, V3 tr, V3 br, V3 normal, int cells = 1)
    {
        const int first = vertices + 1;
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                const double s = double(i) / cells, t = double(j) / cells;
                const V3 bottom = bl * (1 - s) + br * s, top = tl * (1 - s) + tr * s;
                Vertex(bottom * (1 - t) + top * t, normal, s, 1 - t);
            }
        const int row = cells + 1;
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                const int a = first + j * row + i, b = a + row, c = b + 1, d = a + 1;
                Triangle(a, b, c);
                Triangle(a, c, d);
            }
    }
    bool Write(const std::string& path, const std::string& mtl) const
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        std::fprintf(f, "# written by meshgen\nmtllib %s\n", mtl.c_str());
        std::fwrite(text.data(), 1, text.size(), f);
        return std::fclose(f) == 0;
    }

private:
    std::string text;
    int vertices = 0;
};

Material Named(const char* name)
{
    Material m;
    m.name = name;
    return m;
}

bool WriteMtl(const std::string& path, const std::vector<Material>& materials)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (const Material& m : materials) {
        std::fprintf(f, "newmtl %s\nKd %.4f %.4f %.4f\nKa %.4f %.4f %.4f\nKs %.4f %.4f %.4f\n",
                     m.name.c_str(), m.diffuse.x, m.diffuse.y, m.diffuse.z, m.ambient.x,
                     m.ambient.y, m.ambient.z, m.specular.x, m.specular.y, m.specular.z);
        std::fprintf(f, "Ke %.4f %.4f %.4f\nd %.4f\nNs %.2f\n", m.emissive.x, m.emissive.y,
                     m.emissive.z, m.alpha, m.power);
        if (!m.texture.empty()) std::fprintf(f, "map_Kd %s\n", m.texture.c_str());
        std::fprintf(f, "\n");
    }
    return std::fclose(f) == 0;
}

// A quad of half-size h around c facing along n (clockwise as the front sees it).
void Facing(ObjFile& obj, V3 c, double h, V3 n, int cells = 1)
{
    const V3 up = std::fabs(n.y) > 0.5 ? V3{0, 0, 1} : V3{0, 1, 0};
    const V3 forward = n * -1;
    const V3 right = Cross(up, forward);
    const V3 a = right * h, b = up * h;
    obj.Quad(c + a * -1 + b * -1, c + a * -1 + b, c + a + b, c + a + b * -1, n, cells);
}

void Cube(ObjFile& obj, double h, int cells)
{
    const V3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const V3& n : normals) Facing(obj, n * h, h, n, cells);
}

// ---------------------------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------------------------

using Texel = std::function<uint32_t(double u, double v)>;  // 0xAARRGGBB

bool WriteTexture(const std::string& path, dds::DdsLayout layout, uint32_t size, const Texel& f)
{
    dds::Rgba8Image image;
    image.width = image.height = size;
    image.pixels.resize(std::size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const uint32_t c = f((x + 0.5) / size, (y + 0.5) / size);
            uint8_t* p = image.At(x, y);
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = uint8_t(c >> 24);
        }
    std::vector<uint8_t> file;
    if (!dds::MakeDdsFile(layout, image, 0, false, file)) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fwrite(file.data(), 1, file.size(), out);
    return std::fclose(out) == 0;
}

uint32_t Solid(uint32_t c) { return c; }

// ---------------------------------------------------------------------------------------------
// The fixtures
// ---------------------------------------------------------------------------------------------

// The lit cube: one material, a cube of half-size 0.5.
bool WriteCube(const std::string& meshes)
{
    Material clay = Named("Clay");
    clay.diffuse = {0.8, 0.6, 0.4};
    clay.ambient = {0.5, 0.5, 0.5};
    ObjFile obj;
    obj.Group("Cube", "Clay");
    Cube(obj, 0.5, 1);
    return WriteMtl(meshes + "\\MeshCube.mtl", {clay}) &&
           obj.Write(meshes + "\\MeshCube.obj", "MeshCube.mtl");
}

// The group fixture: one quad per case on a 5 x 4 grid in the plane z = -0.5 facing -z (cell
// k at column k % 5, row k / 5 from the top, 0.36 apart), then a group far off at x = 100 .. 110
// and a group of 65 025 vertices below the grid. The scenario entries add what OBJ cannot say.
struct FixtureGroup {
    const char* name;
    const char* material;  // "" none
    const char* entry;     // the scenario keys of the group (empty: none)
    int cell;              // where it lies on the grid
};

// In group order. The backdrop lies behind the left half of the glass, drawn before it.
const FixtureGroup kFixtureGroups[] = {
    {"First", "Paint", R"("materialIndex": -2, "textureIndex": -2)", 0},
    {"Ghost", "Ghost", "", 1},
    {"Backdrop", "Backdrop", R"("userFlags": 4)", 2},
    {"Glass", "Glass", "", 2},
    {"Solid", "Solid", R"("userFlags": 4)", 3},
    {"Inherit", "Paint", R"("materialIndex": -2)", 4},
    {"Outside", "Paint", R"("materialIndex": 99)", 5},
    {"Dxt1", "Dxt1", "", 6},
    {"TexPrev", "Paint", R"("textureIndex": -2)", 7},
    {"Dxt5", "Dxt5", "", 8},
    {"TexCount", "Paint", R"("textureIndex": 8)", 9},
    {"TexNeg7", "Paint", R"("textureIndex": -7)", 10},
    {"Second3", "Dxt1", R"("texture2": "fix_red.dds", "texture2Weight": 0.3)", 11},
    {"Second7", "Dxt1", R"("texture2": "fix_red.dds", "texture2Weight": 0.7)", 20},
    {"Hidden", "Paint", R"("userFlags": 2)", 13},
    {"Mapped", "Hull", "", 14},
    {"Plain", "Plain", "", 15},
    {"Flat", "Hull", "", 16},
    {"NoMaterial", "", R"("materialIndex": -1, "textureIndex": -1)", 17},
    {"Bumpy", "Plate", "", 18},
    {"Shiny", "Shiny", "", 19},
    // The quad's second triangle names vertex 65535 of four; the cell at the grid's middle,
    // where a triangle to the mesh origin (what the device reads past the buffer) stays.
    {"IndexPast", "Hull", R"("setIndex": [[5, 65535]])", 12},
    {"TexMax", "Paint", R"("textureIndex": 2147483647)", 21},
    {"LongName", "Long", "", 22},
};
constexpr int kFixtureColumns = 5;
constexpr double kFixtureCell = 0.3;
constexpr double kFixtureQuad = 0.12;  // half-size

V3 FixtureCentre(int k)
{
    const int column = k % kFixtureColumns, row = k / kFixtureColumns;
    return {(column - 2) * kFixtureCell, (2 - row) * kFixtureCell, -0.5};
}

bool WriteFixture(const std::string& meshes, const std::string& textures)
{
    Material paint = Named("Paint"), ghost = Named("Ghost"), glass = Named("Glass");
    Material solid = Named("Solid");
    ghost.diffuse = {1, 1, 1};
    ghost.alpha = 0.02;
    glass.diffuse = {1, 0, 0};
    glass.alpha = 0.5;
    solid.diffuse = {0, 0, 0.6};
    Material dxt1 = Named("Dxt1"), dxt5 = Named("Dxt5"), hull = Named("Hull");
    Material plain = Named("Plain"), backdrop = Named("Backdrop"), plate = Named("Plate");
    Material shiny = Named("Shiny"), longName = Named("Long");
    // A texture name of 300 characters: no path holds it, so the group has no texture.
    longName.texture = std::string(296, 'n') + ".dds";
    backdrop.diffuse = {0, 1, 0};
    plate.texture = "fix_plate.dds";
    shiny.diffuse = {0.25, 0.25, 0.25};
    shiny.specular = {0.8, 0, 0};
    shiny.power = 1;
    shiny.texture = "fix_shiny.dds";
    dxt1.texture = "fix_dxt1.dds";
    dxt5.texture = "fix_dxt5.dds";
    hull.texture = "fix_hull.dds";
    plain.texture = "fixplain";  // a name without '.': no extended maps
    const std::vector<Material> materials = {paint, ghost, glass, solid, dxt1, dxt5,
                                             hull, plain, backdrop, plate, shiny, longName};

    ObjFile obj;
    for (const FixtureGroup& g : kFixtureGroups) {
        obj.Group(g.name, g.material);
        const int k = g.cell;
        if (std::string(g.name) == "Backdrop") {
            // The left half of the cell, 0.05 behind the quads.
            const V3 c = FixtureCentre(k) + V3{-kFixtureQuad / 2, 0, 0.05};
            const double h = kFixtureQuad;
            obj.Quad(c + V3{-h / 2, -h, 0}, c + V3{-h / 2, h, 0}, c + V3{h / 2, h, 0},
                     c + V3{h / 2, -h, 0}, {0, 0, -1});
        } else if (std::string(g.name) == "Flat") {
            // One triangle whose texture coordinates are one point (d = 0): no u direction,
            // and no change of the coordinates across a pixel.
            const V3 c = FixtureCentre(k);
            const V3 n = {0, 0, -1};
            const double h = kFixtureQuad;
            const int a = obj.Vertex(c + V3{-h, -h, 0}, n, 0.5, 0.5);
            const int b = obj.Vertex(c + V3{-h, h, 0}, n, 0.5, 0.5);
            const int d = obj.Vertex(c + V3{h, h, 0}, n, 0.5, 0.5);
            obj.Triangle(a, b, d);
        } else {
            Facing(obj, FixtureCentre(k), kFixtureQuad, {0, 0, -1});
        }
    }
    obj.Group("Far", "Paint");
    obj.Quad({100, -0.1, 0}, {100, 0.1, 0}, {110, 0.1, 0}, {110, -0.1, 0}, {0, 0, -1});
    // 255 x 255 vertices: the most a 16-bit group of this grid can hold (65 025 of 65 535).
    obj.Group("Big", "Dxt1");
    obj.Quad({-0.7, -0.88, -0.5}, {-0.7, -0.78, -0.5}, {0.7, -0.78, -0.5}, {0.7, -0.88, -0.5},
             {0, 0, -1}, 254);
    if (!WriteMtl(meshes + "\\Fixture.mtl", materials) ||
        !obj.Write(meshes + "\\Fixture.obj", "Fixture.mtl")) {
        return false;
    }


    using dds::DdsLayout;
    const std::string t = textures + "\\";
    // The normal map leans every normal onto the tangent, away from the Sun; the bump map is
    // flat. Both are there for one slot: the converted bump map must be the one drawn.
    const Texel leaning = [](double, double) { return Solid(0xFFFF8080u); };
    return WriteTexture(t + "fix_dxt1.dds", DdsLayout::BC1, 8,
                        [](double, double) { return Solid(0xFF00C000u); }) &&
           WriteTexture(t + "fix_dxt5.dds", DdsLayout::BC3, 8,
                        [](double, double) { return Solid(0x80FF00FFu); }) &&
           WriteTexture(t + "fix_red.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFFFF0000u); }) &&
           WriteTexture(t + "fix_hull.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFF808080u); }) &&
           WriteTexture(t + "fix_hull_norm.dds", DdsLayout::A8R8G8B8, 8, leaning) &&
           WriteTexture(t + "fix_hull_bump.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFF404040u); }) &&
           WriteTexture(t + "fix_hull_ems.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFF000080u); }) &&
           WriteTexture(t + "fixplain", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFF606060u); }) &&
           // Every texel encodes m = (200, 128, 200) / 255 x 2 - 1 in (tangent, bitangent,
           // normal): a normal leaning towards +u.
           WriteTexture(t + "fix_plate.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFFFFFFFFu); }) &&
           WriteTexture(t + "fix_plate_norm.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFFC880C8u); }) &&
           // Polished on the left half (u < 0.5) only.
           WriteTexture(t + "fix_shiny.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFFFFFFFFu); }) &&
           WriteTexture(t + "fix_shiny_spec.dds", DdsLayout::A8R8G8B8, 8,
                        [](double u, double) { return u < 0.5 ? 0xFFFFFFFFu : 0xFF000000u; });
}

// The cockpit, panel and base fixtures: a cockpit with a HUD group and two MFD groups, a
// panel with an MFD group and a hidden group, base tiles of one and of two groups, and a base
// structure.
bool WriteOtherFixtures(const std::string& meshes)
{
    const Material paint = Named("Paint");
    ObjFile cockpit;
    cockpit.Group("Frame", "Paint");
    Facing(cockpit, {0, 0, 1}, 0.8, {0, 0, -1});
    cockpit.Group("Hud", "Paint");
    Facing(cockpit, {0, 0.2, 0.9}, 0.2, {0, 0, -1});
    cockpit.Group("Mfd0", "Paint");
    Facing(cockpit, {-0.4, -0.4, 0.9}, 0.15, {0, 0, -1});
    cockpit.Group("Mfd1", "Paint");
    Facing(cockpit, {0.4, -0.4, 0.9}, 0.15, {0, 0, -1});
    ObjFile panel;
    panel.Group("Back", "Paint");
    panel.Quad({0, 0, 0}, {0, 100, 0}, {200, 100, 0}, {200, 0, 0}, {0, 0, -1});
    panel.Group("Screen", "Paint");
    panel.Quad({10, 10, 0}, {10, 90, 0}, {90, 90, 0}, {90, 10, 0}, {0, 0, -1});
    panel.Group("Cover", "Paint");
    panel.Quad({0, 0, 0}, {0, 100, 0}, {200, 100, 0}, {200, 0, 0}, {0, 0, -1});
    ObjFile tile1, tile2, structure;
    tile1.Group("Tile", "Paint");
    tile1.Quad({-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}, {0, 1, 0});
    tile2.Group("TileA", "Paint");
    tile2.Quad({-50, 0, -50}, {-50, 0, 50}, {0, 0, 50}, {0, 0, -50}, {0, 1, 0});
    tile2.Group("TileB", "Paint");
    tile2.Quad({0, 0, -50}, {0, 0, 50}, {50, 0, 50}, {50, 0, -50}, {0, 1, 0});
    structure.Group("Block", "Paint");
    Cube(structure, 10, 1);
    return WriteMtl(meshes + "\\Common.mtl", {paint}) &&
           cockpit.Write(meshes + "\\FixtureCockpit.obj", "Common.mtl") &&
           panel.Write(meshes + "\\FixturePanel.obj", "Common.mtl") &&
           tile1.Write(meshes + "\\FixtureTile1.obj", "Common.mtl") &&
           tile2.Write(meshes + "\\FixtureTile2.obj", "Common.mtl") &&
           structure.Write(meshes + "\\FixtureBlock.obj", "Common.mtl");
}

// The vessel fixtures. VesselArm: in the plane z = 0 facing -z, a white hub at the origin, a
// red arm at (3, 0, 0) and a green slider at (5, 0, 0), each a square (the animation turns the
// arm about z and slides the slider along it). VesselMarker: a blue square at (0, -3, 0).
// VesselBox: a grey box of half-size 2. Ground: the planet mesh of the shadow runs, a flat
// square on top of the unit sphere (y = 1) spanning x and z -0.05 .. 0.05, facing up.
// VesselCockpit: a virtual cockpit seen from the vessel's origin looking along +z: a panel
// below with two MFD screens on it, and the HUD's glass above with nothing behind it.
bool WriteVesselFixtures(const std::string& meshes)
{
    Material hub = Named("Hub"), arm = Named("Arm"), slider = Named("Slider");
    Material marker = Named("Marker"), box = Named("Box"), ground = Named("Ground");
    arm.diffuse = {1, 0, 0};
    slider.diffuse = {0, 1, 0};
    marker.diffuse = {0, 0, 1};
    box.diffuse = {0.7, 0.7, 0.75};
    box.ambient = {0.4, 0.4, 0.4};
    ground.diffuse = {0.6, 0.6, 0.6};
    const V3 towardCamera = {0, 0, -1};
    ObjFile armObj;
    armObj.Group("Hub", "Hub");
    Facing(armObj, {0, 0, 0}, 0.4, towardCamera);
    armObj.Group("Arm", "Arm");
    Facing(armObj, {3, 0, 0}, 0.5, towardCamera);
    armObj.Group("Slider", "Slider");
    Facing(armObj, {5, 0, 0}, 0.4, towardCamera);
    ObjFile markerObj;
    markerObj.Group("Marker", "Marker");
    Facing(markerObj, {0, -3, 0}, 0.5, towardCamera);
    ObjFile boxObj;
    boxObj.Group("Box", "Box");
    Cube(boxObj, 2, 1);
    ObjFile groundObj;
    groundObj.Group("Ground", "Ground");
    Facing(groundObj, {0, 1, 0}, 0.05, {0, 1, 0});
    Material panel = Named("Panel"), screen = Named("Screen");
    panel.diffuse = {0.25, 0.26, 0.28};
    panel.ambient = {0.5, 0.5, 0.5};
    ObjFile cockpit;
    cockpit.Group("Panel", "Panel");
    cockpit.Quad({-0.6, -0.55, 0.9}, {-0.6, -0.15, 0.9}, {0.6, -0.15, 0.9}, {0.6, -0.55, 0.9},
                 towardCamera);
    cockpit.Group("Hud", "Screen");
    Facing(cockpit, {0, 0.15, 0.8}, 0.2, towardCamera);
    cockpit.Group("Mfd0", "Screen");
    Facing(cockpit, {-0.3, -0.35, 0.89}, 0.12, towardCamera);
    cockpit.Group("Mfd1", "Screen");
    Facing(cockpit, {0.3, -0.35, 0.89}, 0.12, towardCamera);
    return WriteMtl(meshes + "\\Vessel.mtl",
                    {hub, arm, slider, marker, box, ground, panel, screen}) &&
           cockpit.Write(meshes + "\\VesselCockpit.obj", "Vessel.mtl") &&
           armObj.Write(meshes + "\\VesselArm.obj", "Vessel.mtl") &&
           markerObj.Write(meshes + "\\VesselMarker.obj", "Vessel.mtl") &&
           boxObj.Write(meshes + "\\VesselBox.obj", "Vessel.mtl") &&
           groundObj.Write(meshes + "\\Ground.obj", "Vessel.mtl");
}

// The surface-base fixture: a house (a cube of half-size 10, lit, with a skylight on its roof
// that is unlit and shows its second texture at night), and the ground tiles' textures.
bool WriteBaseFixtures(const std::string& meshes, const std::string& textures)
{
    Material wall = Named("Wall"), skylight = Named("Skylight");
    skylight.texture = "fix_sky_day.dds";
    ObjFile house;
    house.Group("Walls", "Wall");
    Cube(house, 10, 1);
    house.Group("Skylight", "Skylight");
    house.Quad({-6, 10.05, -6}, {-6, 10.05, 6}, {6, 10.05, 6}, {6, 10.05, -6}, {0, 1, 0});
    const std::string t = textures + "\\";
    using dds::DdsLayout;
    return WriteMtl(meshes + "\\FixtureHouse.mtl", {wall, skylight}) &&
           house.Write(meshes + "\\FixtureHouse.obj", "FixtureHouse.mtl") &&
           WriteTexture(t + "fix_sky_day.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFF607080u); }) &&
           WriteTexture(t + "fix_sky_night.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFFFFD040u); }) &&
           WriteTexture(t + "fix_base_pad.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFFE0E0E0u); }) &&
           WriteTexture(t + "fix_base_apron.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFFE08020u); });
}

// The scenario entries of the fixtures.
bool WriteEntries(const std::string& meshes)
{
    std::string json = "[\n    {\"name\": \"Fixture\", \"file\": \"Fixture.obj\", \"groups\": [";
    bool first = true;
    for (const FixtureGroup& g : kFixtureGroups) {
        if (!*g.entry) continue;
        json += first ? "\n" : ",\n";
        json += std::string("        {\"group\": \"") + g.name + "\", " + g.entry + "}";
        first = false;
    }
    json += "]},\n";
    json += "    {\"name\": \"MeshCube\", \"file\": \"MeshCube.obj\"},\n";
    // The cube with its one group emptied: a host mesh of no vertex and no index.
    json += "    {\"name\": \"Empty\", \"file\": \"MeshCube.obj\", \"groups\": "
            "[{\"group\": \"Cube\", \"empty\": true}]},\n";
    json += "    {\"name\": \"Probe\", \"file\": \"DemoProbe.obj\"},\n";
    json += "    {\"name\": \"FixtureCockpit\", \"file\": \"FixtureCockpit.obj\"},\n";
    json += "    {\"name\": \"FixturePanel\", \"file\": \"FixturePanel.obj\", \"groups\": "
            "[{\"group\": \"Screen\", \"mfd\": 0}, {\"group\": \"Cover\", \"userFlags\": 2}]},\n";
    json += "    {\"name\": \"FixtureTile1\", \"file\": \"FixtureTile1.obj\"},\n";
    json += "    {\"name\": \"FixtureTile2\", \"file\": \"FixtureTile2.obj\"},\n";
    json += "    {\"name\": \"FixtureBlock\", \"file\": \"FixtureBlock.obj\"},\n";
    // The vessel fixtures draw unlit, in their materials' colours.
    json += "    {\"name\": \"VesselArm\", \"file\": \"VesselArm.obj\", \"groups\": "
            "[{\"group\": 0, \"userFlags\": 4}, {\"group\": 1, \"userFlags\": 4}, "
            "{\"group\": 2, \"userFlags\": 4}]},\n";
    json += "    {\"name\": \"VesselMarker\", \"file\": \"VesselMarker.obj\", \"groups\": "
            "[{\"group\": 0, \"userFlags\": 4}]},\n";
    json += "    {\"name\": \"VesselBox\", \"file\": \"VesselBox.obj\"},\n";
    json += "    {\"name\": \"VesselCockpit\", \"file\": \"VesselCockpit.obj\"},\n";
    json += "    {\"name\": \"Ground\", \"file\": \"Ground.obj\", \"groups\": "
            "[{\"group\": 0, \"userFlags\": 4}]},\n";
    json += "    {\"name\": \"FixtureHouse\", \"file\": \"FixtureHouse.obj\", \"groups\": "
            "[{\"group\": \"Skylight\", \"userFlags\": 4, \"texture2\": \"fix_sky_night.dds\", "
            "\"texture2Weight\": 0}]}\n]\n";
    std::FILE* f = std::fopen((meshes + "\\fixtures.json").c_str(), "wb");
    if (!f) return false;
    std::fwrite(json.data(), 1, json.size(), f);
    return std::fclose(f) == 0;
}

// The group-edit script: timeline events for the vessel "Lander" (mesh 0: the group fixture)
// that use every flag bit of a group edit once alone, then with a vertex list, a group out of
// range, and the texture, material and property changes (Meshes\edits.json).
bool WriteEdits(const std::string& meshes)
{
    const char* vertex = "[0.1, 0.2, 0.3, 0.0, 0.6, 0.8, 0.25, 0.75]";
    std::string json = "[\n";
    int frame = 1;
    auto event = [&](const std::string& change) {
        json += "    {\"frame\": " + std::to_string(frame++) +
                ", \"meshChange\": {\"vessel\": \"Lander\", \"mesh\": 0, " + change + "}},\n";
    };
    for (const char* bits : {"1", "2", "4"}) {
        event(std::string("\"edit\": {\"group\": 2, \"flags\": ") + bits +
              ", \"userFlags\": 2}");
    }
    for (int bit = 0x8; bit <= 0x400; bit <<= 1) {
        event("\"edit\": {\"group\": 2, \"flags\": " + std::to_string(bit) +
              ", \"vertices\": [" + vertex + "]}");
    }
    event(std::string("\"edit\": {\"group\": 2, \"flags\": 2040, \"vertices\": [") + vertex +
          ", " + vertex + "], \"indices\": [3, 65535]}");
    event("\"edit\": {\"group\": 99, \"flags\": 56, \"vertices\": [" + std::string(vertex) +
          "]}");
    event("\"texture\": {\"slot\": 1, \"file\": \"fix_red.dds\"}");
    event("\"material\": {\"index\": 0, \"diffuse\": [0.5, 0.25, 1, 0.5], \"power\": 7}");
    event("\"material\": {\"index\": 99}");
    event("\"property\": {\"property\": 1, \"value\": 1}");
    event("\"property\": {\"property\": 2, \"value\": 1}");
    json.resize(json.size() - 2);
    json += "\n]\n";
    std::FILE* f = std::fopen((meshes + "\\edits.json").c_str(), "wb");
    if (!f) return false;
    std::fwrite(json.data(), 1, json.size(), f);
    return std::fclose(f) == 0;
}

// ---------------------------------------------------------------------------------------------
// The demo's mesh
// ---------------------------------------------------------------------------------------------

// A station module: a cube of panels with grooves between them (normal map), polished
// plates (specular map) and lit windows (emissive map).
bool WriteDemoProbe(const std::string& meshes, const std::string& textures)
{
    Material hull = Named("Module");
    hull.diffuse = {0.9, 0.9, 0.9};
    hull.ambient = {0.6, 0.6, 0.6};
    hull.specular = {0.5, 0.5, 0.5};
    hull.power = 12;
    hull.texture = "probe_hull.dds";
    ObjFile obj;
    obj.Group("Module", "Module");
    Cube(obj, 0.55, 4);
    if (!WriteMtl(meshes + "\\DemoProbe.mtl", {hull}) ||
        !obj.Write(meshes + "\\DemoProbe.obj", "DemoProbe.mtl")) {
        return false;
    }
    // Four panels across the face, a groove of 1/16 around each.
    auto groove = [](double u, double v, double& du, double& dv) {
        const double fu = std::fmod(u * 4, 1.0), fv = std::fmod(v * 4, 1.0);
        du = fu < 0.06 ? -1 : fu > 0.94 ? 1 : 0;
        dv = fv < 0.06 ? -1 : fv > 0.94 ? 1 : 0;
        return du != 0 || dv != 0;
    };
    const std::string t = textures + "\\";
    using dds::DdsLayout;
    return WriteTexture(t + "probe_hull.dds", DdsLayout::A8R8G8B8, 128,
                        [&](double u, double v) {
                            double du, dv;
                            if (groove(u, v, du, dv)) return 0xFF303438u;
                            const int panel = int(u * 4) + int(v * 4);
                            return panel % 2 ? 0xFFC4C8CEu : 0xFFB4B8C0u;
                        }) &&
           WriteTexture(t + "probe_hull_norm.dds", DdsLayout::A8R8G8B8, 128,
                        [&](double u, double v) {
                            double du, dv;
                            groove(u, v, du, dv);
                            // The groove's walls lean away from the panel edge.
                            const double x = 0.7 * du, y = 0.7 * dv;
                            const double z = std::sqrt(std::max(0.0, 1 - x * x - y * y));
                            auto byte = [](double c) { return uint32_t((c * 0.5 + 0.5) * 255); };
                            return 0xFF000000u | byte(x) << 16 | byte(y) << 8 | byte(z);
                        }) &&
           WriteTexture(t + "probe_hull_spec.dds", DdsLayout::A8R8G8B8, 128,
                        [&](double u, double v) {
                            double du, dv;
                            if (groove(u, v, du, dv)) return 0xFF000000u;
                            return (int(u * 4) + int(v * 4)) % 2 ? 0xFFFFFFFFu : 0xFF202020u;
                        }) &&
           WriteTexture(t + "probe_hull_ems.dds", DdsLayout::A8R8G8B8, 128,
                        [&](double u, double v) {
                            // A row of lit windows across the middle of each face.
                            const double fu = std::fmod(u * 8, 1.0);
                            const bool window = v > 0.45 && v < 0.55 && fu > 0.25 && fu < 0.75;
                            return window ? 0xFFFFC060u : 0xFF000000u;
                        });
}

// ---------------------------------------------------------------------------------------------
// The demo's base
// ---------------------------------------------------------------------------------------------

// A face of half-sizes (along its right and up) around c facing along n.
void Face(ObjFile& obj, V3 c, double halfRight, double halfUp, V3 n)
{
    const V3 up = std::fabs(n.y) > 0.5 ? V3{0, 0, 1} : V3{0, 1, 0};
    const V3 right = Cross(up, n * -1);
    const V3 a = right * halfRight, b = up * halfUp;
    obj.Quad(c + a * -1 + b * -1, c + a * -1 + b, c + a + b, c + a + b * -1, n);
}

// The half-size of a box of half-sizes h along a unit axis direction d.
double Along(V3 d, V3 h)
{
    return std::fabs(d.x) * h.x + std::fabs(d.y) * h.y + std::fabs(d.z) * h.z;
}

const V3 kSides[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

// A box standing on the ground (y from 0), centred over (x, z), without its floor.
void Box(ObjFile& obj, V3 centre, V3 half)
{
    const V3 c = {centre.x, half.y, centre.z};
    for (const V3& n : kSides) {
        const V3 up = {0, 1, 0};
        const V3 right = Cross(up, n * -1);
        Face(obj, c + V3{n.x * half.x, 0, n.z * half.z}, Along(right, half), half.y, n);
    }
    Face(obj, c + V3{0, half.y, 0}, half.x, half.z, {0, 1, 0});
}

// A band of windows around a box (as Box made it), a little proud of its walls, from y0 to y1.
void WindowBand(ObjFile& obj, V3 centre, V3 half, double y0, double y1)
{
    for (const V3& n : kSides) {
        const V3 up = {0, 1, 0};
        const V3 right = Cross(up, n * -1);
        const V3 c = {centre.x + n.x * (half.x + 0.05), (y0 + y1) / 2,
                      centre.z + n.z * (half.z + 0.05)};
        Face(obj, c, Along(right, half) - 1.0, (y1 - y0) / 2, n);
    }
}

// A hangar, a control tower and a pad lamp: walls lit by the Sun, windows and the lamp's lens
// unlit, each with a night texture (the scenario's entries give the second textures); the pad,
// the apron and the textures of all.
bool WriteDemoBase(const std::string& meshes, const std::string& textures)
{
    Material wall = Named("Wall"), glass = Named("Glass"), lens = Named("Lens");
    wall.ambient = {1, 1, 1};
    wall.texture = "demo_wall.dds";
    glass.texture = "demo_glass_day.dds";
    lens.texture = "demo_lamp_day.dds";
    ObjFile hangar, tower, lamp;
    const V3 hangarHalf = {22, 8, 15};
    hangar.Group("Walls", "Wall");
    Box(hangar, {0, 0, 0}, hangarHalf);
    hangar.Group("Windows", "Glass");
    WindowBand(hangar, {0, 0, 0}, hangarHalf, 10, 14);
    const V3 towerHalf = {5, 18, 5}, cabHalf = {7, 3, 7};
    tower.Group("Walls", "Wall");
    Box(tower, {0, 0, 0}, towerHalf);
    Face(tower, {0, 36.0, 0}, 7, 7, {0, 1, 0});  // the cab's roof
    tower.Group("Windows", "Glass");
    WindowBand(tower, {0, 0, 0}, towerHalf, 6, 8);
    WindowBand(tower, {0, 0, 0}, towerHalf, 14, 16);
    WindowBand(tower, {0, 30, 0}, cabHalf, 30.5, 35.5);
    lamp.Group("Lens", "Lens");
    Box(lamp, {0, 0, 0}, {0.5, 0.4, 0.5});
    if (!WriteMtl(meshes + "\\DemoBase.mtl", {wall, glass, lens}) ||
        !hangar.Write(meshes + "\\DemoHangar.obj", "DemoBase.mtl") ||
        !tower.Write(meshes + "\\DemoTower.obj", "DemoBase.mtl") ||
        !lamp.Write(meshes + "\\DemoLamp.obj", "DemoBase.mtl")) {
        return false;
    }
    const std::string t = textures + "\\";
    using dds::DdsLayout;
    // Window panes between mullions; at night most of them lit.
    auto pane = [](double u, double v, bool& frame) {
        const double fu = std::fmod(u * 12, 1.0), fv = std::fmod(v * 2, 1.0);
        frame = fu < 0.12 || fv < 0.1 || fv > 0.9;
        return int(u * 12) * 7 + int(v * 2) * 3;
    };
    return WriteTexture(t + "demo_pad.dds", DdsLayout::A8R8G8B8, 128,
                        [](double u, double v) {
                            const double x = u - 0.5, y = v - 0.5;
                            const double r = std::sqrt(x * x + y * y);
                            if (std::fabs(x) > 0.47 || std::fabs(y) > 0.47) return 0xFFE8E8E0u;
                            if (r > 0.36 && r < 0.41) return 0xFFF0C020u;  // the ring
                            const bool bar = std::fabs(y) < 0.03 && std::fabs(x) < 0.12;
                            const bool leg = std::fabs(std::fabs(x) - 0.12) < 0.03 &&
                                             std::fabs(y) < 0.2;
                            if (bar || leg) return 0xFFF4F4F0u;  // the H
                            const int speck = int(u * 97 + v * 89) % 5;
                            return 0xFF8C8A84u + uint32_t(speck) * 0x020202u;
                        }) &&
           WriteTexture(t + "demo_apron.dds", DdsLayout::A8R8G8B8, 128,
                        [](double u, double v) {
                            const bool line = std::fabs(v - 0.5) < 0.02 &&
                                              std::fmod(u * 8, 1.0) < 0.6;
                            if (line) return 0xFFE0B020u;
                            if (v < 0.04 || v > 0.96) return 0xFFD8D8D8u;
                            return 0xFF404246u;
                        }) &&
           WriteTexture(t + "demo_wall.dds", DdsLayout::A8R8G8B8, 64,
                        [](double u, double v) {
                            const bool seam = std::fmod(u * 6, 1.0) < 0.05 ||
                                              std::fmod(v * 4, 1.0) < 0.05;
                            return seam ? 0xFF8A8478u : 0xFFC8C0B0u;
                        }) &&
           WriteTexture(t + "demo_glass_day.dds", DdsLayout::A8R8G8B8, 64,
                        [&](double u, double v) {
                            bool frame;
                            pane(u, v, frame);
                            return frame ? 0xFF505458u : 0xFF3A5068u;
                        }) &&
           WriteTexture(t + "demo_glass_night.dds", DdsLayout::A8R8G8B8, 64,
                        [&](double u, double v) {
                            bool frame;
                            const int k = pane(u, v, frame);
                            if (frame) return 0xFF101010u;
                            return k % 5 == 0 ? 0xFF182028u : 0xFFFFC870u;
                        }) &&
           WriteTexture(t + "demo_lamp_day.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFF787878u); }) &&
           WriteTexture(t + "demo_lamp_night.dds", DdsLayout::A8R8G8B8, 8,
                        [](double, double) { return Solid(0xFFFFF4C0u); });
}

// ---------------------------------------------------------------------------------------------
// The demo's vessel
// ---------------------------------------------------------------------------------------------

V3 Unit(V3 a)
{
    const double l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? a * (1 / l) : V3{0, 1, 0};
}

// A box of half-sizes h around c: its four sides, then its top and bottom when asked.
void BoxAround(ObjFile& obj, V3 c, V3 h, bool caps = true)
{
    const V3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}};
    for (int k = 0; k < (caps ? 6 : 4); ++k) {
        const V3 n = normals[k];
        const V3 up = std::fabs(n.y) > 0.5 ? V3{0, 0, 1} : V3{0, 1, 0};
        const V3 right = Cross(up, n * -1);
        Face(obj, c + V3{n.x * h.x, n.y * h.y, n.z * h.z}, Along(right, h), Along(up, h), n);
    }
}

// A frustum about the vertical through (x, z) of `sides` faces, radius r0 at y0 and r1 at
// y1, with its caps when asked; texture u runs once round it.
void Frustum(ObjFile& obj, V3 base, double y0, double y1, double r0, double r1, int sides,
             bool top, bool bottom)
{
    const double step = 2 * 3.14159265358979323846 / sides;
    auto ring = [&](double a, double y, double r) {
        return V3{base.x + r * std::cos(a), y, base.z + r * std::sin(a)};
    };
    const double slope = (r0 - r1) / (y1 - y0);
    for (int k = 0; k < sides; ++k) {
        const double a0 = k * step, a1 = (k + 1) * step, am = (a0 + a1) / 2;
        const V3 n = Unit({std::cos(am), slope, std::sin(am)});
        obj.Quad(ring(a0, y0, r0), ring(a0, y1, r1), ring(a1, y1, r1), ring(a1, y0, r0), n);
    }
    for (int cap = 0; cap < 2; ++cap) {
        if ((cap == 0 && !top) || (cap == 1 && !bottom)) continue;
        const double y = cap == 0 ? y1 : y0, r = cap == 0 ? r1 : r0;
        const V3 n = {0, cap == 0 ? 1.0 : -1.0, 0};
        const int centre = obj.Vertex({base.x, y, base.z}, n, 0.5, 0.5);
        for (int k = 0; k < sides; ++k) {
            const double a0 = k * step, a1 = (k + 1) * step;
            const V3 p0 = ring(a0, y, r), p1 = ring(a1, y, r);
            const int i0 = obj.Vertex(p0, n, 0.5 + 0.5 * std::cos(a0), 0.5 + 0.5 * std::sin(a0));
            const int i1 = obj.Vertex(p1, n, 0.5 + 0.5 * std::cos(a1), 0.5 + 0.5 * std::sin(a1));
            // Clockwise from the cap's outside: from the higher angle to the lower one on top.
            if (cap == 0) {
                obj.Triangle(centre, i1, i0);
            } else {
                obj.Triangle(centre, i0, i1);
            }
        }
    }
}

// A strut of square section t from a to b.
void Strut(ObjFile& obj, V3 a, V3 b, double t)
{
    const V3 d = Unit(b + a * -1);
    const V3 e1 = Unit(Cross(std::fabs(d.y) < 0.9 ? V3{0, 1, 0} : V3{1, 0, 0}, d));
    const V3 e2 = Cross(d, e1);
    const V3 sides[4] = {e1, e2, e1 * -1, e2 * -1};
    for (int k = 0; k < 4; ++k) {
        const V3 n = sides[k], across = sides[(k + 1) % 4];
        const V3 off = n * (t / 2), w = across * (t / 2);
        // Seen from outside, along the strut from a to b is up, `across` is to the right.
        obj.Quad(a + off + w * -1, b + off + w * -1, b + off + w, a + off + w, n);
    }
}

// The lander: a gold-foiled octagonal descent stage on four legs with footpads, its engine
// bell underneath, a white cabin on top with a row of lit windows across its front (+z), and a
// radar panel on a mast that the demo's animation turns. The vessel's origin is on the ground
// between its feet; y is up, z forward. DemoCockpit: its virtual cockpit seen from the pilot's
// eye (the mesh's origin) looking along +z: a dashboard with two MFD screens in bezels, the
// HUD's glass above it with only the view outside behind, and the window's frame.
bool WriteDemoLander(const std::string& meshes, const std::string& textures)
{
    Material foil = Named("Foil"), hull = Named("Hull"), metal = Named("Metal");
    Material bell = Named("Bell"), radar = Named("Radar");
    foil.texture = "lander_foil.dds";
    foil.ambient = {0.8, 0.8, 0.8};
    foil.specular = {0.6, 0.5, 0.3};
    foil.power = 18;
    hull.texture = "lander_hull.dds";
    hull.ambient = {0.9, 0.9, 0.9};
    hull.specular = {0.3, 0.3, 0.3};
    hull.power = 12;
    metal.diffuse = {0.35, 0.36, 0.38};
    metal.ambient = {0.35, 0.36, 0.38};
    metal.specular = {0.5, 0.5, 0.5};
    metal.power = 20;
    bell.diffuse = {0.18, 0.17, 0.16};
    bell.ambient = {0.2, 0.2, 0.2};
    bell.specular = {0.7, 0.6, 0.5};
    bell.power = 30;
    radar.diffuse = {0.92, 0.92, 0.9};
    radar.ambient = {0.8, 0.8, 0.8};
    ObjFile lander;
    lander.Group("Stage", "Foil");
    Frustum(lander, {0, 0, 0}, 0.9, 2.1, 1.6, 1.6, 8, true, true);
    lander.Group("Cabin", "Hull");
    BoxAround(lander, {0, 2.85, 0.2}, {1.0, 0.75, 0.9}, false);
    lander.Group("Roof", "Radar");
    Face(lander, {0, 3.6, 0.2}, 1.0, 0.9, {0, 1, 0});
    lander.Group("Legs", "Metal");
    for (int k = 0; k < 4; ++k) {
        const double sx = (k & 1) ? 1 : -1, sz = (k & 2) ? 1 : -1;
        const V3 hip = {1.05 * sx, 1.3, 1.05 * sz}, foot = {2.2 * sx, 0.1, 2.2 * sz};
        Strut(lander, hip, foot, 0.14);
        Strut(lander, {1.1 * sx, 0.95, 1.1 * sz}, foot * 0.75 + V3{0, 0.05, 0}, 0.09);
        Frustum(lander, {foot.x, 0, foot.z}, 0.0, 0.1, 0.38, 0.3, 8, true, false);
    }
    lander.Group("Bell", "Bell");
    Frustum(lander, {0, 0, 0}, 0.35, 0.9, 0.62, 0.34, 12, false, false);
    lander.Group("Mast", "Metal");
    Strut(lander, {0.55, 3.55, -0.35}, {0.55, 4.25, -0.35}, 0.08);
    lander.Group("Radar", "Radar");
    BoxAround(lander, {0.55, 4.45, -0.35}, {0.45, 0.22, 0.04});

    Material dash = Named("Dash"), bezel = Named("Bezel"), screen = Named("CockpitScreen");
    Material frame = Named("Frame");
    dash.texture = "cockpit_dash.dds";
    dash.ambient = {1, 1, 1};
    dash.emissive = {0.08, 0.08, 0.09};
    bezel.diffuse = {0.08, 0.08, 0.09};
    bezel.emissive = {0.05, 0.05, 0.06};
    frame.diffuse = {0.2, 0.21, 0.23};
    frame.ambient = {0.6, 0.6, 0.6};
    frame.emissive = {0.06, 0.06, 0.07};
    const V3 toEye = {0, 0, -1};
    ObjFile cockpit;
    // The window spans x -0.9 .. 0.9 and y 0.02 .. 0.63 at z 0.86; the side walls and the
    // dashboard reach past what a view of 40 degrees half-height takes in.
    cockpit.Group("Dash", "Dash");
    cockpit.Quad({-1.5, -0.9, 0.84}, {-1.5, 0.02, 0.84}, {1.5, 0.02, 0.84}, {1.5, -0.9, 0.84},
                 toEye);
    cockpit.Group("Hud", "CockpitScreen");
    Facing(cockpit, {0, 0.26, 0.8}, 0.16, toEye);
    cockpit.Group("Mfd0", "CockpitScreen");
    Facing(cockpit, {-0.36, -0.12, 0.8}, 0.15, toEye);
    cockpit.Group("Mfd1", "CockpitScreen");
    Facing(cockpit, {0.36, -0.12, 0.8}, 0.15, toEye);
    cockpit.Group("Bezels", "Bezel");
    Facing(cockpit, {-0.36, -0.12, 0.82}, 0.18, toEye);
    Facing(cockpit, {0.36, -0.12, 0.82}, 0.18, toEye);
    cockpit.Group("Frame", "Frame");
    cockpit.Quad({-1.5, 0.0, 0.86}, {-1.5, 1.0, 0.86}, {-0.9, 1.0, 0.86}, {-0.9, 0.0, 0.86},
                 toEye);
    cockpit.Quad({0.9, 0.0, 0.86}, {0.9, 1.0, 0.86}, {1.5, 1.0, 0.86}, {1.5, 0.0, 0.86}, toEye);
    cockpit.Quad({-0.9, 0.63, 0.86}, {-0.9, 1.0, 0.86}, {0.9, 1.0, 0.86}, {0.9, 0.63, 0.86},
                 toEye);
    if (!WriteMtl(meshes + "\\DemoLander.mtl",
                  {foil, hull, metal, bell, radar, dash, bezel, screen, frame}) ||
        !lander.Write(meshes + "\\DemoLander.obj", "DemoLander.mtl") ||
        !cockpit.Write(meshes + "\\DemoCockpit.obj", "DemoLander.mtl")) {
        return false;
    }
    const std::string t = textures + "\\";
    using dds::DdsLayout;
    // A cheap repeatable grain for the foil's crinkles.
    auto grain = [](double u, double v) {
        const uint32_t h = uint32_t(u * 131) * 73856093u ^ uint32_t(v * 131) * 19349663u;
        return double((h >> 8) % 256) / 255.0;
    };
    return WriteTexture(t + "lander_foil.dds", DdsLayout::A8R8G8B8, 128,
                        [&](double u, double v) {
                            const double k = 0.78 + 0.22 * grain(u, v);
                            const bool seam = std::fmod(u * 8, 1.0) < 0.04;
                            if (seam) return 0xFF6A5020u;
                            auto c = [&](double x) { return uint32_t(std::min(255.0, x * k)); };
                            return 0xFF000000u | c(230) << 16 | c(178) << 8 | c(70);
                        }) &&
           WriteTexture(t + "lander_foil_spec.dds", DdsLayout::A8R8G8B8, 128,
                        [&](double u, double v) {
                            const uint32_t g = uint32_t(80 + 175 * grain(u, v));
                            return 0xFF000000u | g << 16 | g << 8 | g;
                        }) &&
           WriteTexture(t + "lander_hull.dds", DdsLayout::A8R8G8B8, 128,
                        [](double u, double v) {
                            const bool seam = std::fmod(u * 4, 1.0) < 0.03 ||
                                              std::fmod(v * 3, 1.0) < 0.03;
                            const bool window = v > 0.28 && v < 0.5 &&
                                                std::fmod(u * 5, 1.0) > 0.18;
                            if (window) return 0xFF1C2430u;
                            return seam ? 0xFF8E9094u : 0xFFE6E6E2u;
                        }) &&
           WriteTexture(t + "lander_hull_ems.dds", DdsLayout::A8R8G8B8, 128,
                        [](double u, double v) {
                            const bool window = v > 0.28 && v < 0.5 &&
                                                std::fmod(u * 5, 1.0) > 0.18;
                            return window ? 0xFF90C8FFu : 0xFF000000u;
                        }) &&
           WriteTexture(t + "cockpit_dash.dds", DdsLayout::A8R8G8B8, 128,
                        [](double u, double v) {
                            // Rows of switches and small lit indicators over a dark grey.
                            // Square cells on the dashboard, three times as wide as it is high.
                            const double fu = std::fmod(u * 24, 1.0), fv = std::fmod(v * 8, 1.0);
                            const bool knob = fu > 0.35 && fu < 0.65 && fv > 0.35 && fv < 0.65;
                            const int cell = int(u * 24) + int(v * 8) * 24;
                            if (knob && v > 0.75) return cell % 7 == 0 ? 0xFF40FF60u : 0xFFB0B0B0u;
                            if (knob && v < 0.12) return cell % 5 == 0 ? 0xFFFFA030u : 0xFF909090u;
                            return 0xFF2C2E32u;
                        });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: meshgen DIR\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string meshes = root + "\\Meshes", textures = root + "\\Textures";
    std::error_code error;
    std::filesystem::create_directories(meshes, error);
    std::filesystem::create_directories(textures, error);
    if (!WriteCube(meshes) || !WriteFixture(meshes, textures) || !WriteOtherFixtures(meshes) ||
        !WriteVesselFixtures(meshes) || !WriteBaseFixtures(meshes, textures) ||
        !WriteEntries(meshes) || !WriteEdits(meshes) || !WriteDemoProbe(meshes, textures) ||
        !WriteDemoBase(meshes, textures) || !WriteDemoLander(meshes, textures)) {
        std::fprintf(stderr, "meshgen: could not write into %s\n", root.c_str());
        return 1;
    }
    return 0;
}
