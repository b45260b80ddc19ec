// ConstantBlocks.cpp: the cache of constant buffers by value.
#include "client/ConstantBlocks.h"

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
    // Made without the live-object tag: how many there are follows the values drawn (at most
    // kMostBlocks a cache, a value that changes every frame making its cache start again every
    // few hundred frames), which a count that watches for leaks would read as growth.
    D3D11_BUFFER_DESC desc = {};
    desc.ByteWidth = UINT(size);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
    D3D11_SUBRESOURCE_DATA init = {};
    init.pSysMem = made.bytes;
    if (FAILED(device->CreateBuffer(&desc, &init, &made.buffer))) return nullptr;
    held.push_back(std::move(made));
    ++heldEverywhere;
    return held.back().buffer.Get();
}
