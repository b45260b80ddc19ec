// TileLoadQueue.cpp: the request queue's rules and the loader's period.
#include "planet/TileLoadQueue.h"

// Keeps the requests packed at the front of a fixed array in order of arrival, so that the newest
// is at count_ - 1, where Last copies it without taking it out.
bool TileLoadQueue::Enqueue(const TileArchives* archives, TileNode* node)
{
    if (!archives || !node || count_ >= kCapacity || Contains(node)) return false;
    requests_[count_].archives = archives;
    requests_[count_].node = node;
    ++count_;
    return true;
}

bool TileLoadQueue::Contains(const TileNode* node) const
{
    for (int i = 0; i < count_; ++i)
        if (requests_[i].node == node) return true;
    return false;
}

bool TileLoadQueue::Last(TileLoadRequest& request) const
{
    if (count_ == 0) return false;
    request = requests_[count_ - 1];
    return true;
}

// The node need not be the last entry, as newer requests may arrive while its own is served. Later
// entries move down one slot to close the gap.
bool TileLoadQueue::Remove(const TileNode* node)
{
    for (int i = 0; i < count_; ++i) {
        if (requests_[i].node != node) continue;
        for (int j = i + 1; j < count_; ++j) requests_[j - 1] = requests_[j];
        --count_;
        requests_[count_] = TileLoadRequest();
        return true;
    }
    return false;
}

uint32_t TileLoaderPeriodMs(int frequencyHz)
{
    if (frequencyHz <= 0) return 1000;
    const uint32_t period = 1000u / uint32_t(frequencyHz);
    return period > 0 ? period : 1;
}
