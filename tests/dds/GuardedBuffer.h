// A copy of some bytes that ends exactly where an inaccessible page begins, so a reader that
// touches one byte past the end faults at once instead of reading garbage.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ddstest {

class GuardedBuffer {
public:
    explicit GuardedBuffer(const std::vector<uint8_t>& bytes)
    {
        SYSTEM_INFO info = {};
        GetSystemInfo(&info);
        const size_t page = info.dwPageSize;
        const size_t dataPages = (bytes.size() + page - 1) / page + 1;
        total_ = (dataPages + 1) * page;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, total_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (!base_) return;
        DWORD old = 0;
        uint8_t* guard = base_ + dataPages * page;
        if (!VirtualProtect(guard, page, PAGE_NOACCESS, &old)) return;
        data_ = guard - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBuffer()
    {
        if (base_) VirtualFree(base_, 0, MEM_RELEASE);
    }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    bool ok() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t total_ = 0;
};

}  // namespace ddstest
