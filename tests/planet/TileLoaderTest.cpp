// The tile request queue's rules, the node pool (growth, slots, pruning) and the loader
// thread on Wine's device: most recent request first, one image pair per period at 1, 50 and
// 200 Hz, TileLock free while an image is read and its view made, shutdown during a load and
// with a full queue, and a loader thread that cannot be started.
#include "planet/TileLoader.h"

#include "DeviceTest.h"
#include "planet/PlanetFiles.h"
#include "planet/PlanetTextures.h"
#include "PlanetTestFiles.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using planettest::ComPtr;
using planettest::FixturePath;

namespace {

// ---------------------------------------------------------------------------------------------
// Queue
// ---------------------------------------------------------------------------------------------

TEST(TileLoadQueue, OnePerNodeTenAtMostLastInFirstOut)
{
    TileArchives archives;
    TileNode nodes[12];
    TileLoadQueue queue;
    EXPECT_TRUE(queue.Enqueue(&archives, &nodes[0]));
    EXPECT_FALSE(queue.Enqueue(&archives, &nodes[0]));  // twice in one frame: one request
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(queue.Enqueue(&archives, &nodes[i]));
    EXPECT_EQ(queue.Count(), 10);
    EXPECT_FALSE(queue.Enqueue(&archives, &nodes[10]));  // the eleventh
    EXPECT_FALSE(queue.Enqueue(nullptr, &nodes[11]));

    TileLoadRequest last;
    ASSERT_TRUE(queue.Last(last));
    EXPECT_EQ(last.node, &nodes[9]);
    EXPECT_EQ(queue.Count(), 10);  // still queued while served
    // Removing one from the middle keeps the others in their order.
    EXPECT_TRUE(queue.Remove(&nodes[4]));
    EXPECT_FALSE(queue.Remove(&nodes[4]));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(queue.At(i).node, &nodes[i < 4 ? i : i + 1]);
    EXPECT_TRUE(queue.Enqueue(&archives, &nodes[10]));  // asked again in a later frame
    ASSERT_TRUE(queue.Last(last));
    EXPECT_EQ(last.node, &nodes[10]);
}

TEST(TileLoadQueue, PeriodOfTheFrequency)
{
    struct Case {
        int hz;
        uint32_t ms;
    } cases[] = {{0, 1000}, {-5, 1000}, {1, 1000}, {10, 100}, {50, 20}, {200, 5}, {3000, 1}};
    for (const Case& c : cases) EXPECT_EQ(TileLoaderPeriodMs(c.hz), c.ms) << c.hz << " Hz";
}

// ---------------------------------------------------------------------------------------------
// Sources
// ---------------------------------------------------------------------------------------------

// Archive reads on the device, recorded; optionally held at the start of each read until
// released, and counting the views it made, each with a reference of its own kept so that a
// test can see whether the pool released its reference.
class RecordingSource : public TileImageSource {
public:
    explicit RecordingSource(ID3D11Device* device) : archive_(device)
    {
        entered_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        go_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        loaded_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    }
    ~RecordingSource() override
    {
        for (ID3D11ShaderResourceView* v : made_) v->Release();
        CloseHandle(entered_);
        CloseHandle(go_);
        CloseHandle(loaded_);
    }

    HRESULT LoadImage(const char* path, int64_t offset, ID3D11ShaderResourceView** view) override
    {
        if (hold.load()) {
            SetEvent(entered_);
            WaitForSingleObject(go_, 10000);
        }
        const HRESULT hr = archive_.LoadImage(path, offset, view);
        {
            std::lock_guard<std::mutex> guard(mutex_);
            reads_.push_back({path, offset});
            if (SUCCEEDED(hr)) {
                (*view)->AddRef();
                made_.push_back(*view);
            }
        }
        SetEvent(loaded_);
        return hr;
    }

    bool WaitEntered(DWORD ms) { return WaitForSingleObject(entered_, ms) == WAIT_OBJECT_0; }
    bool WaitLoaded(DWORD ms) { return WaitForSingleObject(loaded_, ms) == WAIT_OBJECT_0; }
    void Go() { SetEvent(go_); }

    std::vector<std::pair<std::string, int64_t>> Reads()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return reads_;
    }
    // Views the pool still holds a reference to (each view's count beyond this source's own).
    int ViewsStillHeld()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        int held = 0;
        for (ID3D11ShaderResourceView* v : made_) {
            v->AddRef();
            held += v->Release() > 1 ? 1 : 0;
        }
        return held;
    }
    size_t ViewsMade()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return made_.size();
    }

    std::atomic<bool> hold{false};

private:
    ArchiveImageSource archive_;
    std::mutex mutex_;
    std::vector<std::pair<std::string, int64_t>> reads_;
    std::vector<ID3D11ShaderResourceView*> made_;
    HANDLE entered_, go_, loaded_;
};

