// VesselFuzz.cpp: the vessel rules over host records made from bytes. Pure code.
#include "mesh/VesselFuzz.h"

#include "mesh/VesselAnimation.h"
#include "mesh/VesselFlames.h"
#include "mesh/VesselLighting.h"
#include "mesh/VesselMeshList.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reads an arbitrary byte string as vessel records and runs them through the animation, lighting,
// shadow, flame, beacon and mesh list rules. One reader passes through all the stages and keeps
// its position, so the order and size of the reads decide what a byte means, and an added read
// shifts the meaning of the bytes after it. Small values are mixed with unrestricted ones, so that
// both ordinary and extreme records occur. Results are not compared with anything: a run shows
// only whether the rules get through the input.
struct ByteReader {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    // Copies with memcpy because the position need not be aligned for T. When too few bytes remain
    // it returns zero and jumps to the end: with size 10 and position 8, a double reads as 0 and
    // the position becomes 10. Reads past the end therefore go on giving zeros, and the counts
    // taken from them are 0.
    template <typename T> T Take()
    {
        T value{};
        if (at + sizeof(T) <= size) std::memcpy(&value, data + at, sizeof(T));
        at = std::min(size, at + sizeof(T));
        return value;
    }
    // Braces evaluate their elements from left to right, so x, y and z take the bytes in that
    // order.
    VECTOR3 Vector() { return {Take<double>(), Take<double>(), Take<double>()}; }
    Double3 Double() { return {Take<double>(), Take<double>(), Take<double>()}; }
};

// A mesh list of plain entries that records what it was asked to move.
class RecordTarget final : public AnimationTarget {
public:
    struct Entry {
        bool present = false;
        // The length that `group` must have; RunAnimations sets both together, whether or not the
        // mesh is present.
        uint32_t groups = 0;
        D3DXMATRIX mesh = D3DXMATRIX::Identity();
        std::vector<D3DXMATRIX> group;
    };
    std::vector<Entry> entries;

    uint32_t MeshCount() const override { return uint32_t(entries.size()); }
    bool HasMesh(uint32_t m) const override { return m < entries.size() && entries[m].present; }
    uint32_t GroupCount(uint32_t m) const override
    {
        return m < entries.size() ? entries[m].groups : 0;
    }
    void TransformGroup(uint32_t m, uint32_t g, const D3DXMATRIX& t) override
    {
        // The checked at() throws when a rule names a mesh or group beyond the counts given above,
        // so such a mistake ends the run instead of writing outside the vectors.
        Entry& e = entries.at(m);
        // The new transform is multiplied on the right, so with row vectors it acts after those
        // applied earlier.
        e.group.at(g) = e.group.at(g) * t;
    }
    void TransformMesh(uint32_t m, const D3DXMATRIX& t) override
    {
        Entry& e = entries.at(m);
        e.mesh = e.mesh * t;
    }
};

// An animation set whose components are made from bytes and own their records.
struct AnimationSet {
    // Held by pointer, so the records stay in place while this vector grows; the components keep
    // their raw addresses.
    std::vector<std::unique_ptr<MGROUP_TRANSFORM>> transforms;
    std::vector<std::vector<uint32_t>> groups;
    std::vector<ANIMATIONCOMP> components;
    std::vector<std::vector<ANIMATIONCOMP*>> children;
    std::vector<std::vector<ANIMATIONCOMP*>> lists;
    std::vector<ANIMATION> animations;
};

