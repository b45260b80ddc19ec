// TileLoader.h: the process-wide tile node pool, TileLock, and the loader thread that turns
// pending high-resolution nodes into views in the background.
//
// Threads: the renderer (host thread or render thread) allocates, prunes and queues nodes
// with TileLock held; the loader thread takes TileLock twice per request, to pick it and to
// publish its views, and never during a file read or a view creation. Views are made on the
// device only, never on the immediate context.
#pragma once

#include "planet/TileLoadQueue.h"

#include <windows.h>
#include <d3d11.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// TileLock
// ---------------------------------------------------------------------------------------------

class TileLock {
public:
    TileLock() { InitializeCriticalSection(&section_); }
    ~TileLock() { DeleteCriticalSection(&section_); }
    TileLock(const TileLock&) = delete;
    TileLock& operator=(const TileLock&) = delete;

    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }
    bool TryEnter() { return TryEnterCriticalSection(&section_) != FALSE; }

private:
    CRITICAL_SECTION section_;
};

class TileLockGuard {
public:
    explicit TileLockGuard(TileLock& lock) : lock_(lock) { lock_.Enter(); }
    ~TileLockGuard() { lock_.Leave(); }
    TileLockGuard(const TileLockGuard&) = delete;
    TileLockGuard& operator=(const TileLockGuard&) = delete;

private:
    TileLock& lock_;
};

// ---------------------------------------------------------------------------------------------
// Settings and seams
// ---------------------------------------------------------------------------------------------

// Where the loader's images come from: one image of an archive as a view. The loader thread
// calls it without TileLock.
class TileImageSource {
public:
    virtual ~TileImageSource() = default;
    virtual HRESULT LoadImage(const char* path, int64_t offset,
                              ID3D11ShaderResourceView** view) = 0;
};

// LoadArchiveImage on a device.
class ArchiveImageSource : public TileImageSource {
public:
    explicit ArchiveImageSource(ID3D11Device* device) : device_(device) {}
    HRESULT LoadImage(const char* path, int64_t offset, ID3D11ShaderResourceView** view) override;

private:
    ID3D11Device* device_;
};

using TileThreadStarter = HANDLE (*)(LPTHREAD_START_ROUTINE routine, void* argument);

struct TileLoaderSettings {
    ID3D11Device* device = nullptr;  // the views are made on it (not the immediate context)
    int frequencyHz = 0;             // "Planet tile loading frequency"; 0 or below: 1 Hz
    std::function<void(const char* line)> log;  // the host's log; may be empty
    // Seams for tests: another image source (default: archive reads on `device`, borrowed) and
    // another thread start (default: CreateThread with a 2048-byte stack request).
    TileImageSource* source = nullptr;
    TileThreadStarter startThread = nullptr;
};

// The one line the loader may write: its thread could not be started.
extern const char* const kTileLoaderThreadFailed;

// ---------------------------------------------------------------------------------------------
// TileNodePool
// ---------------------------------------------------------------------------------------------

class TileNodePool {
public:
    // Clears the queue, initialises TileLock, sets the running flag and starts the loader.
    // When the thread cannot be started the line above is logged and the pool works without
    // it: nothing is queued, and pending nodes stay pending (drawn with their parent's images).
    explicit TileNodePool(const TileLoaderSettings& settings);
    // Stops the loader (a load in progress is finished and published first) and waits for
    // it, then releases every node's views and frees the nodes. Nothing may use the pool then.
    ~TileNodePool();
    TileNodePool(const TileNodePool&) = delete;
    TileNodePool& operator=(const TileNodePool&) = delete;

    TileLock& Lock() { return lock_; }

    // Renderer side, with TileLock held.
    TileNode* AllocNode();  // all fields zero, pool slot set; null when memory runs out
    void PruneChildren(TileNode* node);
    bool Enqueue(const TileArchives* archives, TileNode* node);
    const TileLoadQueue& Queue() const { return queue_; }
    size_t NodeCount() const { return nodes_.size(); }
    size_t Capacity() const { return nodes_.capacity(); }
    TileNode* NodeAt(size_t slot) const
    {
        return slot < nodes_.size() ? nodes_[slot].get() : nullptr;
    }

    bool LoaderRunning() const { return thread_ != nullptr; }
    uint32_t PeriodMs() const { return period_; }
    // Requests served since creation (read without the lock).
    uint64_t ServedCount() const { return served_.load(); }

private:
    static DWORD WINAPI LoaderMain(void* pool);
    void RunLoader();
    bool ServeOneRequest();
    void DeleteNode(TileNode* node);

    TileLock lock_;
    TileLoadQueue queue_;
    std::vector<std::unique_ptr<TileNode>> nodes_;
    std::unique_ptr<ArchiveImageSource> ownSource_;
    TileImageSource* source_ = nullptr;
    uint32_t period_ = 1000;
    std::atomic<bool> running_{false};
    std::atomic<uint64_t> served_{0};
    HANDLE stop_ = nullptr;    // set at destruction, so the loader need not sleep out a period
    HANDLE thread_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The process-wide pool
// ---------------------------------------------------------------------------------------------

// One pool per simulation: created at the global tile initialisation, destroyed at its end.
// Creating replaces (and first destroys) a pool that exists.
void CreateTileNodePool(const TileLoaderSettings& settings);
void DestroyTileNodePool();
TileNodePool* GetTileNodePool();  // null outside a simulation
