// ConstantBlocks.cpp: the cache of constant buffers by value.
#include "client/ConstantBlocks.h"

#include "client/D3D11Helpers.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<long> heldEverywhere{0};

}  // namespace

long ConstantBlocks::HeldEverywhere() { return heldEverywhere.load(); }

void ConstantBlocks::Clear()
{
    heldEverywhere -= long(held.size());
    held.clear();
}

ID3D11Buffer* ConstantBlocks::Get(ID3D11Device* device, const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size % 16 != 0 || size > kMostBytes) return nullptr;
    // The latest values are the likeliest: a page draws in a few colours.
    for (size_t i = held.size(); i-- > 0;) {
        const Held& h = held[i];
        if (h.size == size && std::memcmp(h.bytes, data, size) == 0) return h.buffer.Get();
    }
    if (device == nullptr) return nullptr;
    if (held.size() >= kMostBlocks) Clear();
    Held made;
    std::memcpy(made.bytes, data, size);
    made.size = size;
    if (FAILED(CreateConstantBuffer(device, UINT(size), made.buffer, data))) return nullptr;
    held.push_back(std::move(made));
    ++heldEverywhere;
    return held.back().buffer.Get();
}
