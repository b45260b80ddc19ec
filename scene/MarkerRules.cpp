// MarkerRules.cpp: marker projection, shapes and the label choices.
#include "scene/MarkerRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Double3 Sub(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A pixel coordinate from a finite value within the target: truncated toward zero.
int Pixel(double v) { return int(v); }

// Primitives are kept in the order they are added. The count test guards the four-element array,
// so a fifth primitive is dropped without notice; the line shapes below use at most four.
void Add(MarkerPlacement& m, MarkerPrimitive::Kind kind, int x0, int y0, int x1, int y1)
{
    if (m.count < 4) m.primitives[m.count++] = MarkerPrimitive{kind, x0, y0, x1, y1};
}

}  // namespace

int MarkerColourIndex(int32_t index) { return index >= 0 && index <= 5 ? index : 0; }

int MarkerSize(int height) { return height / 80; }

int ListMarkerSize(int height, float sizeFactor)
{
    // Adding 0.5 before truncation rounds a positive size to the nearest pixel: height 1080 with
    // factor 1.5 gives 20.25 + 0.5, so 20.
    const double v = double(height) / 80.0 * double(sizeFactor) + 0.5;
    // The test has to come before the cast, because converting NaN or an out-of-range double to
    // int is undefined. The fallback ignores the size factor altogether.
    if (!std::isfinite(v) || v < -1e6 || v > 1e6) return MarkerSize(height);
    return int(v);
}

MarkerPlacement PlaceMarker(const MarkerCamera& camera, const Double3& position, int shape,
                            int a)
{
    MarkerPlacement m;
    // Subtracted in double and narrowed to float only after normalising, so large global
    // coordinates do not swamp the small difference between point and camera.
    const Double3 v = Sub(position, camera.position);
    const double length = std::sqrt(Dot(v, v));
    // The camera's own position has no direction (a vessel's label seen from its cockpit).
    if (!(length > 0) || !std::isfinite(length)) return m;
    const D3DXVECTOR3 q(float(-v.x / length), float(-v.y / length), float(-v.z / length));
    // q points from the marker back to the camera, hence the sign: a point straight ahead gives -1
    // and passes, one straight behind gives +1.
    if (D3DXVec3Dot(&q, &camera.forward) > 0) return m;  // behind the camera
    // Projecting the reversed direction gives the point's own place after the division by w.
    D3DXVECTOR3 s;
    D3DXVec3TransformCoord(&s, &q, &camera.viewProjection);
    // NaN fails every comparison, so the range test below would let it through to the integer
    // conversion.
    if (!std::isfinite(s.x) || !std::isfinite(s.y)) return m;
    if (s.x < -1 || s.x > 1 || s.y < -1 || s.y > 1) return m;
    int x, y;
    // Truncation would make a centred marker jump by a pixel: at width 1280, s.x = -1e-7 gives
    // 639.99994 and so 639, where this branch gives 640.
    if (std::hypot(double(s.x), double(s.y)) < 1e-6) {
        x = camera.width / 2;
        y = camera.height / 2;
    } else {
        // Maps -1 .. 1 to 0 .. width, both ends included, so x can equal the width. y is flipped
        // because pixels count downward: s.y = 0.5 at height 1080 gives 270.
        x = Pixel(camera.width * 0.5 * (double(s.x) + 1));
        y = Pixel((1 - double(s.y)) * 0.5 * camera.height);
    }
    m.visible = true;
    m.x = x;
    m.y = y;
    // Inner end of the strokes in shapes 5 and 6, which leaves a gap around the point. For a below
    // 4 it is 0 and the strokes meet at the centre.
    const int q4 = a / 4;
    // Half the base of a triangle 2a high; 1.1547 is about 2 / sqrt(3), which makes the three
    // sides equal. For a = 13 it is 15.
    const int w = int(a * 1.1547);
    using K = MarkerPrimitive::Kind;
    switch (shape) {
    case 0: Add(m, K::Rectangle, x - a, y - a, x + a + 1, y + a + 1); break;
    case 1: Add(m, K::Ellipse, x - a, y - a, x + a + 1, y + a + 1); break;
    case 2:
        Add(m, K::Line, x, y - a, x + a, y);
        Add(m, K::Line, x + a, y, x, y + a);
        Add(m, K::Line, x, y + a, x - a, y);
        Add(m, K::Line, x - a, y, x, y - a);
        break;
    // Apex up, since smaller y is higher on the screen; shape 4 is the same triangle turned over.
    case 3:
        Add(m, K::Line, x, y - a, x + w, y + a);
        Add(m, K::Line, x + w, y + a, x - w, y + a);
        Add(m, K::Line, x - w, y + a, x, y - a);
        break;
    case 4:
        Add(m, K::Line, x, y + a, x + w, y - a);
        Add(m, K::Line, x + w, y - a, x - w, y - a);
        Add(m, K::Line, x - w, y - a, x, y + a);
        break;
    case 5:
        Add(m, K::Line, x, y - a, x, y - q4);
        Add(m, K::Line, x, y + a, x, y + q4);
        Add(m, K::Line, x - a, y, x - q4, y);
        Add(m, K::Line, x + a, y, x + q4, y);
        break;
    case 6:
        Add(m, K::Line, x - a, y - a, x - q4, y - q4);
        Add(m, K::Line, x - a, y + a, x - q4, y + q4);
        Add(m, K::Line, x + a, y - a, x + q4, y - q4);
        Add(m, K::Line, x + a, y + a, x + q4, y + q4);
        break;
    default: break;  // no marker, the texts only
    }
    m.text1X = x;
    m.text1Y = y - a;
    m.text2X = x;
    m.text2Y = y + a + 15;
    return m;
}

