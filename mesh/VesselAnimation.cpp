// VesselAnimation.cpp: animation components into incremental matrices, and their application
// to the vessel's meshes and to the children's parameters. Pure code.
#include "mesh/VesselAnimation.h"

#include <algorithm>
#include <cmath>

namespace {

// Tests the matrix after its narrowing to float, so a double too large for a float, which became
// infinite, is caught along with NaN.
bool Finite(const D3DXMATRIX& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(m.m[r][c])) return false;
    return true;
}

// A point (with the perspective divide) or a direction through a float matrix, in doubles.
VECTOR3 MovePoint(const VECTOR3& p, const D3DXMATRIX& m)
{
    double out[4];
    for (int c = 0; c < 4; ++c) {
        out[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
    }
    // A w of exactly 0 is replaced by 1, which keeps the division defined and leaves the
    // coordinates undivided.
    const double w = out[3] != 0.0 ? out[3] : 1.0;
    return {out[0] / w, out[1] / w, out[2] / w};
}

// Leaves out the matrix's fourth row, so a parent's translation does not change an axis or a
// shift.
VECTOR3 MoveDirection(const VECTOR3& d, const D3DXMATRIX& m)
{
    return {d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0],
            d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1],
            d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2]};
}

// A child's reference point, axis or shift moved with its parent, so that its own motion
// happens about where the parent put it. A moved axis is made unit again; one that became
// zero keeps its direction.
void MoveParameters(MGROUP_TRANSFORM* transform, const D3DXMATRIX& m)
{
    if (transform == nullptr) return;
    switch (transform->Type()) {
    case MGROUP_TRANSFORM::ROTATE: {
        auto* r = static_cast<MGROUP_ROTATE*>(transform);
        r->ref = MovePoint(r->ref, m);
        const VECTOR3 axis = MoveDirection(r->axis, m);
        const double length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        // With a parent scale of 2 along z, the axis (0, 0, 1) becomes (0, 0, 2) and is stored as
        // (0, 0, 1) again. A zero or non-finite length would spoil the division, so the old axis
        // stays.
        if (length > 0.0 && std::isfinite(length)) {
            r->axis = {axis.x / length, axis.y / length, axis.z / length};
        }
        break;
    }
    case MGROUP_TRANSFORM::TRANSLATE: {
        auto* t = static_cast<MGROUP_TRANSLATE*>(transform);
        // The shift is not made unit again: its length is the distance travelled, so a parent
        // scale of 2 doubles it.
        t->shift = MoveDirection(t->shift, m);
        break;
    }
    case MGROUP_TRANSFORM::SCALE: {
        auto* s = static_cast<MGROUP_SCALE*>(transform);
        // Only the reference point moves; the scale factors keep acting along the frame's own
        // axes.
        s->ref = MovePoint(s->ref, m);
        break;
    }
    default: break;
    }
}

// The bounds of one application: how deep, and how many visits are left.
struct Walk {
    AnimationTarget& target;
    // Shared by all components of one ApplyAnimation call, so a large tree early in the list
    // leaves fewer visits for later ones.
    uint32_t visitsLeft = kMaxComponentVisits;
};

