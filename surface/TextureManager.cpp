// TextureManager.cpp: the sweep of released surfaces and GDI access.
#include "surface/TextureManager.h"

TextureManager* gTextureManager = nullptr;

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

TextureManager::TextureManager(Services& services)
    : services(services), registry(services), loader(services, registry),
      operations(services, registry)
{
}

TextureManager::~TextureManager() { operations.Release(); }

void TextureManager::SweepReleased()
{
    // Queued records may name surfaces that are about to expire: they run first.
    operations.RunQueuedOperations();
    registry.Sweep();
}

// ---------------------------------------------------------------------------------------------
// GDI access
// ---------------------------------------------------------------------------------------------

HDC TextureManager::AcquireDC(D3D11Surface* s)
{
    const bool threaded = services.TwoThreaded();
    if (s == nullptr) {
        services.NoteLayerAccess();
        if (threaded) services.EnterSceneLock();
    } else {
        if (!registry.IsHeldSurface(s)) return nullptr;
        if (threaded) services.EnterSceneLock();
        // Inside the lock: the exchange must not race with the render thread's reads of s.
        if (s->FromFile() && !operations.MakeRenderable(s)) {
            if (threaded) services.LeaveSceneLock();
            return nullptr;
        }
        if (threaded) operations.RunQueuedOperations();
    }

    HDC dc = registry.OpenDC(s);
    if (dc == nullptr) {
        services.WriteLog("GetDC() failed");
        // The host gives back no DC it did not get, so the lock is left here.
        if (threaded) services.LeaveSceneLock();
    }
    return dc;
}

void TextureManager::ReleaseSurfaceDC(D3D11Surface* s)
{
    if (registry.CloseDC(s) && services.TwoThreaded()) services.LeaveSceneLock();
}
