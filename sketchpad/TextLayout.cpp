// TextLayout.cpp: atlas rows and text quads.
#include "sketchpad/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------------------------
// Atlas
// ---------------------------------------------------------------------------------------------

int GlyphCellHeight(const GlyphMetrics& m) { return m.ascent + m.descent + 2; }

// Sets the glyphs in rows from left to right and stops at the first that does not fit, so after
// false the output arrays may be partly filled.
bool PlaceGlyphs(const int* widths, const GlyphMetrics& m, int atlasHeight, GlyphCell* cells,
                 GlyphOrigin* origins)
{
    if (!widths || !cells || !origins) return false;
    const int cell = GlyphCellHeight(m);
    int x = 5;
    // With ascent 12 and descent 3 the cell is 17 high and the first baseline is 22, so the cell
    // takes texel rows 9 to 25, with one spare row above the ascent and one below the descent.
    int baseline = cell + 5;
    for (int code = 0; code < kGlyphCount; ++code) {
        if (baseline + cell >= atlasHeight) return false;
        const int cx = widths[code] > 0 ? widths[code] : 0;
        // A glyph wider than a row cannot be placed at any height.
        if (x + cx + 1 > kAtlasWidth) return false;
        origins[code] = {x, baseline};
        GlyphCell& g = cells[code];
        g.quadWidth = static_cast<float>(cx + 2);
        g.quadHeight = static_cast<float>(cell);
        g.advance = static_cast<float>(cx);
        g.left = static_cast<float>(x - 1);
        g.top = static_cast<float>(baseline - m.ascent - 1);
        g.right = static_cast<float>(x + cx + 1);
        g.bottom = static_cast<float>(baseline + m.descent + 1);
        g.unused = 0;
        // Leaves two free columns between cells: a glyph 10 wide at x = 5 takes columns 4 to 15,
        // and the next one, at x = 19, starts its cell at column 18.
        x += cx + 4;
        // The row ends as soon as the widest character might not fit, whatever the next glyph's
        // width is. The step of cell + 3 leaves three free texel rows between rows of cells.
        if (x + m.maxCharWidth >= kAtlasWidth) {
            baseline += cell + 3;
            x = 5;
        }
    }
    return true;
}

int AtlasHeightFor(const int* widths, const GlyphMetrics& m)
{
    GlyphCell cells[kGlyphCount];
    GlyphOrigin origins[kGlyphCount];
    // Each trial starts the placement over, and the first height that holds all glyphs wins. A
    // glyph too wide for a row fails at every height, which gives 0.
    for (int height = kAtlasFirstHeight; height <= kAtlasMaxHeight; height *= 2) {
        if (PlaceGlyphs(widths, m, height, cells, origins)) return height;
    }
    return 0;
}