// Walks the component tree depth first and gives every descendant the same increment m. The top
// component's own parameters are not moved, only those of its children, level by level.
void ApplyToComponent(ANIMATIONCOMP* component, const D3DXMATRIX& m, Walk& walk, int depth)
{
    if (component == nullptr || depth > kMaxAnimationDepth || walk.visitsLeft == 0) return;
    --walk.visitsLeft;
    const MGROUP_TRANSFORM* transform = component->trans;
    if (transform != nullptr && transform->mesh != -1) {
        // Compared unsigned: any other negative index is outside the list too.
        const uint32_t mesh = uint32_t(transform->mesh);
        if (mesh >= walk.target.MeshCount()) return;
        if (walk.target.HasMesh(mesh)) {
            // A transform without a group list stands for the whole mesh. With a list, a group
            // number beyond the mesh's count is passed over and the rest still move.
            if (transform->grp != nullptr && transform->ngrp > 0) {
                const uint32_t groups = walk.target.GroupCount(mesh);
                for (uint32_t k = 0; k < transform->ngrp; ++k) {
                    if (transform->grp[k] < groups) {
                        walk.target.TransformGroup(mesh, transform->grp[k], m);
                    }
                }
            } else {
                walk.target.TransformMesh(mesh, m);
            }
        }
    }
    if (component->children == nullptr) return;
    for (uint32_t i = 0; i < component->nchildren; ++i) {
        ANIMATIONCOMP* child = component->children[i];
        if (child == nullptr) continue;
        ApplyToComponent(child, m, walk, depth + 1);
        MoveParameters(child->trans, m);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One component
// ---------------------------------------------------------------------------------------------

bool ComponentIncrement(const ANIMATIONCOMP& component, double b, double x, D3DXMATRIX& m)
{
    const MGROUP_TRANSFORM* transform = component.trans;
    if (transform == nullptr) return false;
    const double s0 = component.state0, s1 = component.state1;
    const double range = s1 - s0;
    // This must come before the division by range below. A zero range fails the first test, NaN
    // and infinity the second.
    if (!(range != 0.0) || !std::isfinite(range)) return false;
    const double low = std::min(s0, s1), high = std::max(s0, s1);
    // With a range of 0.2 to 0.6, a move from 0 to 0.4 clamps to 0.2 and 0.4, so f is 0.2 / 0.4 =
    // 0.5. The bounds are sorted first because state0 may be the larger, and std::clamp needs them
    // in order; range keeps its sign, so f does too.
    const double bc = std::clamp(b, low, high), xc = std::clamp(x, low, high);
    if (!(xc - bc != 0.0)) return false;
    const double f = (xc - bc) / range;

    m = D3DXMATRIX::Identity();
    switch (transform->Type()) {
    case MGROUP_TRANSFORM::ROTATE: {
        const auto* r = static_cast<const MGROUP_ROTATE*>(transform);
        const D3DXVECTOR3 axis(float(r->axis.x), float(r->axis.y), float(r->axis.z));
        // A zero axis gives the identity: the component does not turn.
        D3DXMatrixRotationAxis(&m, &axis, float(double(r->angle) * f));
        // About the reference point c: the translation row is c - c x M.
        const double c[3] = {r->ref.x, r->ref.y, r->ref.z};
        // For a half turn about z with c = (1, 0, 0), c x M is (-1, 0, 0) and the row becomes (2,
        // 0, 0), which brings c back to itself.
        for (int j = 0; j < 3; ++j) {
            m.m[3][j] = float(c[j] - (c[0] * m.m[0][j] + c[1] * m.m[1][j] + c[2] * m.m[2][j]));
        }
        break;
    }
    case MGROUP_TRANSFORM::TRANSLATE: {
        const auto* t = static_cast<const MGROUP_TRANSLATE*>(transform);
        m.m[3][0] = float(t->shift.x * f);
        m.m[3][1] = float(t->shift.y * f);
        m.m[3][2] = float(t->shift.z * f);
        break;
    }
    case MGROUP_TRANSFORM::SCALE: {
        const auto* s = static_cast<const MGROUP_SCALE*>(transform);
        // Scales accumulate by multiplication, so the increment is the ratio of the scale at x to
        // the scale at b. For a scale of 3, moving 0 to 0.5 gives 2 / 1 and 0.5 to 1 gives 3 / 2,
        // together 3.
        const double xn = (xc - s0) / range, bn = (bc - s0) / range;
        const double scale[3] = {s->scale.x, s->scale.y, s->scale.z};
        const double ref[3] = {s->ref.x, s->ref.y, s->ref.z};
        for (int k = 0; k < 3; ++k) {
            const double sk = scale[k] == 0.0 ? kSmallestScale : scale[k];
            const double sigma = ((sk - 1.0) * xn + 1.0) / ((sk - 1.0) * bn + 1.0);
            m.m[k][k] = float(sigma);
            // Keeps the reference point fixed: ref x sigma + (1 - sigma) x ref = ref.
            m.m[3][k] = float((1.0 - sigma) * ref[k]);
        }
        break;
    }
    default: return false;  // no transform (or a kind the client does not know)
    }
    // A negative scale can pass through zero: with -1 and bn = 0.5 the divisor above is 0 and the
    // result is rejected here. By then m has been overwritten, so callers may use it only when the
    // answer is true.
    return Finite(m);
}

// ---------------------------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------------------------

bool ApplyAnimation(ANIMATION& animation, double from, double to, int32_t meshFilter,
                    AnimationTarget& target)
{
    if (animation.comp == nullptr || animation.ncomp == 0) return false;
    Walk walk{target};
    bool moved = false;
    const bool up = to > from;
    for (uint32_t k = 0; k < animation.ncomp; ++k) {
        // Moving down undoes the last component first: of three, the order is 2, 1, 0. The order
        // matters because each component moves its children's parameters, which later components
        // in the list may use.
        ANIMATIONCOMP* component = animation.comp[up ? k : animation.ncomp - 1 - k];
        if (component == nullptr || component->trans == nullptr) continue;
        // The filter looks at listed components only; children reached from one that passes move
        // whatever mesh they name.
        if (meshFilter != -1 && component->trans->mesh != meshFilter) continue;
        D3DXMATRIX m;
        if (!ComponentIncrement(*component, from, to, m)) continue;
        ApplyToComponent(component, m, walk, 0);
        moved = true;
    }
    return moved;
}

std::vector<double> DefaultAnimationStates(const ANIMATION* animations, uint32_t count)
{
    std::vector<double> states;
    if (animations == nullptr) return states;
    states.reserve(count);
    for (uint32_t i = 0; i < count; ++i) states.push_back(animations[i].defstate);
    return states;
}

bool UpdateAnimations(ANIMATION* animations, uint32_t count, std::vector<double>& cached,
                      AnimationTarget& target)
{
    if (animations == nullptr) return false;
    // If the list grows from 2 to 4, entries 2 and 3 start at their defaults and the first two
    // keep their states; if it shrinks, the tail is dropped.
    if (cached.size() != count) {
        const std::size_t old = cached.size();
        cached.resize(count);
        for (std::size_t i = old; i < count; ++i) cached[i] = animations[i].defstate;
    }
    bool moved = false;
    for (uint32_t i = 0; i < count; ++i) {
        ANIMATION& a = animations[i];
        if (a.ncomp == 0 || a.state == cached[i]) continue;
        if (ApplyAnimation(a, cached[i], a.state, -1, target)) moved = true;
        // Advances even when no component moved, as when the state changed outside all their
        // ranges, so the next interval starts where this one ended.
        cached[i] = a.state;
    }
    return moved;
}
