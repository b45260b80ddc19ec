// LiveObjects.cpp: the tags of live Direct3D objects and the shared block of their count.
#include "platform/d3dx/LiveObjects.h"

#include <windows.h>

#include <cstdio>
#include <new>

namespace {

// {5B1E6C2A-3F0D-4E7B-9A51-2C8D4F6A9E13}: the private-data slot of the tag.
constexpr GUID kLiveObjectTag = {
    0x5b1e6c2a, 0x3f0d, 0x4e7b, {0x9a, 0x51, 0x2c, 0x8d, 0x4f, 0x6a, 0x9e, 0x13}};

LiveObjectFigures* Figures()
{
    static LiveObjectFigures* figures = [] {
        static LiveObjectFigures local = {};
        char name[64];
        LiveObjectsBlockName(GetCurrentProcessId(), name);
        HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(LiveObjectFigures), name);
        if (!mapping) return &local;
        // The mapping lives as long as the process: its handle is never closed.
        void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(LiveObjectFigures));
        return view ? static_cast<LiveObjectFigures*>(view) : &local;
    }();
    return figures;
}

// Counted while any object holds it; each object holds its own.
class LiveTag final : public IUnknown {
public:
    LiveTag() { InterlockedIncrement(&Figures()->liveObjects); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (!object) return E_POINTER;
        if (id == __uuidof(IUnknown)) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = InterlockedDecrement(&references);
        if (left == 0) {
            InterlockedDecrement(&Figures()->liveObjects);
            delete this;
        }
        return left;
    }

private:
    volatile long references = 1;
};

}  // namespace

void TrackLiveObject(ID3D11DeviceChild* object)
{
    if (!object) return;
    IUnknown* held = nullptr;
    UINT size = sizeof(held);
    if (SUCCEEDED(object->GetPrivateData(kLiveObjectTag, &size, &held)) && held) {
        held->Release();  // tagged already; GetPrivateData gave a reference
        return;
    }
    LiveTag* tag = new (std::nothrow) LiveTag();
    if (!tag) return;
    object->SetPrivateDataInterface(kLiveObjectTag, tag);  // the object's own reference
    tag->Release();
}

void CountPresentedFrame() { InterlockedIncrement(&Figures()->frames); }

long PresentedFrameCount() { return Figures()->frames; }

long LiveObjectCount() { return Figures()->liveObjects; }

void LiveObjectsBlockName(uint32_t processId, char (&name)[64])
{
    std::snprintf(name, sizeof(name), "CorvaneLiveObjects-%u", static_cast<unsigned>(processId));
}
