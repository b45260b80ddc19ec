// TypedText.cpp: the numbers read from typed text. Pure code.
#include "dialog/TypedText.h"

#include "dialog/VideoPageRules.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The scan sees at most this many characters; an edit of the configuration window gives 31.
constexpr size_t kScanMax = 63;

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parsers
// ---------------------------------------------------------------------------------------------

int32_t ParseLeadingInteger(const char* text, size_t length)
{
    if (!text) return 0;
    size_t i = 0;
    while (i < length && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a magnitude in 64 bits and held at the first value past the int range,
    // so that any number of digits gives the saturated answer.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit) magnitude = kLimit;
    }
    if (negative) return static_cast<int32_t>(-magnitude);  // kLimit negated is INT32_MIN
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::max()
                               : static_cast<int32_t>(magnitude);
}

bool ScanEditedNumber(const char* text, size_t length, uint16_t& value)
{
    if (!text) return false;
    char buffer[kScanMax + 1] = {};
    const size_t n = length < kScanMax ? length : kScanMax;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    char* end = nullptr;
    // A float, as the edit's text has always been scanned; a value beyond the float range
    // scans as infinity and counts as no number.
    const float scanned = std::strtof(buffer, &end);
    if (end == buffer || !std::isfinite(scanned)) return false;
    double number = std::trunc(static_cast<double>(scanned));
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    if (number < kLow) number = kLow;
    if (number > kHigh) number = kHigh;
    const int32_t whole = static_cast<int32_t>(number);
    value = static_cast<uint16_t>(static_cast<uint32_t>(whole) & 0xFFFFu);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Fuzzing
// ---------------------------------------------------------------------------------------------

int FuzzTypedText(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    const size_t first = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size;
    const char* second = first < size ? text + first + 1 : text + size;
    const size_t secondLength = first < size ? size - first - 1 : 0;

    const int32_t width = ParseLeadingInteger(text, first);
    const int32_t height = ParseLeadingInteger(second, secondLength);
    DetectAspect(width, height);
    for (int aspect = 0; aspect < kAspectCount; ++aspect) {
        // Each fit sets the other edit, whose change runs the other fit: typing either number
        // must come to rest after a few such rounds, or the page would recurse without end.
        for (bool widthTyped : {true, false}) {
            int32_t w = width;
            int32_t h = height;
            bool fitHeight = widthTyped;
            int rounds = 0;
            for (;; fitHeight = !fitHeight) {
                std::optional<int32_t> fitted =
                    fitHeight ? FitHeightToWidth(w, h, aspect) : FitWidthToHeight(w, h, aspect);
                if (!fitted) break;
                (fitHeight ? h : w) = *fitted;
                if (++rounds > 3) std::abort();
            }
        }
    }
    uint16_t number = 0;
    ScanEditedNumber(text, size, number);
    ScanEditedNumber(second, secondLength, number);
    return 0;
}