class TileLoader : public planettest::DeviceTest {
protected:
    void SetUp() override
    {
        planettest::DeviceTest::SetUp();
        source = std::make_unique<RecordingSource>(device.Get());
        archives.surface = FixturePath("Pnum_tile.tex");
        archives.mask = FixturePath("Pnum_tile_lmask.tex");
    }

    std::unique_ptr<TileNodePool> MakePool(int hz)
    {
        TileLoaderSettings settings;
        settings.device = device.Get();
        settings.frequencyHz = hz;
        settings.source = source.get();
        return std::make_unique<TileNodePool>(settings);
    }

    // A pending numbered node of the fixture archives.
    static TileNode* PendingNode(TileNodePool& pool, int32_t surface, int32_t mask, uint32_t flags)
    {
        TileLockGuard guard(pool.Lock());
        TileNode* node = pool.AllocNode();
        node->surfaceIndex = surface;
        node->maskIndex = mask;
        node->flags = flags | TILE_PENDING | TILE_NUMBERED;
        return node;
    }

    static bool Pending(TileNodePool& pool, TileNode* node)
    {
        TileLockGuard guard(pool.Lock());
        return (node->flags & TILE_PENDING) != 0;
    }

    // Waits until no request is queued, at most `ms`.
    static bool WaitDrained(TileNodePool& pool, int ms)
    {
        for (int t = 0; t < ms; t += 5) {
            {
                TileLockGuard guard(pool.Lock());
                if (pool.Queue().Count() == 0) return true;
            }
            Sleep(5);
        }
        return false;
    }

    std::unique_ptr<RecordingSource> source;
    TileArchives archives;
};

// ---------------------------------------------------------------------------------------------
// Pool
// ---------------------------------------------------------------------------------------------

TEST_F(TileLoader, PoolGrowsBySixteenAndPrunesWhatHoldsNothing)
{
    TileNodePool pool(TileLoaderSettings{});  // no device: the loader never gets a request here
    TileLockGuard guard(pool.Lock());
    std::vector<TileNode*> nodes;
    for (int i = 0; i < 17; ++i) nodes.push_back(pool.AllocNode());
    EXPECT_EQ(pool.Capacity(), 32u);
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(nodes[i]->poolSlot, i);
        EXPECT_EQ(nodes[i]->flags, 0u);
        EXPECT_EQ(nodes[i]->surface, nullptr);
    }

    // base -> a (loaded) -> b (empty); base -> c (pending); base -> d (empty) -> e (a mask view
    // only, which is released with it).
    ComPtr<ID3D11ShaderResourceView> view, maskView;
    ASSERT_HRESULT_SUCCEEDED(LoadArchiveImage(device.Get(), archives.surface->c_str(), 0, &view));
    ASSERT_HRESULT_SUCCEEDED(LoadArchiveImage(device.Get(), archives.mask->c_str(), 0, &maskView));
    TileNode base;
    TileNode *a = nodes[3], *b = nodes[16], *c = nodes[5], *d = nodes[0], *e = nodes[9];
    a->surface = view.Get();
    view->AddRef();
    e->mask = maskView.Get();
    maskView->AddRef();
    c->flags = TILE_PENDING;
    base.children[0] = a;
    a->children[1] = b;
    base.children[1] = c;
    base.children[3] = d;
    d->children[2] = e;

    pool.PruneChildren(&base);
    EXPECT_EQ(base.children[0], a);
    EXPECT_EQ(a->children[1], nullptr);
    EXPECT_EQ(base.children[1], c);
    EXPECT_EQ(base.children[3], nullptr);
    EXPECT_EQ(pool.NodeCount(), 14u);
    for (size_t slot = 0; slot < pool.NodeCount(); ++slot)
        EXPECT_EQ(pool.NodeAt(slot)->poolSlot, slot);
    maskView->AddRef();
    EXPECT_EQ(maskView->Release(), 1u);  // only ours is left
}

// ---------------------------------------------------------------------------------------------
// Loader
// ---------------------------------------------------------------------------------------------

