// A copy of some bytes that ends exactly where an inaccessible page begins, so a reader that
// touches one byte past the end faults at once instead of reading garbage.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <cstring>
#include <vector>

namespace ddstest {

// The constructor maps whole pages, makes the last one inaccessible and copies the bytes up
// against it; the destructor releases the mapping. If a step fails, `data_` stays null, so check
// ok() before using data().
class GuardedBuffer {
public:
    explicit GuardedBuffer(const std::vector<uint8_t>& bytes)
    {
        const size_t page = PageSize();
        // Rounds up and adds one page, so even empty input has a data page. With 4096-byte pages,
        // 5000 bytes take 2 + 1 data pages plus the guard.
        const size_t dataPages = (bytes.size() + page - 1) / page + 1;
        total_ = (dataPages + 1) * page;
        base_ = Reserve(total_);
        if (!base_) return;
        uint8_t* guard = base_ + dataPages * page;
        // `base_` stays set here, so the destructor still frees the pages.
        if (!Protect(guard, page)) return;
        // The start follows from the end, so it is generally not aligned: 5000 bytes begin at
        // offset 12288 - 5000 = 7288.
        data_ = guard - bytes.size();
        if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
        size_ = bytes.size();
    }
    ~GuardedBuffer()
    {
        if (base_) Release(base_, total_);
    }
    // A copy would release the same pages twice.
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    bool ok() const { return data_ != nullptr; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    // The system's pages: Windows here, POSIX in the native build.
#ifdef _WIN32
    static size_t PageSize()
    {
        SYSTEM_INFO info = {};
        GetSystemInfo(&info);
        return info.dwPageSize;
    }
    static uint8_t* Reserve(size_t bytes)
    {
        return static_cast<uint8_t*>(
            VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    }
    static bool Protect(uint8_t* at, size_t bytes)
    {
        DWORD old = 0;
        return VirtualProtect(at, bytes, PAGE_NOACCESS, &old) != 0;
    }
    // MEM_RELEASE requires a size of 0 and the address VirtualAlloc returned.
    static void Release(uint8_t* at, size_t) { VirtualFree(at, 0, MEM_RELEASE); }
#else
    static size_t PageSize() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
    static uint8_t* Reserve(size_t bytes)
    {
        void* at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure as MAP_FAILED, not null, so it is converted for the constructor's
        // check.
        return at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
    }
    static bool Protect(uint8_t* at, size_t bytes) { return mprotect(at, bytes, PROT_NONE) == 0; }
    static void Release(uint8_t* at, size_t bytes) { munmap(at, bytes); }
#endif

    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t total_ = 0;
};

}  // namespace ddstest