bool SurfaceListShown(float distanceFactor, double planetSize, double aperture, double distance)
{
    // In single precision, as the host's factor is: a factor of 0.6 at scale 1 is not shown.
    const float scale = float(planetSize / (aperture * distance));
    const float v = distanceFactor * scale;
    // A zero aperture or distance makes the scale infinite or NaN, and the list is then hidden.
    return std::isfinite(v) && v > 0.6f;
}

bool AboveHorizon(const Double3& point, const Double3& camera)
{
    // The point serves as the outward normal, so the frame's origin must be the planet's centre.
    // With the point at (R, 0, 0), a camera at (2R, 0, 0) gives R², above; one at (0, 2R, 0) gives
    // -R², below. A camera exactly on the tangent plane counts as above.
    return Dot(point, Sub(camera, point)) >= 0;
}

bool BaseLabelShown(const Double3& base, const Double3& camera, double aperture)
{
    if (!AboveHorizon(base, camera)) return false;
    const Double3 d = Sub(camera, base);
    // With tan(aperture) = 1 labels end at about 13,300 km, and a smaller aperture extends that. A
    // camera exactly at the base divides by zero and gets no label.
    const double v = 8e6 / (std::tan(aperture) * std::sqrt(Dot(d, d)));
    return std::isfinite(v) && v > 0.6;
}

// ---------------------------------------------------------------------------------------------
// The host's surface label lists
// ---------------------------------------------------------------------------------------------

namespace {

bool CopyText(const char* text, std::string& out)
{
    // False keeps a missing text distinct from an empty one.
    if (text == nullptr) return false;
    std::size_t n = 0;
    while (n < kMaxLabelText && text[n] != '\0') ++n;
    out.assign(text, n);
    return true;
}

}  // namespace

