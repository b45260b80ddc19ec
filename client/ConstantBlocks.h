// ConstantBlocks.h: pixel-shader constants as buffers that never change, one per value.
//
// A dynamic buffer on this stack lives inside one 64 MB block of the driver's memory, and the
// rasterizer counts what a batch of draws reads: once a batch reads that block it is full, and
// every texture or buffer that a later draw of the batch reads for the first time ends the batch
// (the rasterizer's threads are woken and the next draws wait for a new one). A pixel shader that
// reads its constants from a dynamic buffer therefore cuts its target's batch at every new
// texture: each MFD a panel shows, each glyph atlas after a shape. A buffer of its own per value
// is read like a small texture, and a value seen before costs a search, not an upload.
//
// Host thread (or the render thread while it draws); the buffers live until Clear or until the
// cache is full, when it starts again (a draw that is queued keeps its buffer alive).
#pragma once

#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>
#include <vector>

using Microsoft::WRL::ComPtr;

class ConstantBlocks {
public:
    // At most kMostBlocks distinct values are held; a host that draws ever new values (a fade)
    // makes the cache start again rather than grow.
    static constexpr size_t kMostBlocks = 256;
    static constexpr size_t kMostBytes = 64;

    // The buffer holding exactly size bytes of data (a multiple of 16, at most kMostBytes), made
    // on its first use; none when it cannot be made or the size is not a block's.
    ID3D11Buffer* Get(ID3D11Device* device, const void* data, size_t size);
    void Clear();
    size_t Count() const { return held.size(); }
    // The buffers that all caches of the process hold: they live on the device for values,
    // not for the objects that drew with them, which a leak count of the device's objects
    // leaves out (they carry no live-object tag either).
    static long HeldEverywhere();

    ConstantBlocks() = default;
    ~ConstantBlocks() { Clear(); }
    ConstantBlocks(const ConstantBlocks&) = delete;
    ConstantBlocks& operator=(const ConstantBlocks&) = delete;

private:
    struct Held {
        uint8_t bytes[kMostBytes] = {};
        size_t size = 0;
        ComPtr<ID3D11Buffer> buffer;
    };
    std::vector<Held> held;
};
