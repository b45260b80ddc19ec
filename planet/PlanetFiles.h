// PlanetFiles.h: the planet file family as bytes in, plain records out: file names, the
// texture archive walk, single archive images located by byte offset or image number, the
// DDS-file check of detail textures, the land/water mask file in both forms, the base level
// and mask rules of a tile manager, and the tile tree.
// Pure code: no windows.h, no Direct3D header. Every length and offset is checked against the
// bytes given before it is touched, offsets are 64-bit, and nothing throws (a failed
// allocation is a refusal like any other).
//
// Each reader that takes outside bytes has the form F(const uint8_t* data, size_t size, ...),
// so a fuzzer can call it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Constants of the tile system
// ---------------------------------------------------------------------------------------------

// Tile flags: the low byte of a base tile's or a node's flags word.
constexpr uint32_t TILE_LAND = 0x01;      // the tile shows land
constexpr uint32_t TILE_WATER = 0x02;     // the tile shows water
constexpr uint32_t TILE_LIGHTS = 0x04;    // the tile has night lights
constexpr uint32_t TILE_NUMBERED = 0x40;  // a node's file indices are image numbers
constexpr uint32_t TILE_PENDING = 0x80;   // a node's images are not loaded yet
// The bits a mask file or a tile tree may give; anything else in a file byte is dropped.
constexpr uint32_t kTileFileBits = TILE_LAND | TILE_WATER | TILE_LIGHTS;

// Base tiles of levels 1 to k are tiles 0 .. LevelStart[k] - 1.
constexpr int LevelStart[9] = {0, 1, 2, 3, 5, 13, 37, 137, 501};
constexpr int kMaxBaseLevel = 8;
constexpr int kBaseTileCount = 501;
constexpr int kLevel8FirstTile = 137;
constexpr int kLevel8TileCount = 364;  // also the tree's base records 0 .. 363
// The deepest level a tile tree is followed to (the patch templates end there).
constexpr int kMaxTileLevel = 14;

// An archive image: "DDS ", the 124-byte header, then its linear size of data bytes.
constexpr uint64_t kArchiveHeaderBytes = 128;
// Images of an archive addressed by number are 128 + 32768 bytes each (256 x 256 DXT1).
constexpr uint64_t kNumberedImageStride = 32896;

// Planet file names are composed in a buffer of this size, terminator included.
constexpr size_t kPlanetFileNameBuffer = 256;

// A tile needs a mask texture when it shows both land and water, or night lights.
inline bool TileNeedsMask(uint32_t flags)
{
    return (flags & (TILE_LAND | TILE_WATER)) == (TILE_LAND | TILE_WATER) ||
           (flags & TILE_LIGHTS) != 0;
}

// ---------------------------------------------------------------------------------------------
// File names
// ---------------------------------------------------------------------------------------------

// Writes planet + suffix and its terminator into out[0 .. outSize). False, with out set to
// the empty string, when it does not fit: such a file counts as absent. A name is never
// truncated, since a cut name could name another planet's file. The planet name is read up
// to outSize characters at most.
bool ComposePlanetFileName(const char* planet, const char* suffix, char* out, size_t outSize);

// ---------------------------------------------------------------------------------------------
// Texture archives
// ---------------------------------------------------------------------------------------------

struct ArchiveImageSpan {
    uint64_t offset = 0;  // of "DDS " within the archive
    uint64_t size = 0;    // 128 + the header's linear size
};

enum class ArchiveStep {
    Image,      // an image lies at the offset; the next one starts at offset + size
    End,        // fewer than 128 bytes remain
    NotDds,     // the four bytes at the offset are not "DDS "
    Truncated,  // the image's declared size runs past the end of the archive
};

// The image at `offset` of an archive held in data[0 .. size). The walk goes on while this
// gives Image; any other step ends it (the images met so far count).
ArchiveStep NextArchiveImage(const uint8_t* data, size_t size, uint64_t offset,
                             ArchiveImageSpan& span);

// Every image span from the start, at most maxCount of them, and the step that ended the walk
// (Image when maxCount was reached).
ArchiveStep WalkArchive(const uint8_t* data, size_t size, size_t maxCount,
                        std::vector<ArchiveImageSpan>& spans);

// ---------------------------------------------------------------------------------------------
// Single archive images (the tile loader's reads)
// ---------------------------------------------------------------------------------------------

// The byte offset of a tree index: the index itself, or index x 32896 when the node is
// numbered. -1 for a negative index (none, or a hostile one).
int64_t ArchiveImageOffset(int32_t index, bool numbered);

enum class ArchiveImageStatus {
    Ok,
    NegativeOffset,
    PastEnd,     // fewer than 128 bytes of the file lie at the offset
    NotDds,
    Truncated,   // 128 + linear size runs past the end of the file
};

// Checks the first bytes read at `offset` of a file of fileSize bytes (headBytes of them,
// fewer than 128 when the file ends sooner) and gives the image's span.
ArchiveImageStatus CheckArchiveImageHeader(const uint8_t* head, size_t headBytes,
                                           int64_t offset, uint64_t fileSize,
                                           ArchiveImageSpan& span);

