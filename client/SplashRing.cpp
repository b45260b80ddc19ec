// SplashRing.cpp: the loading screen's text ring.
#include "client/SplashRing.h"

SplashRing NewSplashRing()
{
    SplashRing ring;
    const float first[16] = {0.05f, 0.4f, 0.0f, 0.03125f, 0.05f, 0.9f, 0.0f, 1.0f,
                             0.6f,  0.9f, 1.0f, 1.0f,     0.6f,  0.4f, 1.0f, 0.03125f};
    for (int i = 0; i < 16; ++i) ring.quad[i] = first[i];
    return ring;
}

uint32_t SplashColour(uint32_t kind)
{
    switch (kind) {
    case 0: return 0xFFFFFF;
    case 1: return 0xCFFFCF;
    case 2: return 0xAFCFFF;
    case 3: return 0x0000FF;
    case 4: return 0xA0FFA0;
    case 5: return 0xFFA0A0;
    default: return kind;
    }
}

void AdvanceSplashLine(SplashRing& ring)
{
    ring.line += kSplashLineHeight;
    if (ring.line > kSplashTextSize) {
        ring.scrolled = true;
        ring.line -= kSplashTextSize;
    }
}

void ScrollSplashQuad(SplashRing& ring)
{
    if (!ring.scrolled) return;
    constexpr float kOneLine = float(kSplashLineHeight) / float(kSplashTextSize);  // 1/32
    for (int corner = 0; corner < 4; ++corner) ring.quad[corner * 4 + 3] += kOneLine;
    // v grows by one line per message for as long as the screen lasts; whole turns of the
    // ring are dropped so that the coordinates keep their precision (addressing wraps).
    if (ring.quad[3] >= 1.0f) {
        for (int corner = 0; corner < 4; ++corner) ring.quad[corner * 4 + 3] -= 1.0f;
    }
}

SplashBand NextSplashBand(const SplashRing& ring)
{
    return SplashBand{ring.line - kSplashLineHeight, kSplashLineHeight};
}
