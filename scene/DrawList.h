// DrawList.h: which bodies are drawn in a frame and in what order. Pure code.
#pragma once

#include <cstddef>
#include <vector>

constexpr std::size_t kDrawListCapacity = 512;  // at most this many bodies per frame
constexpr float kMinListedApparentSize = 0.01f;

struct DrawListEntry {
    std::size_t body = 0;   // index into the scene's body registry
    double distance = 0;    // render-side camera distance (m)
};

// A body is listed when its apparent size is at least 0.01, and a star always.
bool IsDrawListed(float apparentSize, bool isStar);

// Sorts the listed bodies farthest first; when there are more than the capacity, only the
// nearest `capacity` are kept, still farthest first. Equal distances keep no particular order.
void SortDrawList(std::vector<DrawListEntry>& list, std::size_t capacity = kDrawListCapacity);
