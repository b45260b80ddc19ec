// DrawList.cpp: listing and ordering of the bodies of a frame. Pure code.
#include "scene/DrawList.h"

#include <algorithm>

bool IsDrawListed(float apparentSize, bool isStar)
{
    return isStar || apparentSize >= kMinListedApparentSize;
}

void SortDrawList(std::vector<DrawListEntry>& list, std::size_t capacity)
{
    const auto farther = [](const DrawListEntry& a, const DrawListEntry& b) {
        return a.distance > b.distance;
    };
    std::sort(list.begin(), list.end(), farther);
    if (list.size() > capacity) list.erase(list.begin(), list.end() - capacity);
}
