// PlanetFiles.cpp: the planet file readers over bytes. Little-endian throughout; every
// field is read only after the bytes it occupies were checked to be there.
#include "planet/PlanetFiles.h"

#include <cstring>
#include <new>

namespace {

// ---------------------------------------------------------------------------------------------
// Bytes
// ---------------------------------------------------------------------------------------------

constexpr uint32_t kDdsMagic = 0x20534444;  // "DDS "
// Both offsets count from the start of the image, its four magic bytes included.
constexpr size_t kLinearSizeOffset = 20;
constexpr size_t kMipMapCountOffset = 28;

uint32_t ReadU32(const uint8_t* p)
{
    // Built byte by byte, so it needs no alignment and gives the same value on any host: 44 44 53
    // 20 (hex) reads as 0x20534444. Each byte is widened to unsigned first, as shifting a promoted
    // int by 24 could overflow.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Guards the LevelStart lookups: callers test a level here before they index with level or level -
// 1.
bool IsLevel(int level) { return level >= 1 && level <= kMaxBaseLevel; }

// ---------------------------------------------------------------------------------------------
// Mask file layouts
// ---------------------------------------------------------------------------------------------

constexpr char kMaskMagic[8] = {'P', 'L', 'T', 'A', '0', '1', '0', '0'};
// Entries start right behind the header, so this is also the offset of the first one.
constexpr size_t kMaskHeaderBytes = 22;      // current form
constexpr size_t kMaskCountOffset = 16;
constexpr size_t kMaskMinLevelOffset = 20;
constexpr size_t kOldMaskHeaderBytes = 2;    // older form: minimum and maximum level

// ---------------------------------------------------------------------------------------------
// Tile tree layout
// ---------------------------------------------------------------------------------------------

constexpr char kTreeMagic[4] = {'P', 'L', 'T', 'S'};
constexpr size_t kTreeRecordBytes = 32;

// What one walk over the tile tree needs: the file's bytes, the limits and the output. recordCount
// must already be cut to the records that fit in the file, because RecordAt checks an index
// against it and nothing else.
struct TreeWalk {
    const uint8_t* data;
    size_t size;
    size_t headerBytes;
    size_t recordCount;
    int maxLevel;
    bool anyOption;
    uint32_t extraFlags;  // TILE_PENDING, and TILE_NUMBERED without "PLTS"
    size_t nodeLimit;
    TileTree* tree;
};

// Decodes one 32-byte record: surface index at 0, mask index at 4, flags at 12, four child numbers
// from 16. The bytes at 8 are not read. An index out of range returns false and leaves the record
// as it was.
bool RecordAt(const TreeWalk& walk, size_t index, TileFileRecord& record)
{
    if (index >= walk.recordCount) return false;
    const uint8_t* p = walk.data + walk.headerBytes + index * kTreeRecordBytes;
    // The cast to signed turns 0xFFFFFFFF into -1, and ArchiveImageOffset answers a negative index
    // with -1.
    record.surfaceIndex = int32_t(ReadU32(p));
    record.maskIndex = int32_t(ReadU32(p + 4));
    record.flags = ReadU32(p + 12);
    for (int j = 0; j < 4; ++j) record.children[j] = ReadU32(p + 16 + 4 * j);
    return true;
}

// A child number that names no record read (0, or n and beyond) is no child.
bool IsChild(const TreeWalk& walk, uint32_t number)
{
    // Record 0 belongs to the first base tile, so 0 is free to mean "no child".
    return number != 0 && number < walk.recordCount;
}

// Attaches the nodes below one parent (a base tile when parent is -1), depth first. The depth
// is at most 14 - 8 levels, so the recursion is shallow.
void AttachChildren(TreeWalk& walk, const TileFileRecord& parentRecord, int baseTile,
                    int parent, int level)
{
    for (int j = 0; j < 4; ++j) {
        if (!IsChild(walk, parentRecord.children[j])) continue;
        TileFileRecord record;
        // The result can be ignored, since IsChild has just checked the number against the same
        // count.
        RecordAt(walk, parentRecord.children[j], record);
        const uint32_t bits = record.flags & kTileFileBits;
        bool hasChildren = false;
        for (uint32_t c : record.children) hasChildren = hasChildren || IsChild(walk, c);
        // A record with neither flags nor usable children is left out. One without flags but with
        // children stays, because its descendants need a parent node.
        if (bits == 0 && !hasChildren) continue;
        // Also ends the recursion when child numbers lead back to an earlier record, as the level
        // grows with each step.
        if (level > walk.maxLevel) continue;
        // Callers up the recursion go on with their loops after this return, but each further node
        // meets the same limit, so nothing more is added.
        if (walk.tree->nodes.size() >= walk.nodeLimit) {
            walk.tree->nodeLimitReached = true;
            return;
        }
        TileTreeNode node;
        node.baseTile = baseTile;
        node.level = level;
        node.parent = parent;
        node.quarter = j;
        node.surfaceIndex = record.surfaceIndex;
        node.maskIndex = record.maskIndex;
        // With reflections and lights both off the file's flags do not matter and each node is
        // plain land.
        node.flags = (walk.anyOption ? bits : TILE_LAND) | walk.extraFlags;
        // The node is stored before its children, so a parent's position is always lower than
        // theirs. Positions are passed down rather than pointers, because push_back may move the
        // vector's contents.
        walk.tree->nodes.push_back(node);
        AttachChildren(walk, record, baseTile, int(walk.tree->nodes.size() - 1), level + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// File names
// ---------------------------------------------------------------------------------------------

bool ComposePlanetFileName(const char* planet, const char* suffix, char* out, size_t outSize)
{
    if (!out || outSize == 0) return false;
    // On failure the caller finds an empty string, not a cut-off name. As out is cleared before
    // the inputs are read, neither of them may point into it.
    out[0] = '\0';
    if (!planet || !suffix) return false;
    // Stops at outSize characters; a string that long cannot fit anyway, so its true length is not
    // needed.
    const size_t nameLength = strnlen(planet, outSize);
    const size_t suffixLength = strnlen(suffix, outSize);
    // The equal case fails too, to keep room for the terminator: "Earth" and ".tex" make 9
    // characters and need outSize 10.
    if (nameLength + suffixLength >= outSize) return false;
    std::memcpy(out, planet, nameLength);
    std::memcpy(out + nameLength, suffix, suffixLength);
    out[nameLength + suffixLength] = '\0';
    return true;
}

// ---------------------------------------------------------------------------------------------
// Texture archives
// ---------------------------------------------------------------------------------------------

ArchiveStep NextArchiveImage(const uint8_t* data, size_t size, uint64_t offset,
                             ArchiveImageSpan& span)
{
    span = {};
    // A remainder shorter than a header counts as the end of the archive, not as an error. The
    // test on offset comes first so that size - offset cannot wrap around.
    if (!data || offset >= size || size - offset < kArchiveHeaderBytes) return ArchiveStep::End;
    const uint8_t* p = data + offset;
    if (ReadU32(p) != kDdsMagic) return ArchiveStep::NotDds;
    // An image is its header plus the linear size stored in it; the next image starts right
    // behind.
    const uint64_t imageSize = kArchiveHeaderBytes + ReadU32(p + kLinearSizeOffset);
    if (imageSize > size - offset) return ArchiveStep::Truncated;
    span.offset = offset;
    span.size = imageSize;
    return ArchiveStep::Image;
}

ArchiveStep WalkArchive(const uint8_t* data, size_t size, size_t maxCount,
                        std::vector<ArchiveImageSpan>& spans)
{
    spans.clear();
    uint64_t offset = 0;
    while (spans.size() < maxCount) {
        ArchiveImageSpan span;
        const ArchiveStep step = NextArchiveImage(data, size, offset, span);
        // Passes on why the walk stopped: End, NotDds or Truncated. The images found before that
        // point stay in spans.
        if (step != ArchiveStep::Image) return step;
        try {
            spans.push_back(span);
        } catch (const std::bad_alloc&) {
            // Running out of memory ends the walk like the end of the archive; a failed push_back
            // leaves the earlier spans intact.
            return ArchiveStep::End;
        }
        offset = span.offset + span.size;
    }
    // Reached when maxCount images were found, so Image here means that more may follow. A
    // maxCount of 0 gives this with no spans.
    return ArchiveStep::Image;
}

// ---------------------------------------------------------------------------------------------
// Single archive images
// ---------------------------------------------------------------------------------------------

int64_t ArchiveImageOffset(int32_t index, bool numbered)
{
    if (index < 0) return -1;
    // A numbered index counts strides, any other is itself the byte offset. The product is formed
    // in 64 bits, as a large index times the stride can exceed 32.
    return numbered ? int64_t(index) * int64_t(kNumberedImageStride) : int64_t(index);
}

// Judges an image from its header bytes and the file's size alone, so the pixel data need not be
// in memory. The span's offset counts from the start of the file, not from head. It stays empty
// unless the result is Ok.
ArchiveImageStatus CheckArchiveImageHeader(const uint8_t* head, size_t headBytes,
                                           int64_t offset, uint64_t fileSize,
                                           ArchiveImageSpan& span)
{
    span = {};
    if (offset < 0) return ArchiveImageStatus::NegativeOffset;
    const uint64_t start = uint64_t(offset);
    if (start >= fileSize || fileSize - start < kArchiveHeaderBytes || !head ||
        headBytes < kArchiveHeaderBytes)
        return ArchiveImageStatus::PastEnd;
    if (ReadU32(head) != kDdsMagic) return ArchiveImageStatus::NotDds;
    const uint64_t imageSize = kArchiveHeaderBytes + ReadU32(head + kLinearSizeOffset);
    if (imageSize > fileSize - start) return ArchiveImageStatus::Truncated;
    span.offset = start;
    span.size = imageSize;
    return ArchiveImageStatus::Ok;
}

ArchiveImageStatus LocateArchiveImage(const uint8_t* data, size_t size, int64_t offset,
                                      ArchiveImageSpan& span)
{
    span = {};
    if (offset < 0) return ArchiveImageStatus::NegativeOffset;
    // Must come before the subtraction and the pointer step below, which rely on the offset lying
    // inside the data.
    if (!data || uint64_t(offset) >= size) return ArchiveImageStatus::PastEnd;
    const size_t available = size - size_t(offset);
    return CheckArchiveImageHeader(data + offset, available, offset, size, span);
}

bool MakeTopLevelOnly(uint8_t* image, size_t size)
{
    if (!image || size < kArchiveHeaderBytes) return false;
    // Changes the header's mip count only. The lower levels' bytes stay in place, and so does the
    // stored linear size.
    WriteU32(image + kMipMapCountOffset, 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Detail textures
// ---------------------------------------------------------------------------------------------

bool IsDdsFileData(const uint8_t* data, size_t size)
{
    return data && size >= kArchiveHeaderBytes && ReadU32(data) == kDdsMagic;
}

// ---------------------------------------------------------------------------------------------
// Land/water mask file
// ---------------------------------------------------------------------------------------------

std::vector<uint32_t> LandOnlyTileFlags(int level)
{
    std::vector<uint32_t> flags;
    // A level out of range gives an empty vector, and so does a failed allocation below.
    if (!IsLevel(level)) return flags;
    try {
        // One flag word for each tile from level 1 up to and including this level.
        flags.assign(size_t(LevelStart[level]), TILE_LAND);
    } catch (const std::bad_alloc&) {
        flags.clear();
    }
    return flags;
}

// Reads the per-tile flags of either file form. The flags are set to plain land first, so a failed
// read still leaves a usable set for the level asked for, and tiles the file does not cover keep
// that value.
MaskFileStatus ReadMaskFile(const uint8_t* data, size_t size, int level, MaskFile& mask)
{
    mask = MaskFile();
    mask.tileFlags = LandOnlyTileFlags(level);
    if (!IsLevel(level)) return MaskFileStatus::BadLevel;
    if (!data) return MaskFileStatus::Short;

    // Where the entries start, how wide each is, and how many the header promises.
    size_t first = 0, width = 0;
    uint64_t promised = 0;
    int minLevel = 0;
    if (size >= sizeof kMaskMagic && std::memcmp(data, kMaskMagic, sizeof kMaskMagic) == 0) {
        if (size < kMaskHeaderBytes) return MaskFileStatus::Short;
        const int32_t count = int32_t(ReadU32(data + kMaskCountOffset));
        minLevel = data[kMaskMinLevelOffset];
        if (!IsLevel(minLevel)) return MaskFileStatus::BadLevel;
        // The count is signed in the file; a negative one is taken as no entries.
        promised = count > 0 ? uint64_t(count) : 0;
        first = kMaskHeaderBytes;
        width = 2;
        mask.currentForm = true;
    } else {
        if (size < kOldMaskHeaderBytes) return MaskFileStatus::Short;
        minLevel = data[0];
        const int maxLevel = data[1];
        if (!IsLevel(minLevel) || !IsLevel(maxLevel) || maxLevel < minLevel)
            return MaskFileStatus::BadLevel;
        // The older form stores no count, so it follows from the levels: all tiles from the first
        // of the minimum level to the last of the maximum level.
        promised = uint64_t(LevelStart[maxLevel] - LevelStart[minLevel - 1]);
        first = kOldMaskHeaderBytes;
        width = 1;
    }
    mask.minLevel = minLevel;

    // Only whole entries count. A current file of 122 bytes holds (122 - 22) / 2 = 50; if its
    // header promises 80, 50 are read.
    const uint64_t present = (size - first) / width;
    mask.entries = size_t(promised < present ? promised : present);
    // Entries cover tiles from the first tile of the minimum level on; the low byte of each
    // is the tile's flags.
    const size_t firstTile = size_t(LevelStart[minLevel - 1]);
    // When the file's minimum level lies above the requested one, the loop does not run and the
    // flags stay land.
    for (size_t tile = firstTile; tile < mask.tileFlags.size(); ++tile) {
        const size_t entry = tile - firstTile;
        if (entry >= mask.entries) break;
        // In the current form entry 3 sits at byte 22 + 3 x 2 = 28, and its second byte is
        // ignored.
        mask.tileFlags[tile] = data[first + entry * width] & kTileFileBits;
    }
    return MaskFileStatus::Ok;
}

int CountTilesNeedingMask(const std::vector<uint32_t>& flags)
{
    int count = 0;
    for (uint32_t f : flags) count += TileNeedsMask(f) ? 1 : 0;
    return count;
}

// ---------------------------------------------------------------------------------------------
// Base level and mask textures
// ---------------------------------------------------------------------------------------------

int LoweredBaseLevel(int level, int views)
{
    if (views <= 0 || level < 1) return 0;
    // Has to happen before the loop uses level as an index into LevelStart.
    if (level > kMaxBaseLevel) level = kMaxBaseLevel;
    while (level > 1 && views < LevelStart[level]) --level;
    // The result is the highest level, up to the one asked for, whose tiles all have a view. Level
    // 1 is the floor once there is any view, even if there are too few for it.
    return level;
}

bool SettleMaskFlags(std::vector<uint32_t>& flags, int needed, int views, bool reflections,
                     bool lights)
{
    // Too few mask textures means none are used: all tiles become land, since a partial set would
    // leave some tiles without their mask.
    if (needed > 0 && views < needed) {
        for (uint32_t& f : flags) f = TILE_LAND;
        return false;
    }
    for (uint32_t& f : flags) {
        if (!lights) f &= ~TILE_LIGHTS;
        // Land is set as water is cleared, so a tile that was all water does not end up with
        // neither.
        if (!reflections) f = (f & ~TILE_WATER) | TILE_LAND;
    }
    // Tells whether mask textures are in use. It goes by the need before the options were applied,
    // so switching off both lights and reflections does not make it false.
    return needed > 0;
}

// ---------------------------------------------------------------------------------------------
// Tile tree
// ---------------------------------------------------------------------------------------------

bool ReadTileFileRecord(const uint8_t* data, size_t size, size_t index, TileFileRecord& record)
{
    record = TileFileRecord();
    if (!data) return false;
    const bool plts = size >= sizeof kTreeMagic && std::memcmp(data, kTreeMagic, 4) == 0;
    const size_t headerBytes = plts ? 12 : 4;
    if (size < headerBytes) return false;
    const uint64_t available = (size - headerBytes) / kTreeRecordBytes;
    // Both header forms end with the record count, at byte 8 with the magic and at byte 0 without.
    const uint64_t declared = ReadU32(data + headerBytes - 4);
    TreeWalk walk = {};
    walk.data = data;
    walk.size = size;
    walk.headerBytes = headerBytes;
    // Trusts the smaller of the two counts: 100 bytes without the magic hold (100 - 4) / 32 = 3
    // records, even if 5 are declared. The other fields of the walk stay zero, as RecordAt does
    // not use them.
    walk.recordCount = size_t(declared < available ? declared : available);
    return RecordAt(walk, index, record);
}

// Builds the tree of tiles above the base levels. The first records of the file stand for the
// level 8 tiles in order and are not nodes themselves; what hangs below them is attached depth
// first.
TileTreeStatus ReadTileTree(const uint8_t* data, size_t size, int maxLevel, bool reflections,
                            bool lights, TileTree& tree)
{
    tree = TileTree();
    if (maxLevel <= kMaxBaseLevel) return TileTreeStatus::NotRead;
    if (!data) return TileTreeStatus::Short;
    tree.plts = size >= sizeof kTreeMagic && std::memcmp(data, kTreeMagic, 4) == 0;
    const size_t headerBytes = tree.plts ? 12 : 4;
    if (size < headerBytes) return TileTreeStatus::Short;
    tree.declaredCount = ReadU32(data + headerBytes - 4);
    const uint64_t available = (size - headerBytes) / kTreeRecordBytes;
    tree.recordCount = size_t(tree.declaredCount < available ? tree.declaredCount : available);

    TreeWalk walk = {};
    walk.data = data;
    walk.size = size;
    walk.headerBytes = headerBytes;
    walk.recordCount = tree.recordCount;
    walk.maxLevel = maxLevel < kMaxTileLevel ? maxLevel : kMaxTileLevel;
    walk.anyOption = reflections || lights;
    walk.extraFlags = TILE_PENDING | (tree.plts ? 0 : TILE_NUMBERED);
    // In a well-formed file each record is attached at most once, so the record count bounds the
    // nodes. Without it, records shared by several parents could multiply at each level.
    walk.nodeLimit = tree.recordCount;
    walk.tree = &tree;
    try {
        // Base records that the file does not hold have no children.
        for (size_t r = 0; r < size_t(kLevel8TileCount) && r < tree.recordCount; ++r) {
            TileFileRecord base;
            RecordAt(walk, r, base);
            // The parent is -1 because base tiles have no node; their children start one level
            // above the base.
            AttachChildren(walk, base, kLevel8FirstTile + int(r), -1, kMaxBaseLevel + 1);
            if (tree.nodeLimitReached) break;
        }
    } catch (const std::bad_alloc&) {
        // A half-built tree is dropped, while the counts and the form read from the header stay
        // filled in.
        tree.nodes.clear();
        return TileTreeStatus::OutOfMemory;
    }
    return TileTreeStatus::Ok;
}
