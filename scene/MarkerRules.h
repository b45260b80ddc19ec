// MarkerRules.h: where a marker and its label land on the screen and what shape it is drawn
// with, which of the host's surface labels and bases are shown, and the marker colours. Pure
// code, no windows.h or Direct3D header; the scene's label pass draws the result with a
// sketchpad on the 2D layer.
//
// Positions are global (m); pixels count from the render target's top left.
#pragma once

#include "client/MathHelpers.h"
#include "sdk/VandrelRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The display switches of labels (the host's planetarium flag word).
constexpr uint32_t kLabelsOn = 0x001;
constexpr uint32_t kBodyMarkers = 0x080;
constexpr uint32_t kVesselMarkers = 0x100;
constexpr uint32_t kBaseMarkers = 0x200;
constexpr uint32_t kSurfaceGroup = 0x200 | 0x400 | 0x800;  // a planet's bases and lists
constexpr uint32_t kSurfaceLists = 0x800;

// The six marker colours as sketchpad colour words (0x00BBGGRR).
constexpr uint32_t kMarkerColours[6] = {0x00FFFF, 0xFFFF00, 0x4040FF,
                                        0xFF00FF, 0x40FF40, 0xFF8080};
// A host colour index outside 0 .. 5 is colour 0.
int MarkerColourIndex(int32_t index);

// One primitive of a marker's shape, in pixels.
struct MarkerPrimitive {
    enum Kind { Rectangle, Ellipse, Line } kind;
    int x0, y0, x1, y1;  // the box, or the line's ends
};

// A marker as it lands: visible, its pixel, its primitives and where the two texts go.
struct MarkerPlacement {
    bool visible = false;
    int x = 0, y = 0;
    int count = 0;  // primitives used
    MarkerPrimitive primitives[4] = {};
    int text1X = 0, text1Y = 0;  // first text (centre, bottom aligned)
    int text2X = 0, text2Y = 0;  // second text
};

// The camera a marker is projected with: its global position, forward axis and the render
// view-projection (camera-relative, row vectors), and the target's size in pixels.
struct MarkerCamera {
    Double3 position = {0, 0, 0};
    D3DXVECTOR3 forward = {0, 0, 1};
    D3DXMATRIX viewProjection = D3DXMATRIX::Identity();
    int width = 0, height = 0;
};

// Projects the point and lays out the marker of `shape` and size a (pixels). Not visible
// when the point is the camera's position, behind the camera, off the screen, or projects to
// no finite pixel. A shape outside 0 .. 6 has no primitives but still places its texts.
MarkerPlacement PlaceMarker(const MarkerCamera& camera, const Double3& position, int shape,
                            int a);

// The marker size of the frame: the render height / 80, truncated.
int MarkerSize(int height);
// A surface list's marker size: truncate(height / 80 x size factor + 0.5).
int ListMarkerSize(int height, float sizeFactor);

// A surface list is drawn when its distance factor x scale exceeds 0.6; the scale is the
// planet's size over (the aperture x its camera distance).
bool SurfaceListShown(float distanceFactor, double planetSize, double aperture, double distance);
// A surface point L seen from c (both in the planet's frame) is above the camera's horizon.
bool AboveHorizon(const Double3& point, const Double3& camera);
// A base at B (planet frame) is labelled when above the horizon and near enough:
// 8e6 / (tan(aperture) |c - B|) > 0.6.
bool BaseLabelShown(const Double3& base, const Double3& camera, double aperture);

// ---------------------------------------------------------------------------------------------
// The host's surface label lists
// ---------------------------------------------------------------------------------------------

// The host's records as it hands them over (the layout of its label lists; the glue checks
// that they match): a label at a point of the planet's frame with two texts (either none).
struct HostLabelRecord {
    VECTOR3 position;
    const char* text[2];
};
struct HostLabelListRecord {
    const char* name;
    const HostLabelRecord* labels;
    int32_t length;
    int32_t colour;  // 0 .. 5
    int32_t shape;
    float size;
    float distanceFactor;
    uint32_t flag;
    bool active;
};

// A list as the label pass draws it: the colour index checked, texts copied (at most
// kMaxLabelText characters each), labels at finite points only.
struct SurfaceLabel {
    Double3 position;  // planet frame (m)
    std::string text[2];
    bool has[2] = {false, false};
};
struct SurfaceLabelList {
    int colour = 0;
    int shape = 0;
    float size = 1;
    float distanceFactor = 1;
    bool active = false;
    std::vector<SurfaceLabel> labels;
};
constexpr std::size_t kMaxLabelText = 255;
constexpr int32_t kMaxLabelsPerList = 100000;

// Reads count lists (none for a null array); a list without labels or with a length below 0
// has none, one longer than kMaxLabelsPerList keeps the first kMaxLabelsPerList.
std::vector<SurfaceLabelList> ReadLabelLists(const HostLabelListRecord* lists, unsigned count);

// Fuzzing: any bytes made into host label lists and read; 0 unless what was read breaks what
// the reader promises.
int FuzzLabelLists(const uint8_t* data, std::size_t size);