bool MeasureInk(const GlyphCell* cells, const unsigned char* rows, int pitch, int atlasHeight,
                bool topDown, GlyphInk* ink)
{
    if (!cells || !rows || !ink || atlasHeight <= 0 || pitch < kAtlasWidth * 4) return false;
    // All cells are checked before any is scanned, which keeps the reads below inside the atlas
    // and leaves ink untouched when the answer is false.
    for (int code = 0; code < kGlyphCount; ++code) {
        const GlyphCell& g = cells[code];
        if (g.left < 0 || g.top < 0 || g.right > kAtlasWidth || g.bottom > atlasHeight)
            return false;
    }
    for (int code = 0; code < kGlyphCount; ++code) {
        const GlyphCell& g = cells[code];
        const int left = static_cast<int>(g.left), top = static_cast<int>(g.top);
        const int width = static_cast<int>(g.right) - left;
        const int height = static_cast<int>(g.bottom) - top;
        // Starts inside out, so that the first lit texel sets all four sides: one at (3, 2) gives
        // 3, 2, 4, 3. The right and bottom sides are exclusive.
        GlyphInk found{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            const int row = topDown ? top + y : atlasHeight - 1 - (top + y);
            const unsigned char* texel = rows + static_cast<size_t>(row) * static_cast<size_t>(pitch) +
                                         static_cast<size_t>(left) * 4;
            for (int x = 0; x < width; ++x, texel += 4) {
                // Any colour byte above 0 counts as ink, however faint; the fourth byte is
                // ignored.
                if ((texel[0] | texel[1] | texel[2]) == 0) continue;
                found.x0 = std::min(found.x0, x);
                found.y0 = std::min(found.y0, y);
                found.x1 = std::max(found.x1, x + 1);
                found.y1 = std::max(found.y1, y + 1);
            }
        }
        ink[code] = found.Empty() ? GlyphInk{} : found;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

int TextCharacterCount(const char* text, int length)
{
    if (!text) return -1;
    // Both 0 and -1 ask for the whole text, which must then end in a zero byte.
    if (length == 0 || length == -1) return static_cast<int>(std::strlen(text));
    if (length < 0) return -1;
    // A zero byte within the length ends the text early: "abc" with length 10 counts 3. Without
    // one, nothing past length is read, so the text needs no terminator.
    const void* end = std::memchr(text, 0, static_cast<size_t>(length));
    return end ? static_cast<int>(static_cast<const char*>(end) - text) : length;
}

float TextWidth(const GlyphCell* cells, const char* text, int count, float spacing)
{
    if (!cells || !text || count <= 0) return 0;
    float width = 0;
    int measured = 0;
    for (int i = 0; i < count; ++i) {
        // Where char is signed, codes from 128 up would otherwise become negative indices.
        const unsigned char code = static_cast<unsigned char>(text[i]);
        if (code >= kGlyphCount) continue;
        width += cells[code].advance + spacing;
        ++measured;
    }
    // Spacing lies between glyphs, not after the last: advances 8 and 6 with spacing 2 add up to
    // 18, less 2 is 16. Negative spacing can take the sum below 0, which the return clamps.
    if (measured > 0) width -= spacing;
    return width > 0 ? width : 0;
}

uint32_t CharacterSizeWord(const GlyphMetrics& m)
{
    const uint32_t width = static_cast<uint32_t>(m.aveCharWidth) << 16;
    // Width goes in the high half and height in the low: 7 wide, height 16 less leading 3 gives
    // 0x0007000D. The mask keeps a negative height from spilling into the width.
    const uint32_t height = static_cast<uint32_t>(m.height - m.internalLeading) & 0xFFFFu;
    return width | height;
}

TextRun LayoutText(const GlyphCell* cells, const GlyphMetrics& m, int atlasHeight,
                   const char* text, int count, float x, float y, const TextPlacement& placement,
                   const GlyphInk* ink)
{
    TextRun run;
    run.cellHeight = static_cast<float>(GlyphCellHeight(m));
    if (!cells || !text || count <= 0 || atlasHeight <= 0) return run;

    const float width = TextWidth(cells, text, count, placement.spacing);
    if (placement.horizontal == 1) x -= width * 0.5f;
    if (placement.horizontal == 2) x -= width;
    // y becomes the top of the text: for 1 it was given as the baseline, so 100 with ascent 12
    // becomes 88; for 2 it was the bottom.
    if (placement.vertical == 1) y -= static_cast<float>(m.ascent);
    if (placement.vertical == 2) y -= static_cast<float>(m.height);
    // Puts the start on a half pixel: 100 becomes 99.5 and 100.3 becomes 100.5. This must follow
    // the alignment, whose half width may bring in a fraction.
    x = std::ceil(x) - 0.5f;
    y = std::ceil(y) - 0.5f;
    run.x0 = x;
    run.y = y;

    const float invWidth = 1.0f / static_cast<float>(kAtlasWidth);
    const float invHeight = 1.0f / static_cast<float>(atlasHeight);
    run.vertices.reserve(static_cast<size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        const unsigned char code = static_cast<unsigned char>(text[i]);
        if (code >= kGlyphCount) continue;
        const GlyphCell& g = cells[code];
        const float advance = g.advance + placement.spacing;
        // The quad's corners within the cell, and the texels they take.
        float left = 0, top = 0, right = g.quadWidth, bottom = g.quadHeight;
        float uLeft = g.left, uRight = g.right, vTop = g.top, vBottom = g.bottom;
        if (ink) {
            // Trimming moves corners and texels by the same amounts, so the glyph keeps its scale
            // and place: ink from 2 to 7 in a cell at texel 40 draws x + 2 to x + 7 from texels 42
            // to 47.
            const GlyphInk& part = ink[code];
            if (part.Empty()) {  // a blank: no quad
                // Blanks still move the pen, so run.quads can be smaller than count.
                x += advance;
                continue;
            }
            left = static_cast<float>(part.x0);
            top = static_cast<float>(part.y0);
            right = static_cast<float>(part.x1);
            bottom = static_cast<float>(part.y1);
            uLeft = g.left + left;
            uRight = g.left + right;
            vTop = g.top + top;
            vBottom = g.top + bottom;
        }
        const float x0 = x + left, x1 = x + right;
        const float y0 = y + top, y1 = y + bottom;
        const float u0 = uLeft * invWidth, u1 = uRight * invWidth;
        const float v0 = vTop * invHeight, v1 = vBottom * invHeight;
        run.vertices.push_back({x0, y0, u0, v0});
        run.vertices.push_back({x1, y0, u1, v0});
        run.vertices.push_back({x1, y1, u1, v1});
        run.vertices.push_back({x0, y1, u0, v1});
        ++run.quads;
        x += advance;
    }
    // Includes the spacing after the last glyph, which TextWidth leaves out: advances 8 and 6 with
    // spacing 2 end at x0 + 18.
    run.xEnd = x;
    return run;
}

// Adds to the coordinates in place, so it must run once per run; a second call would shift the
// text by a whole texel in all.
void CentreTexels(TextRun& run, int atlasHeight)
{
    if (atlasHeight <= 0) return;
    const float halfWidth = 0.5f / static_cast<float>(kAtlasWidth);
    const float halfHeight = 0.5f / static_cast<float>(atlasHeight);
    for (TextVertex& v : run.vertices) {
        v.u += halfWidth;
        v.v += halfHeight;
    }
}

void BackgroundQuad(const TextRun& run, TextVertex quad[4])
{
    // The box leaves out the cell's spare rows: with y 99.5 and a cell 17 high it spans 100.5 to
    // 115.5, which is ascent plus descent.
    const float x0 = run.x0, x1 = run.xEnd + 1;
    const float y0 = run.y + 1, y1 = run.y + run.cellHeight - 1;
    quad[0] = {x0, y0, 0, 0};
    quad[1] = {x1, y0, 0, 0};
    quad[2] = {x1, y1, 0, 0};
    quad[3] = {x0, y1, 0, 0};
}