void MakeAnimations(ByteReader& in, AnimationSet& set)
{
    // 0 to 11 components. The vectors below get their final size before an element's address is
    // taken, because a later resize could leave the pointers between records dangling.
    const uint32_t count = in.Take<uint8_t>() % 12;
    set.components.resize(count);
    set.children.resize(count);
    set.groups.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t kind = in.Take<uint8_t>() % 5;
        // A byte with its top bit set asks for any 32-bit index; otherwise the next byte gives -1
        // to 3, so a byte of 7 means mesh 1. The target has at most four meshes, so both valid and
        // absent ones are named.
        const int32_t mesh = in.Take<uint8_t>() & 0x80 ? in.Take<int32_t>()
                                                       : int32_t(in.Take<uint8_t>() % 5) - 1;
        set.groups[i].resize(in.Take<uint8_t>() % 4);
        for (uint32_t& g : set.groups[i]) g = in.Take<uint8_t>() & 0x40 ? in.Take<uint32_t>()
                                                                         : in.Take<uint8_t>() % 4;
        // An empty list is passed as null with count 0, since data() of an empty vector need not
        // be null.
        const uint32_t* grp = set.groups[i].empty() ? nullptr : set.groups[i].data();
        const uint32_t ngrp = uint32_t(set.groups[i].size());
        std::unique_ptr<MGROUP_TRANSFORM> t;
        switch (kind) {
        case 1: {
            // Read into named values first, because the order in which call arguments are
            // evaluated is not fixed.
            const VECTOR3 ref = in.Vector(), axis = in.Vector();
            t = std::make_unique<MGROUP_ROTATE>(mesh, grp, ngrp, ref, axis, in.Take<float>());
            break;
        }
        case 2: t = std::make_unique<MGROUP_TRANSLATE>(mesh, grp, ngrp, in.Vector()); break;
        case 3: {
            const VECTOR3 ref = in.Vector(), scale = in.Vector();
            t = std::make_unique<MGROUP_SCALE>(mesh, grp, ngrp, ref, scale);
            break;
        }
        case 4: break;  // a component without a transform record
        default: t = std::make_unique<MGROUP_TRANSFORM>(mesh, grp, ngrp); break;
        }
        ANIMATIONCOMP& c = set.components[i];
        // The two states are drawn independently, so equal and reversed ranges occur, and the
        // unrestricted doubles include NaN and infinity.
        c.state0 = in.Take<uint8_t>() & 1 ? in.Take<double>() : (in.Take<uint8_t>() % 5) * 0.25;
        c.state1 = in.Take<uint8_t>() & 1 ? in.Take<double>() : (in.Take<uint8_t>() % 5) * 0.25;
        c.trans = t.get();
        c.parent = nullptr;
        set.transforms.push_back(std::move(t));
    }
    // Children may be any component, the component itself and its ancestors included, or none.
    for (uint32_t i = 0; i < count; ++i) {
        set.children[i].resize(in.Take<uint8_t>() % 4);
        for (ANIMATIONCOMP*& child : set.children[i]) {
            const uint8_t k = in.Take<uint8_t>();
            // The remainder `count` stands for a null child. With 3 components, 6 gives component
            // 2 and 7 gives null.
            child = k % (count + 1) < count ? &set.components[k % (count + 1)] : nullptr;
        }
        set.components[i].children = set.children[i].empty() ? nullptr : set.children[i].data();
        set.components[i].nchildren = uint32_t(set.children[i].size());
    }
    const uint32_t animationCount = in.Take<uint8_t>() % 4;
    set.lists.resize(animationCount);
    set.animations.resize(animationCount);
    for (uint32_t a = 0; a < animationCount; ++a) {
        set.lists[a].resize(in.Take<uint8_t>() % 6);
        for (ANIMATIONCOMP*& c : set.lists[a]) {
            const uint8_t k = in.Take<uint8_t>();
            // The count test comes first because k % 0 is undefined. 0xFF puts a null in the list
            // even when components exist.
            c = count > 0 && k != 0xFF ? &set.components[k % count] : nullptr;
        }
        ANIMATION& anim = set.animations[a];
        anim.defstate = (in.Take<uint8_t>() % 5) * 0.25;
        anim.state = anim.defstate;
        anim.ncomp = uint32_t(set.lists[a].size());
        anim.comp = set.lists[a].empty() ? nullptr : set.lists[a].data();
    }
}

void RunAnimations(ByteReader& in)
{
    AnimationSet set;
    MakeAnimations(in, set);
    RecordTarget target;
    target.entries.resize(in.Take<uint8_t>() % 5);
    for (RecordTarget::Entry& e : target.entries) {
        e.present = in.Take<uint8_t>() & 1;
        e.groups = in.Take<uint8_t>() % 4;
        // Sized to `groups`, so each index below GroupCount is valid in TransformGroup.
        e.group.assign(e.groups, D3DXMATRIX::Identity());
    }
    const uint32_t count = uint32_t(set.animations.size());
    // The same vector goes into all four steps, so a step starts from the cached states the one
    // before left behind.
    std::vector<double> cached = DefaultAnimationStates(set.animations.data(), count);
    for (int step = 0; step < 4; ++step) {
        for (ANIMATION& a : set.animations) {
            // The top bit selects any double; otherwise the state is one of nine steps of 0.125
            // from 0 to 1.
            const bool any = in.Take<uint8_t>() & 0x80;
            a.state = any ? in.Take<double>() : (in.Take<uint8_t>() % 9) * 0.125;
        }
        UpdateAnimations(set.animations.empty() ? nullptr : set.animations.data(), count, cached,
                         target);
    }
    // Also called directly, with two unrestricted doubles and any integer, so it is not limited to
    // the arguments UpdateAnimations would choose.
    if (!set.animations.empty()) {
        ApplyAnimation(set.animations[0], in.Take<double>(), in.Take<double>(), in.Take<int32_t>(),
                       target);
    }
}

