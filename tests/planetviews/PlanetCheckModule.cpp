// PlanetCheckModule.cpp: CorvanePlanetCheck.dll, the real Corvane client with one addition: it
// logs the device's reference count before and after each render window and while one exists.
// Every buffer, texture, view, shader, layout and state made on the device holds a reference,
// so equal counts before and after a window mean that everything the window made was released.
#include "client/Corvane.h"
#include "tests/support/CheckModule.h"

#include <cstdio>
#include <new>

namespace {

void LogReferences(const char* when)
{
    if (!gDevice) return;
    gDevice->AddRef();
    const ULONG count = gDevice->Release();
    char line[96];
    std::snprintf(line, sizeof(line), "planet check: device references %s: %lu", when, count);
    vdxWriteLog(line);
}

class PlanetCheckClient : public Corvane {
public:
    using Corvane::Corvane;

    HWND clbkCreateRenderWindow() override
    {
        LogReferences("before the window");
        return Corvane::clbkCreateRenderWindow();
    }
    void clbkPostStep(double simt, double simdt, double mjd) override
    {
        Corvane::clbkPostStep(simt, simdt, mjd);
        if (++steps % 20 == 0) LogReferences("during the window");
    }
    void clbkDestroyRenderWindow(bool fastClose) override
    {
        Corvane::clbkDestroyRenderWindow(fastClose);
        LogReferences("after the window");
    }

private:
    unsigned steps = 0;
};

}  // namespace

CORVANE_CHECK_MODULE(PlanetCheckClient)
