// TileLoadQueue.h: the high-resolution tile node, the archives a request reads from, and the
// loader's request queue with its rules (ten requests, one per node, served last in, first
// out, a request kept while it is served), plus the loader's period.
// Pure code: no windows.h, no Direct3D header (views are only pointed to). The queue has no
// lock of its own: TileLock guards it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ID3D11ShaderResourceView;

// ---------------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------------

// A tile of level 9 or deeper. While TILE_PENDING is set the image fields hold the tree's
// file indices (-1 none) and the views are null; the loader then writes the views (each
// possibly null) and clears TILE_PENDING and TILE_NUMBERED. The node owns its views. Fields
// other than the pool slot are guarded by TileLock.
struct TileNode {
    ID3D11ShaderResourceView* surface = nullptr;
    ID3D11ShaderResourceView* mask = nullptr;
    int32_t surfaceIndex = 0;  // byte offset, or image number with TILE_NUMBERED
    int32_t maskIndex = 0;
    uint32_t flags = 0;
    TileNode* children[4] = {nullptr, nullptr, nullptr, nullptr};  // 0 UL, 1 UR, 2 LL, 3 LR
    uint32_t poolSlot = 0;  // the node's entry in the pool's array
};

// The two high-resolution archives of one tile manager, as full paths; each absent when the
// host did not find the file. The manager owns it; requests point to it.
struct TileArchives {
    std::optional<std::string> surface;  // "<planet>_tile.tex"
    std::optional<std::string> mask;     // "<planet>_tile_lmask.tex"
};

// ---------------------------------------------------------------------------------------------
// Queue
// ---------------------------------------------------------------------------------------------

struct TileLoadRequest {
    const TileArchives* archives = nullptr;
    TileNode* node = nullptr;
};

class TileLoadQueue {
public:
    static constexpr int kCapacity = 10;

    // False when ten requests are queued, the node is already queued, or an argument is null.
    bool Enqueue(const TileArchives* archives, TileNode* node);
    bool Contains(const TileNode* node) const;
    // The most recently queued request, left in the queue; false when the queue is empty.
    bool Last(TileLoadRequest& request) const;
    // Removes the node's request, keeping the others in their order; false when not queued.
    bool Remove(const TileNode* node);
    void Clear() { count_ = 0; }
    int Count() const { return count_; }
    const TileLoadRequest& At(int i) const { return requests_[i]; }

private:
    TileLoadRequest requests_[kCapacity];
    int count_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Loader period
// ---------------------------------------------------------------------------------------------

// Milliseconds between the starts of two loads for a configured frequency in Hz: 1000 / f in
// integer division. A frequency of 0 or below gives the slowest rate, 1 Hz; one above
// 1000 Hz gives 1 ms, so the loader never spins.
uint32_t TileLoaderPeriodMs(int frequencyHz);
