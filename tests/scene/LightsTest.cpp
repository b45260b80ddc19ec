// Local lights: the bounded nearest-first selection and the 96-byte records.
#include "scene/LocalLights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// A world matrix of a vessel 10 m ahead of the camera, turned 90 degrees about y (vessel +z
// points along global +x).
D3DXMATRIX VesselWorld()
{
    D3DXMATRIX w = D3DXMATRIX::Identity();
    // Rows 0 to 2 are the vessel's axes in global terms and row 3 is its position, as row vectors
    // need. Row 2 = (1, 0, 0) sends vessel +z to global +x; row 0 = (0, 0, -1) must turn with it,
    // or the matrix would be no rotation.
    w.m[0][0] = 0; w.m[0][2] = -1;
    w.m[2][0] = 1; w.m[2][2] = 0;
    w.m[3][0] = 0; w.m[3][1] = 0; w.m[3][2] = 10;
    return w;
}

// The cone angles are full angles in radians: the records are checked against the cosines of their
// halves. Every emitter gets an intensity other than 1 and three different colours, so a missing
// factor or a swapped triple shows up.
EmitterData Spot(float umbra, float penumbra)
{
    EmitterData e;
    e.type = kLightSpot;
    e.intensity = 0.5f;
    e.colour[0] = D3DXVECTOR3(1, 0.8f, 0.6f);
    e.colour[1] = D3DXVECTOR3(0.2f, 0.2f, 0.2f);
    e.colour[2] = D3DXVECTOR3(0.1f, 0, 0);
    e.range = 150;
    e.attenuation[0] = 1; e.attenuation[1] = 0.01f; e.attenuation[2] = 0.001f;
    e.umbra = umbra;
    e.penumbra = penumbra;
    e.position = D3DXVECTOR3(0, 2, 5);
    e.direction = D3DXVECTOR3(0, 0, 4);  // not normalised by the host
    return e;
}

// Reads the list in its own order, so comparing the result checks the nearest-first order as well
// as the choice of lights.
std::vector<int> KeptIds(const LightCandidates& c)
{
    std::vector<int> ids;
    for (std::size_t i = 0; i < c.Count(); ++i) {
        ids.push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(c[i].emitter)));
    }
    return ids;
}

