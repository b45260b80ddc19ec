// D3D11Pad.h: the GPU sketchpad. Draws the host's 2D operations with Direct3D 11 straight into
// a surface's render target or the back buffer's 2D layer, with D3D11Pad.fx and the resources
// that all pads share (the render window's PadEffect, handed over by GlobalInit and taken
// back by GlobalExit).
//
// Host thread only. A pad lives for one batch of drawing on one target; the target stays bound
// for its life, and whoever draws next binds their own targets. Colours are 0xAABBGGRR.
//
// Shapes are batched: primitives that draw with the same constant-buffer values (colour and
// dash, and the pass: blended lines or triangles, or raw pixels) form a run, one draw, where
// the order allows (a primitive joins an earlier run of its values when nothing drawn since
// touches its pixels); the runs of a batch share one vertex stream in target pixels, uploaded
// once. Text lines are queued with the text renderer likewise (D3D11Text::Queue): the batch
// and the queued lines never touch a common pixel, so either may be drawn first. The batch is
// drawn before a line over its pixels, the queued lines before a shape over theirs, and both
// when another pad opens and when the pad closes.
#pragma once

#include "platform/math/D3DXMath.h"
#include "sdk/DrawAPI.h"
#include "sketchpad/D3D11Text.h"
#include "sketchpad/PadColour.h"
#include "sketchpad/PadGeometry.h"
#include "sketchpad/PadHost.h"

class D3D11PadFont;
class D3D11PadPen;
class D3D11PadBrush;
struct PadEffect;

class D3D11Pad : public vdx::Sketchpad, private TextUnderlay {
public:
    // A pad on target (a surface's or the 2D layer's), for the host's handle surface (none for
    // the back buffer). Binds the target with no depth buffer and a viewport of its size.
    D3D11Pad(Services* host, SURFHANDLE surface, const PadTarget& target);
    ~D3D11Pad() override;

    // --- vdx::Sketchpad, in slot order (TextBox, PolyPolygon and PolyPolyline are the host's) --
    vdx::Font* SelectFont(vdx::Font* font) const override;
    vdx::Pen* SelectPen(vdx::Pen* pen) const override;
    vdx::Brush* SelectBrush(vdx::Brush* brush) const override;
    void SetTextAlignment(TAlign_horizontal h = LEFT, TAlign_vertical v = TOP) override;
    uint32_t SetTextColour(uint32_t colour) override;
    uint32_t SetBackgroundColour(uint32_t colour) override;
    void SetBackgroundMode(BkgMode mode) override;
    uint32_t GetCharacterSize() override;
    uint32_t GetTextWidth(const char* text, int length = 0) override;
    void SetDrawingOrigin(int x, int y) override;
    bool PrintText(int x, int y, const char* text, int length) override;
    void DrawPixel(int x, int y, uint32_t colour) override;
    void MoveCursor(int x, int y) override;
    void DrawLineTo(int x, int y) override;
    void DrawLine(int x0, int y0, int x1, int y1) override;
    void DrawRectangle(int left, int top, int right, int bottom) override;
    void DrawEllipse(int left, int top, int right, int bottom) override;
    void DrawPolygon(const vdx::IVECTOR2* points, int count) override;
    void DrawPolyline(const vdx::IVECTOR2* points, int count) override;
    HDC GetGdiContext() override { return nullptr; }

    // --- the factory's bookkeeping ----------------------------------------------------------
    // The pad entered SceneLock when it was opened and leaves it when closed.
    void SetHoldsSceneLock(bool holds) { holdsSceneLock = holds; }
    bool HoldsSceneLock() const { return holdsSceneLock; }

    // --- shared resources -------------------------------------------------------------------
    // The pads draw with effect (borrowed) from GlobalInit to GlobalExit.
    static void GlobalInit(PadEffect* effect);
    static void GlobalExit();
    static bool EffectComplete();
    // The dynamic vertex buffer's capacity, in vertices.
    static uint32_t VertexCapacity();
    // Draws that reached the device since GlobalInit (a batch is one).
    static uint32_t DrawCount();

    // Draws what is batched, shapes and queued text; closing the pad does too.
    void Flush();

private:
    enum class Pass { None, Lines, Triangles, Pixels };

    bool PenVisible() const;
    bool PenDotted() const;
    // A run of the batch: primitives of one pass, colour and dash, one draw; and the box of
    // target pixels they can touch.
    struct Run {
        Pass pass = Pass::None;
        PadColour colour{0, 0, 0, 0};
        bool dash = false;
        std::vector<PadVertex> vertices;  // target pixels; lines as pairs, triangles as triples
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };

    // The vertices of a new primitive of this pass and these values, to append to; the one
    // before goes into the batch first. None when the pad cannot draw.
    std::vector<PadVertex>* Batch(Pass pass, const PadColour& colour, bool dash);
    // Puts the primitive into the batch: into the latest run of its values that no later run
    // overlaps, or a new run. Queued text that it overlaps is drawn first.
    void PlacePrimitive();
    // TextUnderlay: the batch is drawn when a run can touch the box.
    void DrawUnder(float x0, float y0, float x1, float y1) override;
    // Binds the target (when another was bound since), the layout, vertex shader, states and
    // projection that every run shares.
    bool BindTarget();
    void DrawBatch();  // the shapes only: one upload, a draw per run
    void DrawPolygonVertices(const vdx::IVECTOR2* points, int count);

    static PadEffect* effect;       // borrowed, none outside a render window
    static D3D11Pad* batching;      // the pad whose batch waits, if any
    static uint32_t draws;
    Services* host;                 // borrowed
    ID3D11Device* device;           // borrowed
    ID3D11DeviceContext* context;   // borrowed
    PadTarget target;
    D3DXMATRIX projection;
    bool holdsSceneLock = false;
    bool onLayer = false;  // the target is the 2D layer: what is drawn is noted with the host

    mutable vdx::Font* fontGiven = nullptr;
    mutable D3D11PadFont* font = nullptr;
    mutable vdx::Pen* penGiven = nullptr;
    mutable D3D11PadPen* pen = nullptr;
    mutable vdx::Brush* brushGiven = nullptr;
    mutable D3D11PadBrush* brush = nullptr;
    PadColour textColour{0, 1, 0, 1};
    mutable PadColour penColour{0, 1, 0, 1};
    mutable PadColour brushColour{0, 1, 0, 1};
    PadColour backgroundColour{0, 0, 0, 1};
    bool opaqueBackground = false;
    int horizontal = 0;  // 0 left, 1 centre, 2 right
    int vertical = 0;    // 0 top, 1 baseline, 2 bottom
    DrawingOrigin origin{1, 1};
    int cursorX = 0, cursorY = 0;

    Run primitive;                 // the one being drawn
    std::vector<Run> runs;
    std::vector<PadVertex> batch;  // the runs' vertices, one after another, for the upload
};
