// Block compression: BC1 to BC5 block decoding and a simple, correct encoder.
#include "platform/dds/BcCodec.h"

#include <cmath>
#include <cstring>

namespace dds {

namespace {

// ---------------------------------------------------------------------------------------------
// Bit helpers
// ---------------------------------------------------------------------------------------------

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Low byte first, whatever the machine's own byte order: 0x1234 is stored as 34 12.
void WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The 48 bits of 3-bit indices of an alpha block, texel 0 in the low bits.
uint64_t ReadU48(const uint8_t* p)
{
    // Starts at the last byte and shifts upwards, so p[0] ends in the lowest eight bits.
    uint64_t v = 0;
    for (int i = 5; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
void WriteU48(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 6; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Widens a 5-bit or 6-bit channel to 8 bits by repeating its top bits at the bottom, so that the
// full range is reached: 31 becomes 248 | 7 = 255 and 63 becomes 252 | 3 = 255. A bits value other
// than 5 is treated as 6.
uint8_t Expand(uint32_t value, int bits)
{
    return uint8_t(bits == 5 ? (value << 3 | value >> 2) : (value << 2 | value >> 4));
}

// ---------------------------------------------------------------------------------------------
// Colour block (the BC1 layout, also the colour half of BC2 and BC3)
// ---------------------------------------------------------------------------------------------

struct Rgb {
    int r, g, b;
};

// Palette of a colour block. BC2 and BC3 always use four colours; BC1 uses three colours and
// transparent black when c0 <= c1.
void ColourPalette(uint16_t c0, uint16_t c1, bool allowThreeColour, uint8_t palette[4][4])
{
    uint8_t r0, g0, b0, r1, g1, b1;
    UnpackRgb565(c0, r0, g0, b0);
    UnpackRgb565(c1, r1, g1, b1);
    const uint8_t p0[4] = {r0, g0, b0, 255}, p1[4] = {r1, g1, b1, 255};
    std::memcpy(palette[0], p0, 4);
    std::memcpy(palette[1], p1, 4);
    // The order of the packed endpoints is the mode switch of BC1, so the comparison uses the raw
    // 16-bit values and not the unpacked colours.
    if (c0 > c1 || !allowThreeColour) {
        for (int c = 0; c < 3; ++c) {
            // The two inner colours lie at one and two thirds of the way; the + 1 rounds to
            // nearest. Endpoints 255 and 0 give 170 and 85.
            palette[2][c] = uint8_t((2 * p0[c] + p1[c] + 1) / 3);
            palette[3][c] = uint8_t((p0[c] + 2 * p1[c] + 1) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int c = 0; c < 3; ++c) palette[2][c] = uint8_t((p0[c] + p1[c] + 1) / 2);
        palette[2][3] = 255;
        palette[3][0] = palette[3][1] = palette[3][2] = palette[3][3] = 0;
    }
}

void DecodeColour(const uint8_t* block, bool allowThreeColour, uint8_t* rgba)
{
    uint8_t palette[4][4];
    ColourPalette(ReadU16(block), ReadU16(block + 2), allowThreeColour, palette);
    // Sixteen 2-bit indices, with texel 0 in the lowest bits; the loop below takes one and shifts
    // the next one down.
    uint32_t indices = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 |
                       uint32_t(block[7]) << 24;
    for (int i = 0; i < kBlockTexels; ++i, indices >>= 2) std::memcpy(rgba + 4 * i, palette[indices & 3], 4);
}

// Squared RGB distance, ignoring alpha. The largest value is 3 * 255 * 255 = 195075, well within
// an int.
int Distance2(const uint8_t* a, const uint8_t* b)
{
    const int dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db;
}

// The two texels of `members` furthest apart along the principal axis of their colours
// (power iteration on the covariance). For flat or collinear colours it is the plain extremes.
void PrincipalEndpoints(const uint8_t* rgba, const bool* members, Rgb& lo, Rgb& hi)
{
    // At least one member must be set: with none, the mean would divide by zero and the extreme
    // indices would stay -1. EncodeColour returns early for a block without opaque texels to keep
    // this rule.
    double mean[3] = {0, 0, 0};
    int count = 0;
    for (int i = 0; i < kBlockTexels; ++i) {
        if (!members[i]) continue;
        for (int c = 0; c < 3; ++c) mean[c] += rgba[4 * i + c];
        ++count;
    }
    for (double& m : mean) m /= count;
    // The sums are not divided by the count, because only the direction of the axis matters and
    // scaling does not change it.
    double cov[3][3] = {};
    for (int i = 0; i < kBlockTexels; ++i) {
        if (!members[i]) continue;
        const double d[3] = {rgba[4 * i] - mean[0], rgba[4 * i + 1] - mean[1], rgba[4 * i + 2] - mean[2]};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) cov[a][b] += d[a] * d[b];
    }
    // Start from the channel that varies most: its covariance column is non-zero unless the
    // block is flat, so the iteration cannot start orthogonal to the spread.
    int widest = 0;
    for (int a = 1; a < 3; ++a)
        if (cov[a][a] > cov[widest][widest]) widest = a;
    double axis[3] = {0, 0, 0};
    axis[widest] = 1;
    // Each round multiplies the axis by the covariance and normalises it, which turns it towards
    // the direction of greatest spread. A fixed count of eight bounds the cost, so the axis may be
    // an approximation.
    for (int iteration = 0; iteration < 8; ++iteration) {
        double next[3];
        for (int a = 0; a < 3; ++a) next[a] = cov[a][0] * axis[0] + cov[a][1] * axis[1] + cov[a][2] * axis[2];
        const double length = std::sqrt(next[0] * next[0] + next[1] * next[1] + next[2] * next[2]);
        if (length < 1e-9) break;  // flat block: any axis will do
        for (int a = 0; a < 3; ++a) axis[a] = next[a] / length;
    }
    // Projects each member on the axis and keeps the lowest and the highest. Ties keep the earlier
    // texel, so in a flat block both ends are the first member.
    double minT = 0, maxT = 0;
    int minI = -1, maxI = -1;
    for (int i = 0; i < kBlockTexels; ++i) {
        if (!members[i]) continue;
        const double t = rgba[4 * i] * axis[0] + rgba[4 * i + 1] * axis[1] + rgba[4 * i + 2] * axis[2];
        if (minI < 0 || t < minT) { minT = t; minI = i; }
        if (maxI < 0 || t > maxT) { maxT = t; maxI = i; }
    }
    lo = {rgba[4 * minI], rgba[4 * minI + 1], rgba[4 * minI + 2]};
    hi = {rgba[4 * maxI], rgba[4 * maxI + 1], rgba[4 * maxI + 2]};
}

// Picks two endpoints, orders them for the mode wanted, then gives each texel the nearest palette
// entry. allowPunchThrough is true for BC1 only; BC2 and BC3 keep alpha in a separate block.
void EncodeColour(const uint8_t* rgba, bool allowPunchThrough, uint8_t* block)
{
    bool opaque[kBlockTexels];
    bool anyOpaque = false, anyTransparent = false;
    for (int i = 0; i < kBlockTexels; ++i) {
        // Without punch-through each texel counts as opaque, so the colours of fully transparent
        // texels still take part in the fit.
        opaque[i] = !allowPunchThrough || rgba[4 * i + 3] >= 128;
        anyOpaque |= opaque[i];
        anyTransparent |= !opaque[i];
    }
    if (!anyOpaque) {  // c0 = c1 = 0 is three-colour mode; index 3 is transparent black
        std::memset(block, 0, 4);
        std::memset(block + 4, 0xFF, 4);
        return;
    }
    Rgb lo, hi;
    PrincipalEndpoints(rgba, opaque, lo, hi);
    uint16_t c0 = PackRgb565(uint8_t(hi.r), uint8_t(hi.g), uint8_t(hi.b));
    uint16_t c1 = PackRgb565(uint8_t(lo.r), uint8_t(lo.g), uint8_t(lo.b));
    // Four-colour mode needs c0 > c1, three-colour mode c0 <= c1.
    if (anyTransparent ? c0 > c1 : c0 < c1) {
        // Swapping loses nothing: the palette is built afterwards from the final order, so the
        // indices follow it.
        const uint16_t t = c0;
        c0 = c1;
        c1 = t;
    }
    uint8_t palette[4][4];
    // Built from the packed endpoints, not from lo and hi, so the distances below are measured to
    // the colours the decoder will really produce.
    ColourPalette(c0, c1, allowPunchThrough, palette);
    // In three-colour mode entry 3 is transparent black, which an opaque texel must not pick even
    // if it is near black. Equal endpoints also select that mode in BC1, so a flat opaque block is
    // limited to three choices too.
    const int choices = (anyTransparent || (c0 == c1 && allowPunchThrough)) ? 3 : 4;
    uint32_t indices = 0;
    // Runs from the last texel to the first, so that after all the shifts texel 0 sits in the
    // lowest two bits, where DecodeColour reads it first.
    for (int i = kBlockTexels - 1; i >= 0; --i) {
        // A transparent texel skips the search and keeps index 3.
        uint32_t best = 3;
        if (opaque[i]) {
            int bestDistance = -1;
            for (int k = 0; k < choices; ++k) {
                const int d = Distance2(rgba + 4 * i, palette[k]);
                if (bestDistance < 0 || d < bestDistance) { bestDistance = d; best = uint32_t(k); }
            }
        }
        indices = indices << 2 | best;
    }
    WriteU16(block, c0);
    WriteU16(block + 2, c1);
    for (int i = 0; i < 4; ++i) block[4 + i] = uint8_t(indices >> (8 * i));
}

// ---------------------------------------------------------------------------------------------
// Interpolated single-channel block (the BC3 alpha half, BC4, each half of BC5)
// ---------------------------------------------------------------------------------------------

void ChannelPalette(uint8_t a0, uint8_t a1, uint8_t palette[8])
{
    // As in the colour block, the order of the endpoints selects the mode: a0 > a1 gives eight
    // graded values, otherwise there are six graded values plus exact 0 and 255.
    palette[0] = a0;
    palette[1] = a1;
    if (a0 > a1) {
        // The weights add up to 7 and the + 3 rounds to nearest. For 255 and 0, entry 2 is (6 *
        // 255 + 3) / 7 = 219 and entry 7 is 36.
        for (int i = 2; i < 8; ++i) palette[i] = uint8_t(((8 - i) * a0 + (i - 1) * a1 + 3) / 7);
    } else {
        // Here the weights add up to 5. Endpoints 0 and 100 give 20, 40, 60 and 80 for entries 2
        // to 5.
        for (int i = 2; i < 6; ++i) palette[i] = uint8_t(((6 - i) * a0 + (i - 1) * a1 + 2) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
}

// Decodes one channel block into byte `channel` of each RGBA texel.
void DecodeChannel(const uint8_t* block, uint8_t* rgba, int channel)
{
    uint8_t palette[8];
    ChannelPalette(block[0], block[1], palette);
    uint64_t indices = ReadU48(block + 2);
    // Only one byte of each texel is written, so the callers can combine this with colour or with
    // a second channel.
    for (int i = 0; i < kBlockTexels; ++i, indices >>= 3) rgba[4 * i + channel] = palette[indices & 7];
}

void EncodeChannel(const uint8_t* rgba, int channel, uint8_t* block)
{
    // Inverted start values, so the first texel sets both limits.
    uint8_t lo = 255, hi = 0;
    for (int i = 0; i < kBlockTexels; ++i) {
        const uint8_t v = rgba[4 * i + channel];
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
    // The maximum goes first, which selects the eight-value mode whenever the block is not flat.
    // With equal endpoints the other mode applies, but index 0 still returns the exact value.
    block[0] = hi;
    block[1] = lo;
    uint64_t indices = 0;
    if (hi > lo) {  // eight-value mode; a flat block keeps all indices 0
        uint8_t palette[8];
        ChannelPalette(hi, lo, palette);
        for (int i = kBlockTexels - 1; i >= 0; --i) {
            const int v = rgba[4 * i + channel];
            // 256 is above the largest possible difference of 255, so the first entry is always
            // accepted.
            int best = 0, bestDistance = 256;
            for (int k = 0; k < 8; ++k) {
                const int d = v > palette[k] ? v - palette[k] : palette[k] - v;
                if (d < bestDistance) { bestDistance = d; best = k; }
            }
            indices = indices << 3 | uint64_t(best);
        }
    }
    WriteU48(block + 2, indices);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// RGB565
// ---------------------------------------------------------------------------------------------

uint16_t PackRgb565(uint8_t r, uint8_t g, uint8_t b)
{
    // Adding 127, about half of 255, rounds to the nearest step. Red 128 gives (3968 + 127) / 255
    // = 16, which UnpackRgb565 widens to 132.
    return uint16_t(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 | (b * 31 + 127) / 255);
}

void UnpackRgb565(uint16_t c, uint8_t& r, uint8_t& g, uint8_t& b)
{
    r = Expand(c >> 11 & 0x1F, 5);
    g = Expand(c >> 5 & 0x3F, 6);
    b = Expand(c & 0x1F, 5);
}

// ---------------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------------

void DecodeBC1Block(const uint8_t* block, uint8_t* rgba) { DecodeColour(block, true, rgba); }

void DecodeBC2Block(const uint8_t* block, uint8_t* rgba)
{
    // Colour must be decoded first: DecodeColour sets all four bytes of a texel, alpha included,
    // and the loop then replaces the alpha.
    DecodeColour(block + 8, false, rgba);
    for (int i = 0; i < kBlockTexels; ++i) {
        // Two texels share a byte, the even one in the low four bits.
        const uint8_t nibble = (block[i / 2] >> (4 * (i & 1))) & 0xF;
        // Multiplying by 17 repeats the four bits, so 15 becomes 255 and 0 stays 0.
        rgba[4 * i + 3] = uint8_t(nibble * 17);
    }
}

void DecodeBC3Block(const uint8_t* block, uint8_t* rgba)
{
    // The colour half comes second in the block but is decoded first, because it would otherwise
    // overwrite the alpha with 255.
    DecodeColour(block + 8, false, rgba);
    DecodeChannel(block, rgba, 3);
}

void DecodeBC4Block(const uint8_t* block, uint8_t* rgba)
{
    // DecodeChannel writes red alone, so the other three bytes are given their fixed values here.
    for (int i = 0; i < kBlockTexels; ++i) {
        rgba[4 * i + 1] = rgba[4 * i + 2] = 0;
        rgba[4 * i + 3] = 255;
    }
    DecodeChannel(block, rgba, 0);
}

void DecodeBC5Block(const uint8_t* block, uint8_t* rgba)
{
    for (int i = 0; i < kBlockTexels; ++i) {
        rgba[4 * i + 2] = 0;
        rgba[4 * i + 3] = 255;
    }
    DecodeChannel(block, rgba, 0);
    DecodeChannel(block + 8, rgba, 1);
}

// ---------------------------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------------------------

void EncodeBC1Block(const uint8_t* rgba, uint8_t* block) { EncodeColour(rgba, true, block); }

void EncodeBC2Block(const uint8_t* rgba, uint8_t* block)
{
    // The nibbles are merged with OR below, so old bytes in the output must be cleared first.
    std::memset(block, 0, 8);
    for (int i = 0; i < kBlockTexels; ++i) {
        // Rounds to the nearest of 16 steps: alpha 128 gives (1920 + 127) / 255 = 8, which decodes
        // as 136.
        const uint8_t nibble = uint8_t((rgba[4 * i + 3] * 15 + 127) / 255);
        block[i / 2] |= uint8_t(nibble << (4 * (i & 1)));
    }
    EncodeColour(rgba, false, block + 8);
}

void EncodeBC3Block(const uint8_t* rgba, uint8_t* block)
{
    EncodeChannel(rgba, 3, block);
    EncodeColour(rgba, false, block + 8);
}

void EncodeBC4Block(const uint8_t* rgba, uint8_t* block) { EncodeChannel(rgba, 0, block); }

void EncodeBC5Block(const uint8_t* rgba, uint8_t* block)
{
    // Red and green are fitted separately, each with its own endpoints; blue and alpha of the
    // source are dropped.
    EncodeChannel(rgba, 0, block);
    EncodeChannel(rgba, 1, block + 8);
}

}  // namespace dds