// Numbers stand in for emitter addresses and are only compared or cast back here. Id(0) is in
// practice a null pointer, so the cases below also need the list to keep an entry whose emitter is
// null.
const void* Id(int i) { return reinterpret_cast<const void*>(static_cast<std::intptr_t>(i)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

TEST(LightSelection, TwelveOrMoreKeepTheNearestEleven)
{
    struct Case {
        const char* name;
        std::vector<double> distances;  // emitter i at distances[i] (squared metres)
        std::vector<int> kept;          // nearest first
    };
    // A list made with capacity 12 keeps 11 lights, one fewer than its capacity.
    std::vector<int> firstEleven(11);
    std::iota(firstEleven.begin(), firstEleven.end(), 0);
    std::vector<int> lastEleven(11);
    // The reverse iterators write 4 into the last element and count up towards the first. In the
    // decreasing case emitter 14 is the nearest, and emitters 0 to 3 (225 to 144) are pushed out.
    std::iota(lastEleven.rbegin(), lastEleven.rend(), 4);  // 14, 13, ..., 4
    // The equal distances fix the rule for ties: a later light goes in front of an earlier one at
    // the same distance, hence 2, 1, 0.
    const Case cases[] = {
        {"increasing", {1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144}, firstEleven},
        {"decreasing", {225, 196, 169, 144, 121, 100, 81, 64, 49, 36, 25, 16, 9, 4, 1}, lastEleven},
        {"few", {50, 10, 30}, {1, 2, 0}},
        {"equal distances", {5, 5, 5}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        LightCandidates candidates(12);
        for (std::size_t i = 0; i < c.distances.size(); ++i) {
            candidates.Insert(Id(static_cast<int>(i)), nullptr, c.distances[i]);
        }
        EXPECT_EQ(KeptIds(candidates), c.kept) << c.name;
    }
}

TEST(LightSelection, ANearerLightPushesTheFarthestOut)
{
    LightCandidates candidates(12);
    // Fills the list with distances 10 to 20. The light at 0.5 then moves all of them back by one
    // and drops emitter 10, which leaves emitter 9 (at 19) in the last place.
    for (int i = 0; i < 11; ++i) candidates.Insert(Id(i), nullptr, 10.0 + i);
    candidates.Insert(Id(99), nullptr, 0.5);
    candidates.Insert(Id(98), nullptr, 1000.0);  // farther than all: dropped
    ASSERT_EQ(candidates.Count(), 11u);
    EXPECT_EQ(candidates[0].emitter, Id(99));
    EXPECT_EQ(candidates[10].emitter, Id(9));
    candidates.Clear();
    EXPECT_EQ(candidates.Count(), 0u);
}

TEST(LightSelection, TooSmallAListHoldsNothing)
{
    // With one place fewer than the capacity, 1 leaves no room. Capacity 0 is the edge case: an
    // unsigned 0 - 1 would wrap to a huge limit instead of none.
    for (std::size_t capacity : {0u, 1u}) {
        LightCandidates candidates(capacity);
        candidates.Insert(Id(1), nullptr, 1.0);
        EXPECT_EQ(candidates.Count(), 0u) << capacity;
    }
}

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

TEST(LightRecord, SpotLight)
{
    LocalLightRecord r;
    FillLightRecord(Spot(0.6f, 1.0f), VesselWorld(), r);
    EXPECT_EQ(r.type, kLightSpot);
    // Colours: offset 0 the third triple, 16 the first, 32 the second, each x intensity.
    EXPECT_FLOAT_EQ(r.colourC[0], 0.05f);
    // 0.8 x 0.5 = 0.4 from the first triple; the line above has 0.1 x 0.5 from the third, the one
    // below 0.2 x 0.5 from the second.
    EXPECT_FLOAT_EQ(r.colourA[1], 0.4f);
    EXPECT_FLOAT_EQ(r.colourB[2], 0.1f);
    EXPECT_FLOAT_EQ(r.range, 150.0f);
    EXPECT_FLOAT_EQ(r.attenuation[2], 0.001f);
    EXPECT_FLOAT_EQ(r.spot, 1.0f);
    // Half angles 0.3 and 0.5 give 1 / (0.9553 - 0.8776), about 12.86. The tolerance is wide
    // because the reciprocal of a small float difference magnifies rounding.
    EXPECT_NEAR(r.spotScale, 1.0 / (std::cos(0.3) - std::cos(0.5)), 1e-2);
    EXPECT_NEAR(r.cosPenumbra, std::cos(0.5), 1e-6);
    // Vessel (0, 2, 5): x' = 5 (vessel z along global x), y' = 2, z' = 10.
    EXPECT_NEAR(r.position[0], 5.0f, 1e-5f);
    EXPECT_NEAR(r.position[1], 2.0f, 1e-5f);
    EXPECT_NEAR(r.position[2], 10.0f, 1e-5f);
    // Direction vessel +z turned to global +x, normalised.
    EXPECT_NEAR(r.direction[0], 1.0f, 1e-6f);
    EXPECT_NEAR(r.direction[2], 0.0f, 1e-6f);
}

TEST(LightRecord, SpotWithEqualConesHasAHardFiniteEdge)
{
    LocalLightRecord r;
    FillLightRecord(Spot(0.8f, 0.8f), VesselWorld(), r);
    // Equal cones make the difference of the cosines 0, whose plain reciprocal would be infinite.
    // The scale has to stay finite yet large enough for a practically sharp edge.
    EXPECT_TRUE(std::isfinite(r.spotScale));
    EXPECT_GE(r.spotScale, 1.0e5f);
}

TEST(LightRecord, PointLightHasNoDirection)
{
    EmitterData e = Spot(0.6f, 1.0f);
    // The cone angles and the direction stay set, so the zeros below come from the type and not
    // from empty input.
    e.type = kLightPoint;
    LocalLightRecord r;
    FillLightRecord(e, VesselWorld(), r);
    EXPECT_EQ(r.type, kLightPoint);
    EXPECT_FLOAT_EQ(r.range, 150.0f);
    EXPECT_EQ(r.spot, 0.0f);
    EXPECT_EQ(r.direction[0], 0.0f);
    EXPECT_NEAR(r.position[2], 10.0f, 1e-5f);
}

TEST(LightRecord, DirectionalLightAfterASpotInTheSameSlotKeepsNothingOfIt)
{
    LocalLightRecord slot;
    FillLightRecord(Spot(0.6f, 1.0f), VesselWorld(), slot);  // frame 1
    EmitterData e;
    e.type = kLightDirectional;
    e.intensity = 1.0f;
    e.colour[0] = D3DXVECTOR3(1, 1, 1);
    // Transformed, this would give x = 7 and z = 10 - 7 = 3, so the zeros expected below show that
    // the position is left out rather than happening to be 0.
    e.position = D3DXVECTOR3(7, 7, 7);
    e.direction = D3DXVECTOR3(0, -1, 0);
    FillLightRecord(e, VesselWorld(), slot);  // frame 2
    EXPECT_EQ(slot.type, kLightDirectional);
    EXPECT_EQ(slot.spot, 0.0f);
    EXPECT_EQ(slot.spotScale, 0.0f);
    EXPECT_EQ(slot.cosPenumbra, 0.0f);
    EXPECT_EQ(slot.range, 0.0f);
    EXPECT_EQ(slot.position[0], 0.0f);  // no position for this type
    EXPECT_EQ(slot.position[2], 0.0f);
    // The vessel is turned about y, so a direction along -y comes through unchanged.
    EXPECT_NEAR(slot.direction[1], -1.0f, 1e-6f);
}

TEST(LightRecord, ZeroDirectionFallsBackToTheVesselAxis)
{
    EmitterData e = Spot(0.6f, 1.0f);
    // Normalising a zero vector would divide by 0 and give NaN. The fallback is vessel +z, which
    // this matrix turns to global +x.
    e.direction = D3DXVECTOR3(0, 0, 0);
    LocalLightRecord r;
    FillLightRecord(e, VesselWorld(), r);
    for (float c : r.direction) EXPECT_TRUE(std::isfinite(c));
    EXPECT_NEAR(r.direction[0], 1.0f, 1e-6f);
}
