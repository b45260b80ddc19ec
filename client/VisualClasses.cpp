// VisualClasses.cpp: the visuals of host bodies and the effects of the visual classes.
#include "client/VisualClasses.h"

#include "celestial/vStar.h"
#include "client/Services.h"
#include "mesh/MeshEffects.h"
#include "mesh/vMeshPlanet.h"
#include "scene/BillBoardEffect.h"
#include "scene/vPlainBody.h"
#include "sdk/VandrelAPI.h"
#include "sketchpad/D3D11Pad.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/PadEffect.h"
#include "sketchpad/TextEffect.h"

VisualClasses::VisualClasses(Services& services) : services(services) {}

VisualClasses::~VisualClasses() = default;

// ---------------------------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------------------------

HRESULT VisualClasses::CreateEffects(TextureManager& textures)
{
    ReleaseEffects(textures);
    this->textures = &textures;

    padEffect = std::make_unique<PadEffect>();
    const HRESULT pad = CreatePadEffect(services, *padEffect);
    D3D11Pad::GlobalInit(padEffect.get());
    textEffect = std::make_unique<TextEffect>();
    const HRESULT text = CreateTextEffect(services, *textEffect);
    D3D11Text::GlobalInit(textEffect.get());
    if (FAILED(pad) || FAILED(text)) {
        services.WriteLog("Corvane: the sketchpad effects could not be made, pads do not draw");
    }

    meshEffects = std::make_unique<MeshEffects>();
    const auto* ambient = static_cast<const uint32_t*>(services.ConfigParam(CFGPRM_AMBIENTLEVEL));
    const HRESULT meshes =
        CreateMeshEffects(services, textures, ambient ? *ambient : 0, *meshEffects);
    gMeshEffects = meshEffects.get();
    if (FAILED(meshes)) services.WriteLog("Corvane: a mesh effect could not be made");

    billBoard = std::make_unique<BillBoardEffect>();
    const HRESULT sun = CreateBillBoardEffect(services, textures, *billBoard);
    gBillBoard = billBoard.get();

    if (FAILED(pad)) return pad;
    return FAILED(text) ? text : sun;
}

void VisualClasses::ReleaseEffects(TextureManager& textures)
{
    if (meshEffects) {
        gMeshEffects = nullptr;
        ReleaseMeshEffects(*meshEffects);
        meshEffects.reset();
    }
    if (billBoard) {
        gBillBoard = nullptr;
        ReleaseBillBoardEffect(textures, *billBoard);
        billBoard.reset();
    }
    if (padEffect) {
        D3D11Pad::GlobalExit();
        ReleasePadEffect(*padEffect);
        padEffect.reset();
    }
    if (textEffect) {
        D3D11Text::GlobalExit();
        textEffect.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Visuals
// ---------------------------------------------------------------------------------------------

std::unique_ptr<vObject> VisualClasses::MakeBody(OBJHANDLE body)
{
    if (vdxGetObjectType(body) == OBJTP_PLANET) {
        // A planet of surface resolution 0 is drawn from its mesh.
        if (textures && vMeshPlanet::WantsMesh(body, services)) {
            return std::make_unique<vMeshPlanet>(body, services, *textures);
        }
        return std::make_unique<vPlainBody>(body, services);
    }
    return std::make_unique<vStar>(body, services);
}
