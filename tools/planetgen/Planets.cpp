// Planets.cpp: the demo planets: pictures painted from the procedural world, encoded on every
// core, and the archives, mask files and tile trees built around them.
#include "tools/planetgen/Planets.h"

#include "planet/PlanetFiles.h"
#include "platform/dds/DdsWriter.h"
#include "tools/planetgen/Tiles.h"
#include "tools/planetgen/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace planetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A 256 x 256 BC1 image with one level takes 128 + 64 * 64 * 8 = 32896 bytes. TreeFile turns image
// numbers into byte offsets with that stride, so a new edge here needs a new stride there.
constexpr int kTileRes = 256;

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

// Runs job(i) for i = 0 .. count-1 on every core; false when any job said no.
template <typename Job>
bool ForEach(size_t count, const Job& job)
{
    // hardware_concurrency may return 0 when the count is unknown; the outer max still gives one
    // thread. The inner min caps the pool at 8 on larger machines.
    const size_t cores = std::thread::hardware_concurrency();
    const size_t threads = std::max<size_t>(1, std::min<size_t>(8, cores));
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one thread, so a job may write to
            // slot i of a presized vector without a lock. A failed job does not stop the others:
            // the remaining indices still run and the failure shows in the result.
            for (size_t i = next++; i < count; i = next++)
                if (!job(i)) ok = false;
        });
    // The workers hold references to next, ok and job, so they must be joined before this frame
    // ends and before ok is read.
    for (std::thread& thread : pool) thread.join();
    return ok;
}

void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first whatever the host's byte order: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The pictures of levels 1 and 2 are smaller, so images in a base archive differ in size (2176,
// 8320 or 32896 bytes in BC1) and cannot be found by a fixed stride.
int BaseRes(int level) { return level == 1 ? 64 : level == 2 ? 128 : kTileRes; }

// Great-circle angle in degrees from the middle of the patch to a point given in radians.
double CentreDistance(const Patch& patch, double lat0, double lng0)
{
    double lat, lng;
    TexelLatLng(patch, 0.5, 0.5, kTileRes, lat, lng);
    const double c =
        std::sin(lat) * std::sin(lat0) + std::cos(lat) * std::cos(lat0) * std::cos(lng - lng0);
    // Rounding can push the cosine just past 1 when the points nearly coincide. Without the clamp
    // acos would return NaN, and the callers' ">=" tests would then be false whatever the real
    // distance.
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / kPi;
}

// ---------------------------------------------------------------------------------------------
// Tile tree
// ---------------------------------------------------------------------------------------------

struct TreeNode {
    Patch patch;
    int baseRecord = 0;    // 0 .. 363
    // An index into the node vector, unlike children, which holds record numbers (index + 364).
    // TreeFile uses it to link the node to its parent.
    int parent = -1;       // node index, -1 under the base record
    int quarter = 0;
    // 0 means no child: record 0 is a base record, so it can never be one. Filled in TreeFile's
    // own copy of the nodes.
    uint32_t children[4] = {0, 0, 0, 0};  // record numbers
    TileContent content;
    // Position in the tile mask archive, or -1 without a mask. MakePlanets assigns it after
    // encoding and before it calls TreeFile.
    int maskImage = -1;
    // maskFile stays empty when the content flags need no mask; MakePlanets tests for that when it
    // numbers the masks.
    std::vector<uint8_t> surfaceFile, maskFile;
};

// Radius (degrees) around the deep point within which a node of each level above 10 exists.
double DeepRadius(int level)
{
    // AddChildren asks only for levels above 10, so the default serves level 14 and deeper.
    switch (level) {
    case 11: return 2.5;
    case 12: return 1.2;
    case 13: return 0.6;
    default: return 0.3;
    }
}

// Adds the subtree below a node depth first, so a parent always has a lower index than its
// children. Nodes are named by index because push_back may move the vector's storage.
void AddChildren(std::vector<TreeNode>& nodes, int parent, double lat0, double lng0)
{
    // A copy, not a reference: the push_back calls below would leave a reference dangling.
    const Patch parentPatch = nodes[size_t(parent)].patch;
    if (parentPatch.level >= kMaxTileLevel) return;
    for (int q = 0; q < 4; ++q) {
        const Patch child = ChildPatch(parentPatch, q);
        // Skipping a child drops its whole subtree, so no node is left without its parent. Levels
        // 9 and 10 pass without a distance test.
        if (child.level > 10 && CentreDistance(child, lat0, lng0) >= DeepRadius(child.level))
            continue;
        TreeNode node;
        node.patch = child;
        node.baseRecord = nodes[size_t(parent)].baseRecord;
        node.parent = parent;
        node.quarter = q;
        nodes.push_back(std::move(node));
        AddChildren(nodes, int(nodes.size() - 1), lat0, lng0);
    }
}

