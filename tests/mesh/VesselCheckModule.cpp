// VesselCheckModule.cpp: CorvaneVesselCheck.dll, the real Corvane client with one addition:
// after every simulation step it logs the device's reference count, the vessel visuals and
// the meshes alive. Every buffer, texture, view, shader and state made on the device holds a
// reference, so equal counts before a vessel was created and after it was deleted mean that
// everything its visual made was released. The constant buffers the client holds for the values
// it drew with (ConstantBlocks) are left out of the count: they stay for the values.
#include "client/ConstantBlocks.h"
#include "client/Corvane.h"
#include "tests/support/CheckModule.h"
#include "mesh/D3D11TPLMesh.h"
#include "mesh/vVessel.h"

#include <cstdio>
#include <new>

namespace {

class VesselCheckClient : public Corvane {
public:
    using Corvane::Corvane;

    void clbkPostStep(double simt, double simdt, double mjd) override
    {
        Corvane::clbkPostStep(simt, simdt, mjd);
        if (!gDevice) return;
        gDevice->AddRef();
        const ULONG references = gDevice->Release() - ULONG(ConstantBlocks::HeldEverywhere());
        char line[160];
        std::snprintf(line, sizeof(line),
                      "vessel check: step %u: device references %lu, vessel visuals %u, "
                      "meshes %u",
                      steps++, references, vVessel::LiveCount(), D3D11TPLMesh::LiveCount());
        vdxWriteLog(line);
    }

private:
    unsigned steps = 0;
};

}  // namespace

CORVANE_CHECK_MODULE(VesselCheckClient)
