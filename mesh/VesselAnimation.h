// VesselAnimation.h: a vessel's animations composed from the host's animation records into
// incremental group and mesh transforms. Pure code: no windows.h, no Direct3D header, so that
// it is tested by tables and built natively for the sanitizers and the fuzzer.
//
// An animation moves from a state b to a state x; each component moves while the state runs
// through its own range [s0, s1]. Only the changed interval is applied: the matrices are
// increments that the meshes accumulate. A component's motion reaches its children, whose
// reference points, axes and shifts are moved with it (written into the host's records), so
// that their own later motion happens about the moved reference.
//
// Frames: the vessel's frame (metres); matrices are row-vector (p x M).
#pragma once

#include "platform/math/D3DXMath.h"
#include "sdk/VandrelRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What the animations move: the vessel's mesh list. Entries may be empty (no mesh was made,
// or the host deleted it).
class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    virtual uint32_t MeshCount() const = 0;
    virtual bool HasMesh(uint32_t mesh) const = 0;
    virtual uint32_t GroupCount(uint32_t mesh) const = 0;
    virtual void TransformGroup(uint32_t mesh, uint32_t group, const D3DXMATRIX& m) = 0;
    virtual void TransformMesh(uint32_t mesh, const D3DXMATRIX& m) = 0;
};

// A scale component of exactly 0 is taken as this, so that a motion through scale 0 stays
// finite and can be run back.
constexpr double kSmallestScale = 1.0e-6;
// How deep a component's children are followed, and how many component visits one
// application makes at most: the host's records may link back to themselves or fan out
// without end; what lies beyond is not moved.
constexpr int kMaxAnimationDepth = 64;
constexpr uint32_t kMaxComponentVisits = 65536;

// The incremental matrix of one component for the move from state b to x (clamped into the
// component's range). False when the component does not move: b and x clamp to the same
// state, the range is empty, or the result would not be finite.
bool ComponentIncrement(const ANIMATIONCOMP& component, double b, double x, D3DXMATRIX& m);

// Applies the animation from state `from` to `to`: the components in list order when moving
// up, in reverse order when moving down; `meshFilter` -1 applies every component, another
// value only those whose transform names that mesh. A component whose mesh index lies outside
// the list ends there (its children are not visited); one whose mesh entry is empty, or whose
// group is not in the mesh, moves nothing itself but its children still move. Answers whether
// any motion was applied (the bounds are then stale).
bool ApplyAnimation(ANIMATION& animation, double from, double to, int32_t meshFilter,
                    AnimationTarget& target);

// The update's animation step: every animation with components whose host state differs from
// its cached state is applied from the cached state to the host's, which becomes the cached
// one. `cached` holds one state per animation (resized to the count when it differs, new
// entries at the default state). Answers whether anything moved.
bool UpdateAnimations(ANIMATION* animations, uint32_t count, std::vector<double>& cached,
                      AnimationTarget& target);

// The cached states of a fresh animation list: each animation's default state.
std::vector<double> DefaultAnimationStates(const ANIMATION* animations, uint32_t count);