// Level 9 and 10 under the level-8 tiles within 20 degrees of the deep point, deeper ones
// nearer to it.
std::vector<TreeNode> TreeNodes()
{
    const double lat0 = kDeepLatitude * kPi / 180, lng0 = kDeepLongitude * kPi / 180;
    std::vector<TreeNode> nodes;
    for (int r = 0; r < kLevel8TileCount; ++r) {
        Patch base;
        BaseTilePatch(kLevel8FirstTile + r, base);
        // The test uses the tile's centre and takes or leaves the tile whole; a chosen one gets
        // all four level-9 children.
        if (CentreDistance(base, lat0, lng0) >= 20.0) continue;
        for (int q = 0; q < 4; ++q) {
            TreeNode node;
            node.patch = ChildPatch(base, q);
            // parent keeps its -1, which tells TreeFile to link this node from base record r.
            node.baseRecord = r;
            node.quarter = q;
            nodes.push_back(std::move(node));
            AddChildren(nodes, int(nodes.size() - 1), lat0, lng0);
        }
    }
    return nodes;
}

// A tree file: every node's record follows the 364 base records in node order; indices are
// image numbers or byte offsets (all images are 32896 bytes, so offset = number x 32896).
std::vector<uint8_t> TreeFile(const std::vector<TreeNode>& nodes, bool plts)
{
    std::vector<uint32_t> baseChildren(size_t(kLevel8TileCount) * 4, 0);
    // The links are written into a copy, because the caller's nodes are const and serve both tree
    // forms.
    std::vector<TreeNode> linked = nodes;
    for (size_t i = 0; i < linked.size(); ++i) {
        // Node 0 becomes record 364, node 1 record 365. Parents are linked before anything is
        // written, since a record holds the numbers of children that come later in the file.
        const uint32_t record = uint32_t(kLevel8TileCount + i);
        if (linked[i].parent < 0)
            baseChildren[size_t(linked[i].baseRecord) * 4 + size_t(linked[i].quarter)] = record;
        else
            linked[size_t(linked[i].parent)].children[linked[i].quarter] = record;
    }
    std::vector<uint8_t> out;
    if (plts) {
        out.insert(out.end(), {'P', 'L', 'T', 'S'});
        PutU32(out, 0);
    }
    PutU32(out, uint32_t(kLevel8TileCount + linked.size()));
    for (int r = 0; r < kLevel8TileCount; ++r) {
        // Base records carry no images or flags here, just child links; their pictures lie in the
        // base archives.
        PutU32(out, uint32_t(-1));
        PutU32(out, uint32_t(-1));
        PutU32(out, 0);
        PutU32(out, 0);
        for (int q = 0; q < 4; ++q) PutU32(out, baseChildren[size_t(r) * 4 + size_t(q)]);
    }
    for (size_t i = 0; i < linked.size(); ++i) {
        const TreeNode& n = linked[i];
        // Node 2 gets surface index 65792 in the "PLTS" form and 2 in the numbered one.
        const uint32_t stride = plts ? uint32_t(kNumberedImageStride) : 1;
        // The node index doubles as the surface image number, which holds because MakePlanets
        // appends one surface per node in this same order. Masks exist for some nodes only and so
        // have their own numbering.
        PutU32(out, uint32_t(i) * stride);
        PutU32(out, n.maskImage < 0 ? uint32_t(-1) : uint32_t(n.maskImage) * stride);
        PutU32(out, 0);
        PutU32(out, n.content.Flags());
        for (int q = 0; q < 4; ++q) PutU32(out, n.children[q]);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Rings
// ---------------------------------------------------------------------------------------------

// Bands along v (0 outer edge, 1 inner edge), the same across u, so the picture is symmetric
// about u = 0.5 whichever way a sector mirrors it.
dds::Rgba8Image RingPicture(uint32_t width, uint32_t height)
{
    dds::Rgba8Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        const double v = (y + 0.5) / height;
        // The product of sines lies in -1 .. 1, so band lies in 0 .. 1 and the colours below peak
        // at 230, 200 and 160 without overflowing a byte.
        const double band = 0.5 + 0.5 * std::sin(v * 37.0) * std::sin(v * 11.0 + 1.0);
        const double gap = (v > 0.42 && v < 0.47) ? 0.0 : 1.0;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* t = image.At(x, y);
            t[0] = uint8_t(170 + 60 * band);
            t[1] = uint8_t(150 + 50 * band);
            t[2] = uint8_t(120 + 40 * band);
            // Alpha is zero in the gap and fades outwards: the last factor runs from 0.3 at the
            // outer edge to 1 at the inner one.
            t[3] = uint8_t(255 * band * gap * (0.3 + 0.7 * v));
        }
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// The giant
// ---------------------------------------------------------------------------------------------

// Cream, tan and rust bands whose edges waver with longitude, a darker belt at the equator.
dds::Rgba8Image GiantPicture(const Patch& patch, int res)
{
    dds::Rgba8Image image;
    image.width = image.height = uint32_t(res);
    image.pixels.resize(size_t(res) * res * 4);
    for (int y = 0; y < res; ++y) {
        for (int x = 0; x < res; ++x) {
            double lat, lng;
            TexelLatLng(patch, (x + 0.5) / res, (y + 0.5) / res, res, lat, lng);
            // Shifts the bands by at most 0.08 radians. The whole-number factors on lng make the
            // pattern close on itself after a full turn, so no seam shows.
            const double waver = 0.05 * std::sin(3 * lng + 5 * lat) +
                                 0.03 * std::sin(7 * lng - 2 * lat + 1.3);
            const double b = 0.5 + 0.5 * std::sin(11 * (lat + waver));
            const double c = 0.5 + 0.5 * std::sin(23 * (lat + 0.7 * waver) + 0.8);
            // 1 at the equator and about 0.37 at 0.12 radians (some 7 degrees) either side. With
            // it shade stays within 0.6 .. 1.
            const double belt = std::exp(-std::pow(lat / 0.12, 2));
            const double shade = 0.85 + 0.15 * c - 0.25 * belt;
            uint8_t* t = image.At(uint32_t(x), uint32_t(y));
            t[0] = uint8_t(std::clamp((200 + 40 * b) * shade, 0.0, 255.0));
            t[1] = uint8_t(std::clamp((160 + 45 * b - 30 * c) * shade, 0.0, 255.0));
            t[2] = uint8_t(std::clamp((110 + 50 * b - 50 * c) * shade, 0.0, 255.0));
            t[3] = 255;
        }
    }
    return image;
}

bool RingArchive(std::vector<uint8_t>& archive)
{
    // Images of 16 x 64, 32 x 128 and 64 x 256, smallest first.
    for (uint32_t w : {16u, 32u, 64u}) {
        std::vector<uint8_t> ring;
        if (!dds::MakeDdsFile(dds::DdsLayout::BC3, RingPicture(w, 4 * w), 1, false, ring))
            return false;
        Append(archive, ring);
    }
    return true;
}

}  // namespace

bool MakeGiant(const std::string& name, std::vector<OutputFile>& files)
{
    constexpr int kGiantLevel = 5;
    // LevelStart[5] is the first tile of level 6, so this covers levels 1 to 5. The vector gets
    // its full size before the threads start, and each job fills its own element.
    std::vector<std::vector<uint8_t>> images(static_cast<size_t>(LevelStart[kGiantLevel]));
    if (!ForEach(images.size(), [&](size_t i) {
            Patch patch;
            BaseTilePatch(int(i), patch);
            return dds::MakeDdsFile(dds::DdsLayout::BC1, GiantPicture(patch, BaseRes(patch.level)),
                                    1, false, images[i]);
        }))
        return false;
    std::vector<uint8_t> base, ring;
    // Joined in tile order once all jobs are done, since threads finish in no fixed order.
    for (const std::vector<uint8_t>& image : images) Append(base, image);
    if (!RingArchive(ring)) return false;
    files.push_back({name + ".tex", base});
    files.push_back({name + "_ring.tex", ring});
    return true;
}

// ---------------------------------------------------------------------------------------------
// Planets
// ---------------------------------------------------------------------------------------------

bool MakePlanets(const std::string& tree, const std::string& numbered,
                 std::vector<OutputFile>& files)
{
    const World world;

    // Base tiles: surface, mask and cloud pictures.
    std::vector<std::vector<uint8_t>> surface(kBaseTileCount), mask(kBaseTileCount),
        cloud(kBaseTileCount);
    std::vector<TileContent> content(kBaseTileCount);
    bool ok = ForEach(size_t(kBaseTileCount), [&](size_t i) {
        Patch patch;
        BaseTilePatch(int(i), patch);
        const int res = BaseRes(patch.level);
        dds::Rgba8Image image;
        // Must come first: it also fills content[i], whose flags decide whether a mask is painted.
        world.PaintSurface(patch, res, int(i), image, content[i]);
        if (!dds::MakeDdsFile(dds::DdsLayout::BC1, image, 1, false, surface[i])) return false;
        if (TileNeedsMask(content[i].Flags())) {
            // The image buffer is reused, so each picture is encoded before the next is painted
            // over it.
            world.PaintMask(patch, res, image);
            if (!dds::MakeDdsFile(dds::DdsLayout::BC1, image, 1, false, mask[i])) return false;
        }
        world.PaintCloud(patch, res, image);
        return dds::MakeDdsFile(dds::DdsLayout::BC3, image, 1, false, cloud[i]);
    });

    // Tree nodes.
    std::vector<TreeNode> nodes = TreeNodes();
    // Skipped altogether when a base tile failed.
    ok = ok && ForEach(nodes.size(), [&](size_t i) {
        TreeNode& n = nodes[i];
        dds::Rgba8Image image;
        world.PaintSurface(n.patch, kTileRes, int(i), image, n.content);
        if (!dds::MakeDdsFile(dds::DdsLayout::BC1, image, 1, false, n.surfaceFile)) return false;
        if (!TileNeedsMask(n.content.Flags())) return true;
        world.PaintMask(n.patch, kTileRes, image);
        return dds::MakeDdsFile(dds::DdsLayout::BC1, image, 1, false, n.maskFile);
    });
    if (!ok) return false;

    std::vector<uint8_t> baseArchive, maskArchive, cloudArchive, tileArchive, tileMaskArchive;
    std::vector<uint8_t> maskCurrent = {'P', 'L', 'T', 'A', '0', '1', '0', '0'};
    maskCurrent.insert(maskCurrent.end(), 8, 0);
    // The older form has no signature or count: two level bytes, then one byte per tile, 503 bytes
    // for 501 tiles. The current form takes 22 + 2 * 501 = 1024.
    std::vector<uint8_t> maskOlder = {1, 8};
    PutU32(maskCurrent, uint32_t(kBaseTileCount));
    maskCurrent.push_back(1);
    maskCurrent.push_back(8);
    for (int i = 0; i < kBaseTileCount; ++i) {
        Append(baseArchive, surface[size_t(i)]);
        // Adds nothing for a tile without a mask, so the k-th image belongs to the k-th tile whose
        // flags need one.
        Append(maskArchive, mask[size_t(i)]);
        Append(cloudArchive, cloud[size_t(i)]);
        const uint8_t flags = uint8_t(content[size_t(i)].Flags());
        maskCurrent.push_back(flags);
        maskCurrent.push_back(0);
        maskOlder.push_back(flags);
    }
    int maskImages = 0;
    for (TreeNode& n : nodes) {
        Append(tileArchive, n.surfaceFile);
        if (!n.maskFile.empty()) {
            // Numbers follow the order of appending, so they match the positions in
            // tileMaskArchive.
            n.maskImage = maskImages++;
            Append(tileMaskArchive, n.maskFile);
        }
    }
    std::vector<uint8_t> ringArchive;
    if (!RingArchive(ringArchive)) return false;

    for (const std::string& name : {tree, numbered}) {
        // Both planets share the same pictures; just the mask file and the tile tree differ in
        // form.
        const bool plts = name == tree;
        files.push_back({name + ".tex", baseArchive});
        files.push_back({name + "_cloud.tex", cloudArchive});
        files.push_back({name + "_lmask.bin", plts ? maskCurrent : maskOlder});
        files.push_back({name + "_lmask.tex", maskArchive});
        files.push_back({name + "_tile.bin", TreeFile(nodes, plts)});
        files.push_back({name + "_tile.tex", tileArchive});
        files.push_back({name + "_tile_lmask.tex", tileMaskArchive});
        files.push_back({name + "_ring.tex", ringArchive});
    }
    return true;
}

}  // namespace planetgen
