// TextLayout.h: the glyph atlas layout and the text layout of the GPU text renderer. The atlas
// holds the glyphs of codes 0 to 254 of one GDI font in rows; text is one quad per character,
// laid out from the glyphs' advances. Pure code, no Windows header: the GDI measurements come
// in as plain numbers.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kGlyphCount = 255;      // codes 0 .. 254; code 255 has no glyph and is skipped
constexpr int kMaxTextLength = 250;   // longer texts are refused
constexpr int kAtlasWidth = 512;
constexpr int kAtlasFirstHeight = 128;
constexpr int kAtlasMaxHeight = 1024;

// What the layout needs of the font's text metrics (pixels).
struct GlyphMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// One code's cell in the atlas, in texels; the quad is (cx + 2) x (cell height).
struct GlyphCell {
    float quadWidth = 0;
    float quadHeight = 0;
    float advance = 0;       // cx
    float left = 0, top = 0, right = 0, bottom = 0;
    float unused = 0;
};

// The part of a cell that holds the glyph's ink: texels x0 .. x1 - 1, y0 .. y1 - 1 from the
// cell's top-left corner. Nothing (x1 <= x0) for a glyph without ink, a space among them.
struct GlyphInk {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// Where the glyph of a code is drawn: the left end of its baseline.
struct GlyphOrigin {
    int x = 0, baseline = 0;
};

// Cell height: ascent + descent + 2.
int GlyphCellHeight(const GlyphMetrics& m);

// Places codes 0 .. 254 with the widths cx (kGlyphCount entries) into an atlas of kAtlasWidth
// x atlasHeight. False when they do not fit; cells and origins are then incomplete.
bool PlaceGlyphs(const int* widths, const GlyphMetrics& m, int atlasHeight, GlyphCell* cells,
                 GlyphOrigin* origins);

// The first of the heights 128, 256, 512, 1024 that holds every glyph; 0 when none does.
int AtlasHeightFor(const int* widths, const GlyphMetrics& m);

// Finds each cell's ink in the drawn atlas: rows of kAtlasWidth B8G8R8A8 texels, pitch bytes
// apart, the first row the top one when topDown. A texel is ink when any of its colour bytes is
// nonzero. False (ink untouched) when the rows are too short for kAtlasWidth x atlasHeight or a
// cell lies outside them.
bool MeasureInk(const GlyphCell* cells, const unsigned char* rows, int pitch, int atlasHeight,
                bool topDown, GlyphInk* ink);

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

// The characters a host length stands for: 0 and -1 run to the terminating zero; a positive
// length stops early at a zero. -1 (refused) for other negative lengths and for no text.
int TextCharacterCount(const char* text, int length);

// Width of the characters: the sum of advance + spacing, minus one spacing, at least 0.
// Code 255 has no glyph and adds nothing. Characters are read as unsigned codes.
float TextWidth(const GlyphCell* cells, const char* text, int count, float spacing);

// (average character width << 16) | (height - internal leading)
uint32_t CharacterSizeWord(const GlyphMetrics& m);

struct TextVertex {
    float x = 0, y = 0, u = 0, v = 0;
};

struct TextPlacement {
    int horizontal = 0;   // 0 left, 1 centre, 2 right
    int vertical = 0;     // 0 top, 1 baseline, 2 bottom
    float spacing = 0;    // extra pixels between characters
};

struct TextRun {
    std::vector<TextVertex> vertices;  // four per quad: top-left, top-right, bottom-right, bottom-left
    int quads = 0;
    float x0 = 0;       // the snapped start
    float xEnd = 0;     // x after the last character
    float y = 0;        // the snapped top
    float cellHeight = 0;
};

// Lays out count characters at (x, y) in target pixels: alignment, then the start snapped to
// ceil - 0.5, then one quad per character with atlas coordinates 0 .. 1. With the cells' ink
// (kGlyphCount entries) a quad covers only its glyph's ink, whole texels of the cell, and a
// glyph without ink has none: the pixels left out are those whose texel is black, which text
// leaves as they are, so an unrotated run draws the same pixels with fewer and smaller quads.
TextRun LayoutText(const GlyphCell* cells, const GlyphMetrics& m, int atlasHeight,
                   const char* text, int count, float x, float y, const TextPlacement& placement,
                   const GlyphInk* ink = nullptr);

// Moves the atlas coordinates of an unrotated run by half a texel right and down. Its quads'
// edges lie on pixel centres, so without it every pixel centre on an edge samples a texel's
// corner, and a rounding error of the rasterizer's interpolation (it comes out on either side,
// from quad to quad and row to row) takes the texel before: a glyph drawn a row taller or a
// column wider than it is. With it each pixel samples the centre of its texel.
void CentreTexels(TextRun& run, int atlasHeight);

// The opaque box behind a run: (x0, y + 1) to (xEnd + 1, y + cell height - 1), as one quad.
void BackgroundQuad(const TextRun& run, TextVertex quad[4]);
