// TileLoader.cpp: the node pool, pruning, and the loader thread's loop.
#include "planet/TileLoader.h"

#include "planet/PlanetFiles.h"
#include "planet/PlanetTextures.h"

#include <new>
#include <string>

// Owns the tile nodes and runs one background thread that fills them with images. The renderer
// allocates and queues a node under TileLock; once per period the thread copies the newest request
// under the lock, loads its images unlocked, then locks again to publish the views and drop the
// request. A node must therefore outlive its request, which is why pruning spares pending nodes.
// Destruction joins the thread before it releases a view.
const char* const kTileLoaderThreadFailed =
    "Tile loader thread could not be started: high-resolution planet tiles are not loaded";

namespace {

constexpr size_t kPoolGrowth = 16;  // node array entries added at a time
// This is only the initial commit: with creation flags of 0, CreateThread keeps the default
// reserve, and the stack can grow beyond this size.
constexpr SIZE_T kLoaderStack = 2048;

HANDLE StartLoaderThread(LPTHREAD_START_ROUTINE routine, void* argument)
{
    return CreateThread(nullptr, kLoaderStack, routine, argument, 0, nullptr);
}

void ReleaseView(ID3D11ShaderResourceView*& view)
{
    if (view) view->Release();
    view = nullptr;
}

double NowMs()
{
    static const double msPerTick = [] {
        LARGE_INTEGER frequency = {};
        QueryPerformanceFrequency(&frequency);
        return 1000.0 / double(frequency.QuadPart);
    }();
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * msPerTick;
}

// What the loader needs of a request, copied under TileLock so that nothing is read from
// the node or the manager while the lock is not held.
struct PickedRequest {
    TileNode* node = nullptr;
    int32_t surfaceIndex = -1;
    int32_t maskIndex = -1;
    uint32_t flags = 0;
    std::optional<std::string> surfacePath;
    std::optional<std::string> maskPath;
};

// Null stands for every way to have no image: index -1, no archive, a negative offset or a failed
// load. The caller publishes it like a view, so a failure does not hold up the queue.
ID3D11ShaderResourceView* LoadOne(TileImageSource& source, const std::optional<std::string>& path,
                                  int32_t index, bool numbered)
{
    if (index == -1 || !path) return nullptr;
    const int64_t offset = ArchiveImageOffset(index, numbered);
    if (offset < 0) return nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    if (FAILED(source.LoadImage(path->c_str(), offset, &view))) return nullptr;
    return view;
}

}  // namespace

