// FontRules.cpp: face mapping, the font cache's keys, pen styles.
#include "sketchpad/FontRules.h"

#include <cctype>

namespace {

std::string Lower(const std::string& s)
{
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 have where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Cut(std::string s)
{
    if (s.size() > kMaxFaceLength) s.resize(kMaxFaceLength);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Faces and keys
// ---------------------------------------------------------------------------------------------

std::string MapFontFace(const char* face, bool proportional)
{
    const std::string given = face ? face : "";
    // The '*' test comes before any name is mapped, so "*Fixed" yields the face "Fixed" and not
    // "Courier New". A lone "*" yields an empty face.
    if (!given.empty() && given[0] == '*') return Cut(given.substr(1));
    const std::string lower = Lower(given);
    if (lower == "fixed") return "Courier New";
    if (lower == "sans") return "Arial";
    if (lower == "serif") return "Times New Roman";
    // The caller's spelling is kept, so "ARIAL" stays "ARIAL"; it still shares a cache entry with
    // "Arial" because SameFontKey compares faces through SameFace.
    if (lower == "courier new" || lower == "arial" || lower == "times new roman") return given;
    return proportional ? "Arial" : "Courier New";
}

bool SameFace(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Both faces must already be mapped: "sans" and "Arial" count as different here.
bool SameFontKey(const FontKey& a, const FontKey& b)
{
    return a.height == b.height && a.style == b.style && a.proportional == b.proportional &&
           SameFace(a.face, b.face);
}

// The style bits combine freely: style 3 gives weight 700 and italic, style 4 gives weight 400
// with underline.
int FontWeight(int style) { return (style & 1) ? 700 : 400; }
bool FontItalic(int style) { return (style & 2) != 0; }
bool FontUnderline(int style) { return (style & 4) != 0; }

float FontRotation(int orientation)
{
    // An orientation of 450 gives 45 degrees, and the sign is kept.
    return orientation != 0 ? static_cast<float>(orientation) * 0.1f : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Cache keys
// ---------------------------------------------------------------------------------------------

int FontKeyList::Find(const FontKey& key) const
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if (SameFontKey(keys[i], key)) return static_cast<int>(i);
    }
    return -1;
}

// Nothing is checked for duplicates. Call Find first, since a second entry with an equal key would
// never be found: Find stops at the first match.
int FontKeyList::Add(const FontKey& key)
{
    keys.push_back(key);
    return static_cast<int>(keys.size() - 1);
}

// ---------------------------------------------------------------------------------------------
// Pens
// ---------------------------------------------------------------------------------------------

PenKind PenKindOf(int hostStyle)
{
    if (hostStyle == 0) return PenKind::Invisible;
    if (hostStyle == 2) return PenKind::Dotted;
    return PenKind::Solid;
}

int PenWidthOf(int hostWidth) { return hostWidth <= 0 ? 1 : hostWidth; }