TEST_F(TileLoader, ServesTheMostRecentRequestFirstAndFillsTheNodes)
{
    auto pool = MakePool(200);
    ASSERT_TRUE(pool->LoaderRunning());
    source->hold = true;  // the first read waits, so that all requests are queued first
    TileNode* a = PendingNode(*pool, 0, 0, TILE_LAND | TILE_WATER);  // needs a mask
    TileNode* b = PendingNode(*pool, 1, -1, TILE_LIGHTS);            // needs one, has none
    TileNode* c = PendingNode(*pool, 5, 1, TILE_LAND);               // needs none
    {
        TileLockGuard guard(pool->Lock());
        ASSERT_TRUE(pool->Enqueue(&archives, a));
        ASSERT_TRUE(pool->Enqueue(&archives, b));
    }
    ASSERT_TRUE(source->WaitEntered(2000));  // b is being served
    TileNode* d = PendingNode(*pool, 2, -1, TILE_WATER);
    {
        TileLockGuard guard(pool->Lock());
        ASSERT_TRUE(pool->Enqueue(&archives, c));
        ASSERT_TRUE(pool->Enqueue(&archives, d));
        EXPECT_FALSE(pool->Enqueue(&archives, b));  // served, but still queued
    }
    source->hold = false;
    source->Go();
    ASSERT_TRUE(WaitDrained(*pool, 3000));

    // b, then the newest (d), then c, then a; image 5 is read at 5 x 32896.
    const auto reads = source->Reads();
    const std::vector<int64_t> offsets = {1 * 32896, 2 * 32896, 5 * 32896, 0, 0};
    ASSERT_EQ(reads.size(), offsets.size());
    for (size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(reads[i].second, offsets[i]) << i;
    EXPECT_EQ(reads[4].first, *archives.mask);

    TileLockGuard guard(pool->Lock());
    for (TileNode* n : {a, b, c, d}) {
        EXPECT_EQ(n->flags & (TILE_PENDING | TILE_NUMBERED), 0u);
        EXPECT_NE(n->surface, nullptr);
    }
    EXPECT_NE(a->mask, nullptr);
    EXPECT_EQ(b->mask, nullptr);
    EXPECT_EQ(c->mask, nullptr);
    EXPECT_EQ(pool->ServedCount(), 4u);
}

TEST_F(TileLoader, NodesWithoutImagesOrArchivesEndWithoutViews)
{
    auto pool = MakePool(200);
    TileArchives missing;  // the host found neither archive
    TileNode* noSurface = PendingNode(*pool, -1, -1, TILE_LAND);
    TileNode* noArchive = PendingNode(*pool, 0, 0, TILE_LAND | TILE_WATER);
    TileNode* hostile = PendingNode(*pool, 70000, -5, TILE_LIGHTS);
    {
        TileLockGuard guard(pool->Lock());
        ASSERT_TRUE(pool->Enqueue(&archives, noSurface));
        ASSERT_TRUE(pool->Enqueue(&missing, noArchive));
        ASSERT_TRUE(pool->Enqueue(&archives, hostile));
    }
    ASSERT_TRUE(WaitDrained(*pool, 3000));
    TileLockGuard guard(pool->Lock());
    for (TileNode* n : {noSurface, noArchive, hostile}) {
        EXPECT_EQ(n->flags & TILE_PENDING, 0u);
        EXPECT_EQ(n->surface, nullptr);
        EXPECT_EQ(n->mask, nullptr);
    }
    // Not pending and without a surface: pruned when out of view.
    TileNode parent;
    parent.children[0] = noSurface;
    pool->PruneChildren(&parent);
    EXPECT_EQ(parent.children[0], nullptr);
}

TEST_F(TileLoader, TileLockIsFreeWhileAnImageIsReadAndItsViewMade)
{
    auto pool = MakePool(200);
    source->hold = true;
    TileNode* node = PendingNode(*pool, 3, -1, TILE_LAND);
    {
        TileLockGuard guard(pool->Lock());
        ASSERT_TRUE(pool->Enqueue(&archives, node));
    }
    ASSERT_TRUE(source->WaitEntered(2000));
    // The loader is at its read. Take TileLock from here and keep it while the whole read and
    // view creation run: if the loader held the lock, this would not get it.
    bool locked = false;
    for (int i = 0; i < 200 && !locked; ++i) {
        locked = pool->Lock().TryEnter();
        if (!locked) Sleep(5);
    }
    ASSERT_TRUE(locked) << "the loader holds TileLock during its read";
    source->Go();
    const bool loaded = source->WaitLoaded(5000);
    const bool stillPending = (node->flags & TILE_PENDING) != 0;  // we hold the lock
    pool->Lock().Leave();
    EXPECT_TRUE(loaded) << "the read did not finish while the renderer held TileLock";
    EXPECT_TRUE(stillPending) << "the view was published without TileLock";
    EXPECT_EQ(source->ViewsMade(), 1u);
    ASSERT_TRUE(WaitDrained(*pool, 2000));
    EXPECT_FALSE(Pending(*pool, node));
}

// Keeps the queue full for `ms` and gives the images served per second.
double AchievedRate(TileNodePool& pool, const TileArchives& archives, int ms)
{
    const uint64_t before = pool.ServedCount();
    const auto start = std::chrono::steady_clock::now();
    int32_t next = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
        {
            TileLockGuard guard(pool.Lock());
            while (pool.Queue().Count() < TileLoadQueue::kCapacity) {
                TileNode* node = pool.AllocNode();
                node->surfaceIndex = next++ % 8;
                node->maskIndex = -1;
                node->flags = TILE_LAND | TILE_PENDING | TILE_NUMBERED;
                pool.Enqueue(&archives, node);
            }
        }
        Sleep(1);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(pool.ServedCount() - before) / seconds;
}

TEST_F(TileLoader, OneImagePerPeriod)
{
    // Generous bounds: the machine is shared. The rate never exceeds the configured one by
    // more than rounding, and a loader that slept a period plus its load time would still pass
    // the lower bounds, so these catch a loader that does not pace itself, or stalls.
    struct Case {
        int hz;
        int ms;
        double low, high;
    } cases[] = {{1, 3500, 0.5, 1.3}, {50, 1500, 30, 52}, {200, 1500, 110, 208}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hz) + " Hz");
        auto pool = MakePool(c.hz);
        EXPECT_EQ(pool->PeriodMs(), 1000u / uint32_t(c.hz));
        const double rate = AchievedRate(*pool, archives, c.ms);
        EXPECT_GE(rate, c.low);
        EXPECT_LE(rate, c.high);
    }
}