void RunLightAndShadow(ByteReader& in)
{
    // The doubles are taken raw, so zero or negative radii, NaN and infinity all reach the light
    // and shadow rules.
    VesselLightInput light;
    light.vessel = in.Double();
    light.body = in.Double();
    light.sun = in.Double();
    light.bodyRadius = in.Take<double>();
    light.bodyMass = in.Take<double>();
    light.sunRadius = in.Take<double>();
    light.atmosphere = in.Take<uint8_t>() & 1;
    light.p0 = in.Take<double>();
    light.rho0 = in.Take<double>();
    light.hostAmbient = in.Take<float>();
    VesselLightOf(light);

    ShadowInput shadow;
    shadow.vessel = in.Double();
    shadow.planet = in.Double();
    shadow.planetRadius = in.Take<double>();
    shadow.vesselSize = in.Take<double>();
    shadow.rotation = {in.Take<double>(), in.Take<double>(), in.Take<double>(),
                       in.Take<double>(), in.Take<double>(), in.Take<double>(),
                       in.Take<double>(), in.Take<double>(), in.Take<double>()};
    ShadowProjectionOf(shadow);
}

void RunFlames(ByteReader& in)
{
    ExhaustRecord e;
    e.direction = in.Double();
    e.position = in.Double();
    e.level = in.Take<double>();
    e.width = in.Take<double>();
    e.length = in.Take<double>();
    e.offset = in.Take<double>();
    FlameVertex vertices[8];
    ExhaustVertices(e, in.Double(), vertices);
    // The strength goes through ReentryLevel, so ReentryQuadsOf gets a level from 0 to 1 even when
    // density and speed are extreme.
    ReentryQuadsOf(ReentryLevel(in.Take<double>(), in.Take<double>()), in.Double(), in.Double(),
                   in.Take<double>(), in.Take<double>());

    // Up to 11 beacons, more than the 8 entries of the light buffer, so the limit in
    // FillBeaconLights is reached as well.
    std::vector<BeaconRecord> beacons(in.Take<uint8_t>() % 12);
    for (BeaconRecord& b : beacons) {
        b.spec.shape = in.Take<uint32_t>();
        b.spec.size = in.Take<double>();
        b.spec.falloff = in.Take<double>();
        b.spec.period = in.Take<double>();
        b.spec.duration = in.Take<double>();
        b.spec.tofs = in.Take<double>();
        // Matters for a period of 0, where FillBeaconLights passes this flag on unchanged.
        b.spec.active = in.Take<uint8_t>() & 1;
        b.hasPosition = in.Take<uint8_t>() & 1;
        b.position = in.Double();
        b.colour = in.Double();
        BeaconShapeTexture(b.spec.shape);
        BeaconSize(b.spec.size, b.spec.falloff, in.Take<double>());
    }
    BeaconLightEntry entries[kBeaconLightEntries];
    FillBeaconLights(beacons.empty() ? nullptr : beacons.data(), uint32_t(beacons.size()),
                     in.Take<double>(), entries);
    FacingFrame(D3DXVECTOR3(in.Take<float>(), in.Take<float>(), in.Take<float>()),
                in.Take<float>(), D3DXVECTOR3(0, 0, 0));
}

void RunMeshList(ByteReader& in)
{
    std::size_t length = 0;
    MeshListLengthFor(in.Take<uint32_t>(), in.Take<uint16_t>(), length);
    // 0 to 3 boxes, the empty list included. The corners are read independently, so a minimum may
    // lie above its maximum.
    std::vector<MeshBox> boxes(in.Take<uint8_t>() % 4);
    for (MeshBox& b : boxes) {
        b.minimum = D3DXVECTOR3(in.Take<float>(), in.Take<float>(), in.Take<float>());
        b.maximum = D3DXVECTOR3(in.Take<float>(), in.Take<float>(), in.Take<float>());
    }
    VesselBoundsOf(boxes);
}

}  // namespace

int FuzzVesselRecords(const uint8_t* data, std::size_t size)
{
    // The reader only borrows `data`, which must stay valid for the whole call. Input that runs
    // out early still goes through all four stages, the later ones on zeros.
    ByteReader in{data, size};
    RunAnimations(in);
    RunLightAndShadow(in);
    RunFlames(in);
    RunMeshList(in);
    return 0;
}