// The result keeps one entry per host list in the host's order, inactive and empty ones included,
// so indices match. Texts are copied, so the result holds no pointer into the host's records.
std::vector<SurfaceLabelList> ReadLabelLists(const HostLabelListRecord* lists, unsigned count)
{
    std::vector<SurfaceLabelList> result;
    if (lists == nullptr) return result;
    result.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        const HostLabelListRecord& h = lists[i];
        SurfaceLabelList list;
        list.colour = MarkerColourIndex(h.colour);
        list.shape = h.shape;
        list.size = std::isfinite(h.size) ? h.size : 1.0f;
        // A factor of 0 never exceeds the 0.6 threshold in SurfaceListShown, so a list with a
        // broken factor stays hidden.
        list.distanceFactor = std::isfinite(h.distanceFactor) ? h.distanceFactor : 0.0f;
        list.active = h.active;
        // A negative length survives the signed minimum and simply makes the loop run zero times.
        const int32_t length = h.labels ? std::min(h.length, kMaxLabelsPerList) : 0;
        for (int32_t k = 0; k < length; ++k) {
            const HostLabelRecord& r = h.labels[k];
            if (!std::isfinite(r.position.x) || !std::isfinite(r.position.y) ||
                !std::isfinite(r.position.z)) {
                continue;
            }
            SurfaceLabel label;
            label.position = {r.position.x, r.position.y, r.position.z};
            for (int t = 0; t < 2; ++t) label.has[t] = CopyText(r.text[t], label.text[t]);
            list.labels.push_back(std::move(label));
        }
        result.push_back(std::move(list));
    }
    return result;
}

int FuzzLabelLists(const uint8_t* data, std::size_t size)
{
    // Bytes: [list count] then per list [colour i32][shape i32][size f32][distfac f32]
    // [active u8][label count u8], then per label three doubles and two text lengths (u8,
    // 255 = none) with their bytes. What the bytes do not hold is zero.
    std::size_t at = 0;
    // The position may run past the end, so it is clamped before the subtraction, which would
    // otherwise wrap. With size 10 and at = 8, taking 4 copies 2 bytes and leaves 2 zero; later
    // takes yield zeros only.
    auto take = [&](void* out, std::size_t n) {
        std::memset(out, 0, n);
        const std::size_t k = std::min(n, size - std::min(size, at));
        if (k) std::memcpy(out, data + at, k);
        at += n;
    };
    uint8_t listCount = 0;
    take(&listCount, 1);
    std::vector<HostLabelListRecord> lists(listCount % 8);
    std::vector<std::vector<HostLabelRecord>> labels(lists.size());
    std::deque<std::string> texts;  // the records point into it: no element moves
    for (std::size_t i = 0; i < lists.size(); ++i) {
        HostLabelListRecord& l = lists[i];
        take(&l.colour, 4);
        take(&l.shape, 4);
        take(&l.size, 4);
        take(&l.distanceFactor, 4);
        uint8_t active = 0, n = 0;
        take(&active, 1);
        take(&n, 1);
        // Masked to one bit so that the bool receives only 0 or 1.
        l.active = active & 1;
        labels[i].resize(n % 32);
        for (HostLabelRecord& r : labels[i]) {
            take(&r.position, sizeof r.position);
            for (int t = 0; t < 2; ++t) {
                uint8_t len = 0;
                take(&len, 1);
                r.text[t] = nullptr;
                if (len == 255) continue;
                std::string text(len, '\0');
                take(text.data(), len);
                texts.push_back(text);
                r.text[t] = texts.back().c_str();
            }
        }
        l.labels = labels[i].empty() ? nullptr : labels[i].data();
        // Lengths beyond the records are not the host's to give; keep it within them, and
        // let a negative length through.
        int32_t length = int32_t(labels[i].size());
        int8_t shift = 0;
        take(&shift, 1);
        // A negative byte, -128 .. -1, becomes the length itself to exercise that case; otherwise
        // the true record count is used.
        l.length = shift < 0 ? shift : length;
    }
    const std::vector<SurfaceLabelList> read = ReadLabelLists(lists.data(), unsigned(lists.size()));
    if (read.size() != lists.size()) return 1;
    for (const SurfaceLabelList& l : read) {
        if (l.colour < 0 || l.colour > 5) return 1;
        for (const SurfaceLabel& label : l.labels) {
            for (int t = 0; t < 2; ++t) {
                if (label.text[t].size() > kMaxLabelText) return 1;
            }
        }
    }
    return 0;
}