TEST_F(TileLoader, ShutdownWaitsForTheLoadInProgressAndReleasesItsViews)
{
    auto pool = MakePool(200);
    source->hold = true;
    TileNode* node = PendingNode(*pool, 4, 2, TILE_LIGHTS);
    {
        TileLockGuard guard(pool->Lock());
        ASSERT_TRUE(pool->Enqueue(&archives, node));
    }
    ASSERT_TRUE(source->WaitEntered(2000));
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        pool.reset();
        destroyed = true;
    });
    Sleep(150);
    EXPECT_FALSE(destroyed.load()) << "the pool went while a load was in progress";
    source->hold = false;
    source->Go();
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    EXPECT_EQ(source->ViewsMade(), 2u);  // the surface and the mask of the load
    EXPECT_EQ(source->ViewsStillHeld(), 0);
}

TEST_F(TileLoader, ShutdownWithAFullQueueIsPrompt)
{
    auto pool = MakePool(1);  // a one-second period: the loader is asleep
    {
        TileLockGuard guard(pool->Lock());
        for (int i = 0; i < TileLoadQueue::kCapacity; ++i) {
            TileNode* node = pool->AllocNode();
            node->surfaceIndex = i % 8;
            node->flags = TILE_LAND | TILE_PENDING | TILE_NUMBERED;
            ASSERT_TRUE(pool->Enqueue(&archives, node));
        }
    }
    const auto start = std::chrono::steady_clock::now();
    pool.reset();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 500.0);
    EXPECT_EQ(source->ViewsStillHeld(), 0);
}

std::vector<std::string> g_log;
void RecordLog(const char* line) { g_log.push_back(line); }
HANDLE NoThread(LPTHREAD_START_ROUTINE, void*) { return nullptr; }

TEST_F(TileLoader, ThreadCreationFailureIsLoggedAndLoadingIsOff)
{
    g_log.clear();
    TileLoaderSettings settings;
    settings.device = device.Get();
    settings.frequencyHz = 50;
    settings.log = RecordLog;
    settings.source = source.get();
    settings.startThread = NoThread;
    {
        TileNodePool pool(settings);
        EXPECT_FALSE(pool.LoaderRunning());
        ASSERT_EQ(g_log.size(), 1u);
        EXPECT_EQ(g_log[0], kTileLoaderThreadFailed);
        TileLockGuard guard(pool.Lock());
        TileNode* node = pool.AllocNode();
        node->flags = TILE_LAND | TILE_PENDING;
        EXPECT_FALSE(pool.Enqueue(&archives, node));  // nothing would serve it
        EXPECT_TRUE(node->flags & TILE_PENDING);      // drawn with its parent's images
    }
    EXPECT_EQ(source->ViewsMade(), 0u);
}

TEST_F(TileLoader, ProcessWidePoolLivesForOneSimulation)
{
    TileLoaderSettings settings;
    settings.device = device.Get();
    settings.frequencyHz = 0;  // the slowest rate, 1 Hz
    settings.source = source.get();
    EXPECT_EQ(GetTileNodePool(), nullptr);
    CreateTileNodePool(settings);
    ASSERT_NE(GetTileNodePool(), nullptr);
    EXPECT_EQ(GetTileNodePool()->PeriodMs(), 1000u);
    EXPECT_TRUE(GetTileNodePool()->LoaderRunning());
    CreateTileNodePool(settings);  // a new simulation: a new pool and thread
    EXPECT_TRUE(GetTileNodePool()->LoaderRunning());
    DestroyTileNodePool();
    EXPECT_EQ(GetTileNodePool(), nullptr);
}

}  // namespace