// The same over a whole archive in memory.
ArchiveImageStatus LocateArchiveImage(const uint8_t* data, size_t size, int64_t offset,
                                      ArchiveImageSpan& span);

// An image's copy as the loader hands it on: the header's mip map count (offset 28) set to 1,
// so a view of the top level only is made. False when the copy is shorter than the header.
bool MakeTopLevelOnly(uint8_t* image, size_t size);

// ---------------------------------------------------------------------------------------------
// Detail textures
// ---------------------------------------------------------------------------------------------

// True when a whole file may be handed on as one DDS image: at least the magic and the
// 124-byte header, beginning with "DDS ".
bool IsDdsFileData(const uint8_t* data, size_t size);

// ---------------------------------------------------------------------------------------------
// Land/water mask file
// ---------------------------------------------------------------------------------------------

enum class MaskFileStatus {
    Ok,
    Short,     // shorter than its header
    BadLevel,  // a minimum level outside 1 .. 8, or (older form) a maximum outside 1 .. 8 or
               // below the minimum: the file counts as absent
};

struct MaskFile {
    bool currentForm = false;  // "PLTA0100"
    int minLevel = 0;
    size_t entries = 0;        // entries present, bounded by the bytes of the file
    // Flags of tiles 0 .. LevelStart[level] - 1: TILE_LAND below the minimum level and for
    // tiles without an entry; otherwise the entry's low byte masked to the tile bits.
    std::vector<uint32_t> tileFlags;
};

// Reads a mask file for a manager whose base level is `level` (1 .. 8; other values give
// BadLevel). On any status but Ok, `mask` is left with every tile TILE_LAND.
MaskFileStatus ReadMaskFile(const uint8_t* data, size_t size, int level, MaskFile& mask);

// Base tile flags when no mask file is read (neither option on, or the file is absent):
// TILE_LAND for every tile of levels 1 to `level`.
std::vector<uint32_t> LandOnlyTileFlags(int level);

int CountTilesNeedingMask(const std::vector<uint32_t>& flags);

// ---------------------------------------------------------------------------------------------
// Base level and mask textures
// ---------------------------------------------------------------------------------------------

// The manager's base level after its archive gave `views` images for a starting level
// `level` (1 .. 8): lowered while views < LevelStart[level]. 0 when there is no view (the
// manager has no base textures). Views from LevelStart[result] on are surplus.
int LoweredBaseLevel(int level, int views);

// The all-or-nothing rule of the mask textures. `flags` are the base tiles' flags from the
// mask file; `needed` the number of tiles needing a mask; `views` the views the mask archive
// gave (0 when it is absent). Returns true when the views are used, one per needing tile in
// base order; false when they must all be released, every tile then being TILE_LAND only.
// When the views are used (or none was needed), TILE_LIGHTS is cleared without night lights,
// and TILE_WATER cleared with TILE_LAND set without water reflections.
bool SettleMaskFlags(std::vector<uint32_t>& flags, int needed, int views, bool reflections,
                     bool lights);

// ---------------------------------------------------------------------------------------------
// Tile tree
// ---------------------------------------------------------------------------------------------

struct TileFileRecord {
    int32_t surfaceIndex = -1;
    int32_t maskIndex = -1;
    uint32_t flags = 0;
    uint32_t children[4] = {0, 0, 0, 0};
};

// One node of level 9 or deeper, parents before their children.
struct TileTreeNode {
    int baseTile = 0;      // 137 .. 500: the level-8 tile the node lies under
    int level = 0;         // 9 .. 14
    int parent = -1;       // index of the parent node in the list; -1 under the base tile
    int quarter = 0;       // 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right
    int32_t surfaceIndex = -1;  // byte offset or image number (TILE_NUMBERED); -1 none
    int32_t maskIndex = -1;
    uint32_t flags = 0;    // tile bits, TILE_PENDING, and TILE_NUMBERED without "PLTS"
};

enum class TileTreeStatus {
    Ok,
    NotRead,  // the maximum level is 8 or lower: levels above 8 are not drawn
    Short,    // no room for the header and the record count
    OutOfMemory,
};

struct TileTree {
    bool plts = false;        // byte offsets; otherwise image numbers
    uint32_t declaredCount = 0;
    size_t recordCount = 0;   // records present: the declared count bounded by the file
    bool nodeLimitReached = false;  // records shared between parents: the walk was cut
    std::vector<TileTreeNode> nodes;
};

// The record `index` of a tree file (false when the file does not hold it).
bool ReadTileFileRecord(const uint8_t* data, size_t size, size_t index, TileFileRecord& record);

// Builds the nodes of a tree for a manager whose maximum level is `maxLevel` (followed to
// level 14 at most). A child number of 0 or beyond the records present is no child; a record
// with no tile bits and no children gives no node; nodes past the maximum level are cut.
// Without either option every node is TILE_LAND only. A file that shares records between
// parents can describe more nodes than it has records: the walk stops at that many nodes.
TileTreeStatus ReadTileTree(const uint8_t* data, size_t size, int maxLevel, bool reflections,
                            bool lights, TileTree& tree);
