// FontRules.h: what a sketchpad font, pen or brush is made of before any GDI or Direct3D
// object exists: face mapping, the font cache's keys and its sharing rules, weights, pen
// styles. Pure code, no Windows header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Faces are cut to this many characters (a GDI face name holds 31 and its terminating zero),
// for the cache key and for the font made.
constexpr size_t kMaxFaceLength = 31;

// Above this many entries the cache notes in the log that it is full, but goes on growing.
constexpr size_t kFontCacheWarnCount = 120;

// A face beginning with '*' is used as written without the '*'; "fixed", "sans" and "serif"
// become "Courier New", "Arial" and "Times New Roman"; those three stay; any other face is
// "Arial" for a proportional font and "Courier New" otherwise. Case-insensitive; cut to
// kMaxFaceLength characters.
std::string MapFontFace(const char* face, bool proportional);

// Case-insensitive equality of two faces (ASCII letters).
bool SameFace(const std::string& a, const std::string& b);

struct FontKey {
    int height = 0;
    bool proportional = false;
    std::string face;  // mapped
    int style = 0;     // 1 bold, 2 italic, 4 underline
};

bool SameFontKey(const FontKey& a, const FontKey& b);

// Weight, italic and underline for CreateFont from a host font style.
int FontWeight(int style);
bool FontItalic(int style);
bool FontUnderline(int style);

// Rotation in degrees from an orientation in tenths of a degree.
float FontRotation(int orientation);

// The keys of the process-wide font cache, in the order the entries were made. Entries are
// never removed; their index names the shared glyph renderer and GDI font of the entry.
class FontKeyList {
public:
    // Index of the entry with this key, or -1.
    int Find(const FontKey& key) const;
    // Appends the key; returns its index.
    int Add(const FontKey& key);
    size_t Count() const { return keys.size(); }
    // True when a new entry should note that the cache is full.
    bool Full() const { return keys.size() > kFontCacheWarnCount; }
    void Clear() { keys.clear(); }

private:
    std::vector<FontKey> keys;
};

// Host pen styles: 0 invisible, 2 dotted, anything else solid.
enum class PenKind { Invisible, Solid, Dotted };
PenKind PenKindOf(int hostStyle);
// Widths of 0 or less are 1.
int PenWidthOf(int hostWidth);