HRESULT ArchiveImageSource::LoadImage(const char* path, int64_t offset,
                                      ID3D11ShaderResourceView** view)
{
    return LoadArchiveImage(device_, path, offset, view);
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------------------------

TileNodePool::TileNodePool(const TileLoaderSettings& settings)
{
    queue_.Clear();
    period_ = TileLoaderPeriodMs(settings.frequencyHz);
    source_ = settings.source;
    if (!source_) {
        ownSource_ = std::make_unique<ArchiveImageSource>(settings.device);
        source_ = ownSource_.get();
    }
    // Manual reset, so the event stays set once the destructor has signalled it.
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Set before the thread starts, since RunLoader returns at once when it finds the flag false.
    // The period, source and event are ready by now for the same reason.
    running_.store(true);
    const TileThreadStarter start = settings.startThread ? settings.startThread : StartLoaderThread;
    thread_ = stop_ ? start(&TileNodePool::LoaderMain, this) : nullptr;
    if (!thread_) {
        running_.store(false);
        if (settings.log) settings.log(kTileLoaderThreadFailed);
    }
}

TileNodePool::~TileNodePool()
{
    running_.store(false);
    if (stop_) SetEvent(stop_);
    if (thread_) {
        // The loader may need TileLock to publish a last load, so destroying the pool with that
        // lock held could wait forever.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    if (stop_) CloseHandle(stop_);
    queue_.Clear();
    // Pending nodes hold file indices, never views; the rest own theirs.
    for (std::unique_ptr<TileNode>& node : nodes_) {
        ReleaseView(node->surface);
        ReleaseView(node->mask);
    }
    nodes_.clear();
}

// ---------------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------------

TileNode* TileNodePool::AllocNode()
{
    try {
        // Reallocation moves only the owning pointers; the nodes stay where they are, so a
        // TileNode* held elsewhere remains valid.
        if (nodes_.size() == nodes_.capacity()) nodes_.reserve(nodes_.capacity() + kPoolGrowth);
        nodes_.push_back(std::make_unique<TileNode>());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    TileNode* node = nodes_.back().get();
    node->poolSlot = uint32_t(nodes_.size() - 1);
    return node;
}

// Fills the gap with the last entry instead of shifting the array: deleting slot 2 of 5 moves the
// entry of slot 4 there and corrects its poolSlot. That assignment frees the node, so it must not
// be touched afterwards.
void TileNodePool::DeleteNode(TileNode* node)
{
    ReleaseView(node->mask);
    ReleaseView(node->surface);
    const size_t slot = node->poolSlot;
    if (slot >= nodes_.size() || nodes_[slot].get() != node) return;  // not one of ours
    if (slot + 1 != nodes_.size()) {
        nodes_[slot] = std::move(nodes_.back());
        nodes_[slot]->poolSlot = uint32_t(slot);
    }
    nodes_.pop_back();
}

// Works from the bottom up, so a child whose own children have just gone can go in the same pass.
// A surface, a pending load or a surviving child keeps it; the node passed in is never deleted.
void TileNodePool::PruneChildren(TileNode* node)
{
    if (!node) return;
    for (TileNode*& child : node->children) {
        if (!child) continue;
        PruneChildren(child);
        const bool leaf = !child->children[0] && !child->children[1] && !child->children[2] &&
                          !child->children[3];
        if (!child->surface && !(child->flags & TILE_PENDING) && leaf) {
            DeleteNode(child);
            child = nullptr;
        }
    }
}

bool TileNodePool::Enqueue(const TileArchives* archives, TileNode* node)
{
    // Without a loader nothing would ever serve the request.
    if (!thread_) return false;
    return queue_.Enqueue(archives, node);
}

// ---------------------------------------------------------------------------------------------
// Loader thread
// ---------------------------------------------------------------------------------------------

DWORD WINAPI TileNodePool::LoaderMain(void* pool)
{
    static_cast<TileNodePool*>(pool)->RunLoader();
    return 0;
}

// One pass per period, measured from the start of one pass to the start of the next, so
// that the time a load takes does not lower the rate; a pass that starts late does not make
// the next one come sooner than at once.
void TileNodePool::RunLoader()
{
    double next = NowMs() + period_;
    while (running_.load()) {
        const double wait = next - NowMs();
        // Rounds up to whole milliseconds: 0.2 ms left waits 1, where truncation would give 0 and
        // a busy loop.
        if (wait > 0 && WaitForSingleObject(stop_, DWORD(wait + 0.999)) == WAIT_OBJECT_0) break;
        // Needed as well as the event, which is not looked at when the pass is already due.
        if (!running_.load()) break;
        next += period_;
        const double now = NowMs();
        // Drops missed passes. With a period of 100 ms, a load that runs from 100 to 350 leaves
        // next at 300 after the following pass begins; it is raised to 350, so lost time is not
        // made up in a burst.
        if (next < now) next = now;
        ServeOneRequest();
    }
}

bool TileNodePool::ServeOneRequest()
{
    PickedRequest picked;
    {
        TileLockGuard guard(lock_);
        TileLoadRequest request;
        // The request stays queued during the load, so Enqueue goes on refusing the same node and
        // the slot still counts towards the capacity.
        if (!queue_.Last(request)) return false;
        picked.node = request.node;
        picked.surfaceIndex = request.node->surfaceIndex;
        picked.maskIndex = request.node->maskIndex;
        picked.flags = request.node->flags;
        try {
            picked.surfacePath = request.archives->surface;
            picked.maskPath = request.archives->mask;
        } catch (const std::bad_alloc&) {
            // An exception must not leave the thread routine. Without paths both loads give null,
            // and the node is published without images.
            picked.surfacePath.reset();
            picked.maskPath.reset();
        }
    }

    const bool numbered = (picked.flags & TILE_NUMBERED) != 0;
    ID3D11ShaderResourceView* surface =
        LoadOne(*source_, picked.surfacePath, picked.surfaceIndex, numbered);
    ID3D11ShaderResourceView* mask =
        TileNeedsMask(picked.flags) ? LoadOne(*source_, picked.maskPath, picked.maskIndex, numbered)
                                    : nullptr;

    TileLockGuard guard(lock_);
    TileNode* node = picked.node;
    ReleaseView(node->surface);
    ReleaseView(node->mask);
    node->surface = surface;
    node->mask = mask;
    // Cleared even when both views are null; the node then counts as loaded without a surface, and
    // PruneChildren may remove it once it has no children.
    node->flags &= ~(TILE_NUMBERED | TILE_PENDING);
    queue_.Remove(node);
    served_.fetch_add(1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The process-wide pool
// ---------------------------------------------------------------------------------------------

namespace {
std::unique_ptr<TileNodePool> g_tileNodePool;
}

void CreateTileNodePool(const TileLoaderSettings& settings)
{
    // Reset first, because the assignment alone would construct the new pool, and start its
    // loader, while the old one was still running.
    g_tileNodePool.reset();
    g_tileNodePool = std::make_unique<TileNodePool>(settings);
}

void DestroyTileNodePool() { g_tileNodePool.reset(); }

// The pointer is borrowed and becomes invalid when the pool is destroyed or replaced.
TileNodePool* GetTileNodePool() { return g_tileNodePool.get(); }
