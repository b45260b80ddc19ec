// SurfaceOperations.cpp: the host's fills, blits and bitmap copies, the conversion of file
// textures, and the queue.
//
// One-to-one copies between different surfaces are single CopySubresourceRegion calls, cut
// to the target's edges. A surface copied onto itself goes through a scratch buffer first, so
// that no texture is read and written by the same copy or draw.
#include "surface/SurfaceOperations.h"

#include "surface/GdiBitmap.h"

#include <limits>

namespace {

// Ascending order matters: the buffers are appended in this order, and ScratchFor takes the first
// one that is large enough.
constexpr uint32_t kFirstScratchEdges[] = {32, 64, 128, 256, 512};

// Bit 0 asks for the source's colour key and bit 1 for the target's (see KeyFor). Either one turns
// a plain copy into a shader draw.
bool KeyFlags(uint32_t flags) { return (flags & 3u) != 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

SurfaceOperations::SurfaceOperations(Services& services, SurfaceRegistry& registry)
    : services(services), registry(registry), context(services.Context())
{
}

// Release leaves the queue and the scratch list empty, so it may already have been called before
// destruction.
SurfaceOperations::~SurfaceOperations() { Release(); }

HRESULT SurfaceOperations::CreateBlitPipeline()
{
    // A buffer that cannot be made is left out without failing the call: ScratchFor then uses a
    // larger one or makes one when it is needed. Only the blit pipeline decides the result.
    for (uint32_t edge : kFirstScratchEdges) {
        std::unique_ptr<D3D11Surface> s = registry.MakeGdiSurface(edge, edge, nullptr);
        if (s) scratch.push_back({std::move(s), edge});
    }
    return blit.Create(services);
}

void SurfaceOperations::Release()
{
    // Operations still waiting are dropped, not run. They hold plain surface pointers, so they
    // must not outlive the surfaces they name.
    queue.clear();
    blit.Release();
    for (Scratch& entry : scratch) entry.surface->ReleaseAll();
    scratch.clear();
}

// ---------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------

bool SurfaceOperations::CopyEndsHeld(const D3D11Surface* t, const D3D11Surface* s) const
{
    // The first test refuses a copy from the layer to itself, which is what two none surfaces
    // would mean.
    return (t != nullptr || s != nullptr) && registry.IsHeld(t) && registry.IsHeld(s);
}

bool SurfaceOperations::FillSurface(D3D11Surface* s, uint32_t colour)
{
    if (s == nullptr || !registry.IsHeld(s)) return false;  // the layer is not filled
    // A conversion is submitted before the fill that needs it. The queue runs in order, so the old
    // picture is drawn into the new texture first and the fill then covers it.
    if (!MakeRenderableLocked(s)) return false;
    SurfaceOperation op;
    op.kind = SurfaceOperationKind::FillWhole;
    op.target = s;
    op.flagsOrColour = colour;
    return Submit(op);
}

bool SurfaceOperations::FillRect(D3D11Surface* s, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                              uint32_t colour)
{
    if (s == nullptr || !registry.IsHeld(s)) return false;
    // No rectangle means the request is refused. An empty one means that nothing is left to fill,
    // which counts as done.
    const std::optional<Rect> rect = ClipFill(s->Size(), x, y, w, h);
    if (!rect) return false;
    if (rect->Empty()) return true;
    // ExecuteFillRect fills through a scratch buffer and has no way to report a failure, so a size
    // that no buffer can have is refused here, while the host still gets an answer.
    if (ScratchEdgeFor(rect->w, rect->h) == 0) return false;
    if (!MakeRenderableLocked(s)) return false;
    SurfaceOperation op;
    op.kind = SurfaceOperationKind::FillRect;
    op.target = s;
    op.x = rect->x;
    op.y = rect->y;
    op.w = rect->w;
    op.h = rect->h;
    op.flagsOrColour = colour;
    return Submit(op);
}

bool SurfaceOperations::Blit(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s,
                             uint32_t flags)
{
    if (!CopyEndsHeld(t, s)) return false;
    // Clipping uses the sizes at the time of the request. The textures themselves are looked up
    // only on execution, because the operation stores surfaces.
    const std::optional<CopyRects> rects = ClipBlit(EndpointOf(t).size, x, y, EndpointOf(s).size);
    if (!rects) return false;
    if (rects->target.Empty()) return true;
    // The whole surface onto itself at the origin changes nothing.
    if (t == s && x == 0 && y == 0 && !KeyFlags(flags)) return true;
    // Only a copy within one surface passes through a scratch buffer, so other copies have no such
    // size limit.
    if (t == s && ScratchEdgeFor(rects->source.w, rects->source.h) == 0) return false;
    // The source is converted as well as the target: CopySubresourceRegion neither scales nor
    // converts between formats, so both textures have to match.
    if (!MakeRenderableLocked(t) || !MakeRenderableLocked(s)) return false;
    SurfaceOperation op;
    op.kind = SurfaceOperationKind::Blit;
    op.target = t;
    op.source = s;
    op.x = x;
    op.y = y;
    // The clipped size serves both sides, and the source is read from its origin. A source 100
    // wide placed at x = 200 on a target 256 wide gives w = 56, so its left 56 columns are copied.
    op.w = rects->target.w;
    op.h = rects->target.h;
    op.flagsOrColour = flags;
    return Submit(op);
}

bool SurfaceOperations::BlitRect(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s,
                              uint32_t sx, uint32_t sy, uint32_t w, uint32_t h, uint32_t flags)
{
    if (!CopyEndsHeld(t, s)) return false;
    // The refusal and empty cases are those of Blit, but the source rectangle has its own corner,
    // and clipping may shorten it at the edges of either surface.
    const std::optional<CopyRects> rects =
        ClipBlitRect(EndpointOf(t).size, x, y, EndpointOf(s).size, sx, sy, w, h);
    if (!rects) return false;
    if (rects->target.Empty()) return true;
    if (t == s && ScratchEdgeFor(rects->source.w, rects->source.h) == 0) return false;
    if (!MakeRenderableLocked(t) || !MakeRenderableLocked(s)) return false;
    SurfaceOperation op;
    op.kind = SurfaceOperationKind::BlitRect;
    op.target = t;
    op.source = s;
    op.x = x;
    op.y = y;
    op.sx = sx;
    op.sy = sy;
    // The clipped size of this kind travels in sw and sh, while w and h stay 0. Execute reads sw
    // and sh for the target rectangle too, since the copy is one to one.
    op.sw = rects->source.w;
    op.sh = rects->source.h;
    op.flagsOrColour = flags;
    return Submit(op);
}

bool SurfaceOperations::ScaledBlit(D3D11Surface* t, uint32_t tx, uint32_t ty, uint32_t tw,
                                uint32_t th, D3D11Surface* s, uint32_t sx, uint32_t sy,
                                uint32_t sw, uint32_t sh, uint32_t flags)
{
    if (!CopyEndsHeld(t, s)) return false;
    const std::optional<CopyRects> rects =
        ClipScaledBlit(EndpointOf(t).size, {tx, ty, tw, th}, EndpointOf(s).size, {sx, sy, sw, sh});
    if (!rects) return false;
    // Both sides are tested, because the two rectangles differ in size and either can end up empty
    // without the other.
    if (rects->target.Empty() || rects->source.Empty()) return true;
    if (t == s && ScratchEdgeFor(rects->source.w, rects->source.h) == 0) return false;
    if (!MakeRenderableLocked(t) || !MakeRenderableLocked(s)) return false;
    SurfaceOperation op;
    op.kind = SurfaceOperationKind::ScaledBlit;
    op.target = t;
    op.source = s;
    // Unlike the unscaled blits, both rectangles are stored as clipped, corners included, because
    // the draw maps one onto the other and needs them to correspond.
    op.x = rects->target.x;
    op.y = rects->target.y;
    op.w = rects->target.w;
    op.h = rects->target.h;
    op.sx = rects->source.x;
    op.sy = rects->source.y;
    op.sw = rects->source.w;
    op.sh = rects->source.h;
    op.flagsOrColour = flags;
    return Submit(op);
}

bool SurfaceOperations::CopyBitmap(D3D11Surface* s, HBITMAP bitmap, uint32_t x, uint32_t y,
                                uint32_t w, uint32_t h)
{
    // The layer cannot be the target of a bitmap copy, so none is refused together with surfaces
    // that are not held.
    if (s == nullptr || !registry.IsHeld(s) || bitmap == nullptr) return false;
    GdiBitmapRead read;
    if (!ReadGdiBitmap(bitmap, read)) return false;
    const std::optional<Rect> rect =
        ClipBitmapRect({read.bits.width, read.bits.height}, x, y, w, h);
    if (!rect) return false;
    // The rectangle replaces the whole texture: any other size would be a copy that does
    // nothing, so it is refused now rather than reported as done.
    if (rect->w != s->width || rect->h != s->height) return false;

    std::vector<uint8_t> pixels;
    const char* logLine = nullptr;
    // The line stays null unless the conversion has something to report. It can be set on success
    // too, so it is logged separately from the result.
    if (!ConvertBitmapRect(read.bits, *rect, pixels, &logLine)) return false;
    if (logLine != nullptr) services.WriteLog(logLine);

    // This comes after all the checks of the bitmap, so a refused bitmap leaves a file texture as
    // it was.
    if (!MakeRenderableLocked(s)) return false;
    // The pixels go into a surface of their own at once, so a queued copy does not depend on the
    // host's bitmap, which may change or be deleted after this call.
    std::unique_ptr<D3D11Surface> q = registry.MakeGdiSurface(rect->w, rect->h, pixels.data());
    if (!q) return false;
    D3D11Surface* temporary = q.release();
    registry.Defer(temporary);  // alive until the queue has run
    SurfaceOperation op;
    op.kind = SurfaceOperationKind::CopyWhole;
    op.target = s;
    op.source = temporary;
    return Submit(op);
}

// ---------------------------------------------------------------------------------------------
// Conversion of file textures
// ---------------------------------------------------------------------------------------------

bool SurfaceOperations::MakeRenderable(D3D11Surface* s)
{
    if (s == nullptr) return true;
    if (!registry.IsHeld(s)) return false;
    if (!s->fromFile) return true;
    std::vector<uint32_t> white;
    // The buffer takes four bytes per pixel and may be large. Running out of memory is turned into
    // a plain refusal, before anything in s has changed.
    try {
        // White with an alpha of 0. The cast makes the product a size_t, so it is not cut to 32
        // bits where size_t is wider. In two-thread mode these pixels are what s holds until the
        // queued conversion draws over them.
        white.assign(size_t(s->width) * s->height, 0x00FFFFFFu);
    } catch (...) {
        return false;
    }
    std::unique_ptr<D3D11Surface> q = registry.MakeGdiSurface(s->width, s->height, white.data());
    if (!q) return false;

    // The host keeps its pointer to s, so the contents are exchanged instead of the object.
    // Afterwards s has the new texture and q the file's.
    s->SwapContents(*q);
    // These values belong to the handle the host knows, not to the texture, so they are taken back
    // from q, which has the former contents of s.
    s->refCount = q->refCount;
    s->colourKey = q->colourKey;
    s->keyEnabled = q->keyEnabled;
    s->alphaFormat = q->alphaFormat;
    s->name = q->name;

    D3D11Surface* old = q.release();
    // The old texture is the source of the conversion below, which may run much later from the
    // queue, so it waits in the deferred list instead of being destroyed here.
    registry.Defer(old);
    SurfaceOperation op;
    op.kind = SurfaceOperationKind::Convert;
    op.target = s;
    op.source = old;
    return Submit(op);
}

// ---------------------------------------------------------------------------------------------
// Queue
// ---------------------------------------------------------------------------------------------

bool SurfaceOperations::MakeRenderableLocked(D3D11Surface* s)
{
    // The test is repeated outside MakeRenderable so that the common case, a surface that is
    // renderable already, does not take the lock.
    if (s == nullptr || !s->fromFile) return true;
    // The mode is read once, so that entering and leaving the lock are decided by the same value.
    const bool threaded = services.TwoThreaded();
    // The exchange changes what the render thread may be reading.
    if (threaded) services.EnterSceneLock();
    // In two-thread mode the conversion draw is only queued in here, so the lock covers making the
    // texture and the exchange but not the draw.
    const bool ok = MakeRenderable(s);
    if (threaded) services.LeaveSceneLock();
    return ok;
}

bool SurfaceOperations::Submit(const SurfaceOperation& op)
{
    // Execute returns nothing, so true means that the operation was accepted. A step skipped
    // during execution is not reported to the host.
    if (!services.TwoThreaded()) {
        Execute(op);
        return true;
    }
    try {
        // The operation is copied by value, so the caller's local may go. If the queue cannot
        // grow, push_back leaves it as it was and the request is refused.
        queue.push_back(op);
    } catch (...) {
        return false;
    }
    return true;
}

void SurfaceOperations::RunQueuedOperations()
{
    std::vector<SurfaceOperation> pending;
    // The batch is moved out first, so the loop walks a vector that no new request can resize;
    // such a request waits for the next run. Order is kept, as later operations may build on
    // earlier ones.
    pending.swap(queue);
    for (const SurfaceOperation& op : pending) Execute(op);
}

bool SurfaceOperations::DrawSurfaceOnTarget(ID3D11RenderTargetView* target, SurfaceSize size,
                                            D3D11Surface* s, const BlitVertex (&vertices)[4],
                                            bool text)
{
    const SharedStates* shared = services.Shared();
    if (shared == nullptr || target == nullptr || !registry.IsHeldSurface(s)) return false;
    BlitSide to;
    to.target = target;
    to.size = size;
    BlitSide from;
    // The view is fetched now and drawn with at once, bypassing the queue, so operations still
    // queued for this surface do not show in this draw.
    from.view = s->GetShaderView();
    from.size = s->Size();
    if (from.view == nullptr) return false;
    ID3D11SamplerState* sampler =
        text ? shared->pointWrapSampler.Get() : shared->linearWrapSampler.Get();
    // Text surfaces keep an alpha of 0 under what the pads draw (they write colour only), so
    // the text panel is drawn opaque: the lines on black over the picture.
    return blit.DrawVertices(context, *shared, to, from, vertices, sampler,
                             shared->blendOff.Get());
}

// ---------------------------------------------------------------------------------------------
// Execution
// ---------------------------------------------------------------------------------------------

SurfaceOperations::Endpoint SurfaceOperations::EndpointOf(D3D11Surface* s)
{
    Endpoint e;
    if (s == nullptr) {
        // The layer is asked for on each call and not kept. Before the scene has made its targets
        // the texture is null, which the copies test for.
        const SurfaceLayer layer = services.Layer();
        e.texture = layer.texture;
        e.size = {layer.width, layer.height};
    } else {
        e.texture = s->Texture();
        e.size = s->Size();
    }
    return e;
}

BlitSide SurfaceOperations::SideOf(D3D11Surface* s, bool asTarget)
{
    BlitSide side;
    if (s == nullptr) {
        const SurfaceLayer layer = services.Layer();
        side.size = {layer.width, layer.height};
        // Only the view for the requested role is set and the other stays at its default, so a
        // side cannot be bound as target and source together.
        if (asTarget)
            side.target = layer.target;
        else
            side.view = layer.view;
    } else {
        side.size = s->Size();
        if (asTarget)
            side.target = s->GetTargetView();
        else
            side.view = s->GetShaderView();
    }
    return side;
}

BlitKey SurfaceOperations::KeyFor(const D3D11Surface* t, const D3D11Surface* s,
                                  uint32_t flags) const
{
    BlitKey key;
    // The target's key wins when both bits are set: flags 3 uses the colour of t, flags 1 that of
    // s. With flags 2 and the layer as target there is no holder, and the default colour stays.
    const D3D11Surface* holder = (flags & 2u) ? t : (flags & 1u) ? s : nullptr;
    if (!KeyFlags(flags)) return key;
    key.keyed = true;
    // The layer has no key of its own: black.
    if (holder != nullptr) key.colour = holder->colourKey;
    return key;
}

D3D11Surface* SurfaceOperations::ScratchFor(uint32_t w, uint32_t h)
{
    const uint32_t edge = ScratchEdgeFor(w, h);
    if (edge == 0) return nullptr;
    // The list is sorted, so the first fit is also the smallest. For an edge of 128 in a list of
    // 32, 64, 128, 256 the third buffer is returned. It still has the pixels of its last use, so a
    // caller must write the part it is going to read.
    for (Scratch& entry : scratch)
        if (entry.edge >= edge) return entry.surface.get();
    // Reached only when every buffer is smaller than the edge, which is why appending keeps the
    // list sorted.
    std::unique_ptr<D3D11Surface> s = registry.MakeGdiSurface(edge, edge, nullptr);
    if (!s) return nullptr;
    // The pointer is taken before the move. It stays valid when the vector grows, because only the
    // owning pointers move and not the surfaces.
    D3D11Surface* made = s.get();
    scratch.push_back({std::move(s), edge});  // the largest so far: the order stays sorted
    return made;
}

void SurfaceOperations::CopyRegion(ID3D11Texture2D* t, uint32_t x, uint32_t y, ID3D11Texture2D* s,
                                Rect source)
{
    // A missing texture or an empty rectangle makes the copy do nothing. Nothing is clipped here:
    // the rectangles must already fit both textures.
    if (t == nullptr || s == nullptr || source.Empty()) return;
    D3D11_BOX box = {};
    box.left = source.x;
    box.top = source.y;
    box.front = 0;
    // The right and bottom edges of a box are exclusive: a source at x = 16 with w = 32 covers
    // columns 16 to 47 and has right = 48.
    box.right = source.x + source.w;
    box.bottom = source.y + source.h;
    box.back = 1;
    context->CopySubresourceRegion(t, 0, x, y, 0, s, 0, &box);
}

void SurfaceOperations::CopyRegion(D3D11Surface* t, uint32_t x, uint32_t y, D3D11Surface* s,
                                Rect source)
{
    CopyRegion(EndpointOf(t).texture, x, y, EndpointOf(s).texture, source);
}

void SurfaceOperations::ExecuteCopy(D3D11Surface* t, Rect target, D3D11Surface* s, Rect source,
                                 uint32_t flags, bool scaled)
{
    const SharedStates* shared = services.Shared();
    const BlitKey key = KeyFor(t, s, flags);
    // Scaling needs a sampler and a key needs a test of each pixel, so both are drawn. The rest is
    // a plain copy, which needs no shader.
    const bool draw = scaled || key.keyed;

    D3D11Surface* from = s;
    Rect read = source;
    // Source and target are one texture, so the source part goes to the corner of a scratch buffer
    // and is read from there. A source rectangle (40, 10, 64, 64) becomes (0, 0, 64, 64) in the
    // buffer.
    if (t == s) {
        D3D11Surface* buffer = ScratchFor(source.w, source.h);
        if (buffer == nullptr) return;
        CopyRegion(buffer, 0, 0, s, source);
        from = buffer;
        read = {0, 0, source.w, source.h};
    }
    if (!draw) {
        // Only the corner of the target is used and the size comes from the source, which is right
        // because unscaled requests give both rectangles the same size.
        CopyRegion(t, target.x, target.y, from, read);
        return;
    }
    // Tested after the plain copy, so that copies without key or scaling work even while there are
    // no shared state objects.
    if (shared == nullptr) return;
    blit.DrawQuad(context, *shared, SideOf(t, true), target, SideOf(from, false), read, key);
}

void SurfaceOperations::ExecuteFillRect(const SurfaceOperation& op)
{
    D3D11Surface* buffer = ScratchFor(op.w, op.h);
    if (buffer == nullptr) return;
    ID3D11RenderTargetView* view = buffer->GetTargetView();
    if (view == nullptr) return;
    const ColourFloats c = FillColour(op.flagsOrColour);
    const float rgba[4] = {c.r, c.g, c.b, c.a};
    // ClearRenderTargetView takes no rectangle and clears the whole view, so it cannot be used on
    // the target itself. The buffer is cleared instead, and only the w by h part is copied.
    context->ClearRenderTargetView(view, rgba);
    CopyRegion(op.target, op.x, op.y, buffer, {0, 0, op.w, op.h});
}

bool SurfaceOperations::PutOffFill(D3D11Surface& s, uint32_t colour)
{
    // A texture that only GDI wrote since the last upload is current in GDI's memory, so GetDC
    // costs no read-back; the fill waits for the next DC, which gets it in that memory. A fill
    // on the device instead would make that GetDC wait for the device and read the texture back.
    if (!s.gdiWroteLast || !s.gdiSurface || s.viewFormat != DXGI_FORMAT_B8G8R8A8_UNORM ||
        registry.DCOpen(&s)) {
        return false;
    }
    // A fill already waiting is simply replaced, since a whole fill covers everything the earlier
    // one would have left.
    s.pendingFill = colour;
    return true;
}

void SurfaceOperations::Execute(const SurfaceOperation& op)
{
    if (context == nullptr) return;
    // This has to come before gdiWroteLast is cleared below, because PutOffFill decides by that
    // flag. A fill put off leaves it set, so another fill can be put off as well.
    if (op.kind == SurfaceOperationKind::FillWhole && op.target != nullptr &&
        PutOffFill(*op.target, op.flagsOrColour)) {
        return;
    }
    // Whatever else is done to a surface is done by the device.
    if (op.target != nullptr) op.target->gdiWroteLast = false;
    // A copy onto the layer (none): its box is not worked out, the whole layer counts.
    constexpr float kEverywhere = std::numeric_limits<float>::infinity();
    // The infinite box covers any position, so the layer counts as drawn everywhere, whatever part
    // the operation really touches.
    if (op.target == nullptr)
        services.NoteLayerDrawn(-kEverywhere, -kEverywhere, kEverywhere, kEverywhere);
    switch (op.kind) {
    case SurfaceOperationKind::CopyWhole: {
        // CopyResource needs textures of equal dimensions. CopyBitmap compared them at the
        // request, but the operation may run later, so they are compared again.
        const Endpoint t = EndpointOf(op.target), s = EndpointOf(op.source);
        if (t.texture && s.texture && t.size.width == s.size.width &&
            t.size.height == s.size.height)
            context->CopyResource(t.texture, s.texture);
        break;
    }
    case SurfaceOperationKind::FillWhole:
        if (op.target != nullptr) op.target->FillOnDevice(op.flagsOrColour);
        break;
    case SurfaceOperationKind::FillRect:
        ExecuteFillRect(op);
        break;
    case SurfaceOperationKind::Blit:
        // The source rectangle starts at (0, 0), as this kind stores no source corner.
        ExecuteCopy(op.target, {op.x, op.y, op.w, op.h}, op.source, {0, 0, op.w, op.h},
                    op.flagsOrColour, false);
        break;
    case SurfaceOperationKind::BlitRect:
        ExecuteCopy(op.target, {op.x, op.y, op.sw, op.sh}, op.source,
                    {op.sx, op.sy, op.sw, op.sh}, op.flagsOrColour, false);
        break;
    case SurfaceOperationKind::ScaledBlit:
        // The last argument forces the draw even if both rectangles happen to have the same size.
        ExecuteCopy(op.target, {op.x, op.y, op.w, op.h}, op.source,
                    {op.sx, op.sy, op.sw, op.sh}, op.flagsOrColour, true);
        break;
    case SurfaceOperationKind::Convert: {
        const SharedStates* shared = services.Shared();
        if (shared == nullptr) break;
        // After the exchange in MakeRenderable the target is the new texture and the source the
        // former file texture. They are different textures, so no scratch buffer is needed.
        blit.DrawConversion(context, *shared, SideOf(op.target, true), SideOf(op.source, false));
        break;
    }
    }
}
