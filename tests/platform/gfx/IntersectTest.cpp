// Ray tests: the single-triangle rules, the nearest-hit search over a mesh built from them,
// and the box probe.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "MeshTestSupport.h"

namespace {

// A right triangle in the plane y = 0: p0 at the origin, p1 one step along z, p2 one along x.
// A point p0 + u (p1 - p0) + v (p2 - p0) is (v, 0, u).
const D3DXVECTOR3 kP0(0, 0, 0), kP1(0, 0, 1), kP2(1, 0, 0);

// One ray against the triangle kP0, kP1, kP2. The direction need not have length 1: dist counts in
// lengths of dir. On a miss, u, v and dist of the case are not read.
struct TriCase {
    const char* name;
    D3DXVECTOR3 origin, dir;
    bool hit;
    float u, v, dist;
};

class IntersectTriTest : public ::testing::TestWithParam<TriCase> {};

TEST_P(IntersectTriTest, FollowsTheRules)
{
    const TriCase& c = GetParam();
    // No case expects -7, so it shows whether an output was written. A miss must leave the three
    // of them alone.
    float u = -7, v = -7, dist = -7;
    const BOOL hit = D3DXIntersectTri(&kP0, &kP1, &kP2, &c.origin, &c.dir, &u, &v, &dist);
    ASSERT_EQ(hit != FALSE, c.hit);
    if (c.hit) {
        // Exact comparison works because the cases use numbers such as 0.125, 0.25 and 5, which a
        // float holds without rounding.
        EXPECT_EQ(u, c.u);
        EXPECT_EQ(v, c.v);
        EXPECT_EQ(dist, c.dist);
    } else {
        EXPECT_EQ(u, -7);
        EXPECT_EQ(v, -7);
        EXPECT_EQ(dist, -7);
    }
}

// HitFromAbove meets the plane at (0.25, 0, 0.125), and since a point is (v, 0, u) this gives u =
// 0.125 and v = 0.25. With a direction of length 2 the same drop of 5 counts as 2.5, and with
// length 0.5 as 10. JustPastTheLongEdge has u + v = 1 + 1/2^22, which a float can still tell from
// 1, so the edge itself is a hit and the smallest step tried beyond it is not. The case names
// become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntersectTriTest,
    ::testing::Values(
        TriCase{"HitFromAbove", {0.25f, 5, 0.125f}, {0, -1, 0}, true, 0.125f, 0.25f, 5},
        TriCase{"MissBesideTheTriangle", {2, 5, 2}, {0, -1, 0}, false, 0, 0, 0},
        TriCase{"BackFaceHitFromBelow", {0.25f, -5, 0.125f}, {0, 1, 0}, true, 0.125f, 0.25f, 5},
        TriCase{"TriangleBehindTheOrigin", {0.25f, 5, 0.125f}, {0, 1, 0}, false, 0, 0, 0},
        TriCase{"ThroughEdgeP0P2", {0.5f, 5, 0}, {0, -1, 0}, true, 0, 0.5f, 5},
        TriCase{"ThroughEdgeP0P1", {0, 5, 0.5f}, {0, -1, 0}, true, 0.5f, 0, 5},
        TriCase{"ThroughTheLongEdge", {0.5f, 5, 0.5f}, {0, -1, 0}, true, 0.5f, 0.5f, 5},
        TriCase{"ThroughVertexP0", {0, 5, 0}, {0, -1, 0}, true, 0, 0, 5},
        TriCase{"ThroughVertexP2", {1, 5, 0}, {0, -1, 0}, true, 0, 1, 5},
        TriCase{"JustPastTheLongEdge", {0.5f, 5, 0.5f + 1.0f / (1 << 22)}, {0, -1, 0}, false, 0, 0, 0},
        TriCase{"RayInThePlane", {-1, 0, 0.25f}, {1, 0, 0}, false, 0, 0, 0},
        TriCase{"RayParallelAbove", {-1, 1, 0.25f}, {1, 0, 0}, false, 0, 0, 0},
        TriCase{"LongDirectionShortensDistance", {0.25f, 5, 0.125f}, {0, -2, 0}, true, 0.125f, 0.25f, 2.5f},
        TriCase{"ShortDirectionLengthensDistance", {0.25f, 5, 0.125f}, {0, -0.5f, 0}, true, 0.125f, 0.25f, 10},
        TriCase{"OriginOnTheTriangle", {0.25f, 0, 0.125f}, {0, -1, 0}, true, 0.125f, 0.25f, 0}),
    [](const ::testing::TestParamInfo<TriCase>& info) { return std::string(info.param.name); });

// The nulls stand for u, v and distance. The return value alone must still be right.
TEST(IntersectTriTest, NullOutputsAreAllowed)
{
    const D3DXVECTOR3 origin(0.25f, 5, 0.125f), dir(0, -1, 0);
    EXPECT_TRUE(D3DXIntersectTri(&kP0, &kP1, &kP2, &origin, &dir, nullptr, nullptr, nullptr));
}

TEST(IntersectTriTest, NaNIsAMiss)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const D3DXVECTOR3 origin(nan, 5, 0.125f), dir(0, -1, 0);
    float dist = 0;
    // Comparisons with NaN are false. A test that only rejects values out of range, such as u < 0,
    // would let NaN through as a hit, so the range checks have to be written to fail on it.
    EXPECT_FALSE(D3DXIntersectTri(&kP0, &kP1, &kP2, &origin, &dir, nullptr, nullptr, &dist));
}

// Laid over the raw bytes of the hit buffer, so the order and size of the fields must match what
// D3DXIntersect writes: the face number, then three floats.
struct HitRecord {
    DWORD faceIndex;
    float u, v, dist;
};

// Two copies of the triangle, the lower one (y = 0) first and the upper one (y = 1) second.
ComPtr<ID3DXMesh> StackedMesh(IDirect3DDevice9* device)
{
    // The upper corners are listed in the same order as the lower ones, so a vertical ray meets
    // both faces at the same u and v. The test below relies on that.
    return MakeMesh(device, {kP0, kP1, kP2, {0, 1, 0}, {0, 1, 1}, {1, 1, 0}}, {0, 1, 2, 3, 4, 5});
}

TEST(IntersectMeshTest, NearestOfTwoStackedFaces)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = StackedMesh(device.get());
    ASSERT_TRUE(mesh);
    struct {
        D3DXVECTOR3 origin, dir;
        DWORD face;
        float dist;
    } cases[] = {
        {{0.25f, 5, 0.125f}, {0, -1, 0}, 1, 4},  // from above: the upper face
        {{0.25f, -5, 0.125f}, {0, 1, 0}, 0, 5},  // from below: the lower face, seen from its back
        {{0.25f, 0.5f, 0.125f}, {0, 1, 0}, 1, 0.5f}, // between them, upwards: the lower one lies behind
    };
    for (const auto& c : cases) {
        BOOL hit = FALSE;
        // None of these starting values is a right answer in the cases, so an output that is not
        // written makes a check fail.
        DWORD face = 99, count = 0;
        float u = -1, v = -1, dist = -1;
        ID3DXBuffer* all = nullptr;
        ASSERT_EQ(D3DXIntersect(mesh.get(), &c.origin, &c.dir, &hit, &face, &u, &v, &dist, &all, &count), D3D_OK);
        // Takes over the buffer at once, so it is released even when a fatal check below leaves
        // the test early.
        ComPtr<ID3DXBuffer> allHits(all);
        EXPECT_TRUE(hit);
        EXPECT_EQ(face, c.face);
        EXPECT_EQ(dist, c.dist);
        EXPECT_EQ(u, 0.125f);
        EXPECT_EQ(v, 0.25f);
        // The ray that starts at y = 0.5 has the lower face behind it and meets one face. The
        // other two pass through both, and the count covers both, not just the nearest.
        const DWORD expectedCount = c.origin.y == 0.5f ? 1 : 2;
        EXPECT_EQ(count, expectedCount);
        ASSERT_TRUE(allHits);
        ASSERT_EQ(allHits->GetBufferSize(), expectedCount * sizeof(HitRecord));
        const auto* records = static_cast<const HitRecord*>(allHits->GetBufferPointer());
        for (DWORD i = 0; i < expectedCount; ++i) {
            EXPECT_EQ(records[i].u, 0.125f);
            EXPECT_EQ(records[i].v, 0.25f);
            if (i > 0) {
                // The records come in order of face number, not of distance: from above, face 0 at
                // distance 5 precedes face 1 at distance 4.
                EXPECT_LT(records[i - 1].faceIndex, records[i].faceIndex);
            }
        }
    }
}

TEST(IntersectMeshTest, FirstFaceWinsATie)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    // Three faces over the same three corners give exactly equal distances. The lowest face number
    // must win, while the count still reports 3.
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), {kP0, kP1, kP2}, {0, 1, 2, 0, 1, 2, 0, 1, 2});
    ASSERT_TRUE(mesh);
    const D3DXVECTOR3 origin(0.25f, 5, 0.125f), dir(0, -1, 0);
    BOOL hit = FALSE;
    DWORD face = 99, count = 0;
    ASSERT_EQ(D3DXIntersect(mesh.get(), &origin, &dir, &hit, &face, nullptr, nullptr, nullptr, nullptr, &count),
              D3D_OK);
    EXPECT_TRUE(hit);
    EXPECT_EQ(face, 0u);
    EXPECT_EQ(count, 3u);
}

TEST(IntersectMeshTest, MissClearsTheOutputs)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = StackedMesh(device.get());
    const D3DXVECTOR3 origin(3, 5, 3), dir(0, -1, 0);
    BOOL hit = TRUE;
    DWORD face = 99, count = 99;
    float u = 9, v = 9, dist = 9;
    // The address of face serves only as a pointer that is not null, to show that a miss
    // overwrites it. It is never followed and must never be released.
    ID3DXBuffer* all = reinterpret_cast<ID3DXBuffer*>(&face);
    ASSERT_EQ(D3DXIntersect(mesh.get(), &origin, &dir, &hit, &face, &u, &v, &dist, &all, &count), D3D_OK);
    EXPECT_FALSE(hit);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(all, nullptr);
    // Here the mesh query differs from D3DXIntersectTri, which leaves its distance untouched on a
    // miss.
    EXPECT_EQ(dist, 0.0f);
}

TEST(IntersectMeshTest, RefusesBadArguments)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ComPtr<ID3DXMesh> mesh = StackedMesh(device.get());
    const D3DXVECTOR3 origin(0.25f, 5, 0.125f), dir(0, -1, 0);
    BOOL hit = TRUE;
    EXPECT_EQ(D3DXIntersect(nullptr, &origin, &dir, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXIntersect(mesh.get(), nullptr, &dir, &hit, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    // The hit flag is the one output that may not be null. The calls above pass null for the
    // others as well, and NearestOfTwoStackedFaces and FirstFaceWinsATie show that such outputs
    // are optional.
    EXPECT_EQ(D3DXIntersect(mesh.get(), &origin, &dir, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
}

TEST(IntersectMeshTest, FaceWithVertexOutOfRangeIsSkipped)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    // The mesh has 3 vertices, so index 60000 in the first face points far outside them. That face
    // must be passed over without reading the vertex, yet it keeps its number: the good face is
    // reported as 1, not 0.
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), {kP0, kP1, kP2}, {0, 1, 60000, 0, 1, 2});
    const D3DXVECTOR3 origin(0.25f, 5, 0.125f), dir(0, -1, 0);
    BOOL hit = FALSE;
    DWORD face = 99;
    ASSERT_EQ(D3DXIntersect(mesh.get(), &origin, &dir, &hit, &face, nullptr, nullptr, nullptr, nullptr, nullptr),
              D3D_OK);
    EXPECT_TRUE(hit);
    EXPECT_EQ(face, 1u);
}

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 for equal. Copying with memcpy is
// the permitted way to read the bytes of a float as an integer.
std::uint32_t Bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// The mesh query must be exactly the minimum over single-triangle tests, bit for bit, so a caller
// that tests pre-selected faces (the light map) agrees with it.
TEST(IntersectMeshTest, AgreesBitForBitWithTheTriangleTest)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    // The fixed seed makes a failing ray number mean the same ray on the next run.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> height(-3.0f, 3.0f), spread(-4.0f, 4.0f), tilt(-0.3f, 0.3f);
    // Eight cells a side give 9 * 9 = 81 vertices and 128 faces. The grid spans -4 to 4 in x and
    // z, the same range the ray origins are drawn from.
    constexpr int kCells = 8;
    std::vector<D3DXVECTOR3> positions;
    std::vector<WORD> indices;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            positions.push_back({x - kCells * 0.5f, height(random), z - kCells * 0.5f});
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            // Here a is the corner at row r, column c, and b the corner one row further. The first
            // cell has a = 0 and b = 9 and yields the faces 0, 9, 1 and 9, 10, 1. The largest
            // index is 80, well within a WORD.
            const WORD a = static_cast<WORD>(r * (kCells + 1) + c), b = static_cast<WORD>(a + kCells + 1);
            for (WORD i : {a, b, static_cast<WORD>(a + 1), b, static_cast<WORD>(b + 1), static_cast<WORD>(a + 1)})
                indices.push_back(i);
        }
    ComPtr<ID3DXMesh> mesh = MakeMesh(device.get(), positions, indices);
    ASSERT_TRUE(mesh);

    // Random rays, then rays straight down through every grid point, where several faces tie.
    std::vector<std::pair<D3DXVECTOR3, D3DXVECTOR3>> rays;
    // Origins lie between 7 and 13 and the surface between -3 and 3, so each ray starts above the
    // mesh. The y direction is -1 or steeper, so it always heads down.
    for (int ray = 0; ray < 4000; ++ray)
        rays.push_back({{spread(random), 10.0f + height(random), spread(random)},
                        {tilt(random), -1.0f - std::abs(tilt(random)), tilt(random)}});
    // A ray through an inner grid point meets the corner shared by six faces, which tests that
    // both searches choose the same face number on a tie.
    for (const D3DXVECTOR3& p : positions)
        rays.push_back({{p.x, 20.0f, p.z}, {0.0f, -1.0f, 0.0f}});

    int hits = 0;
    for (size_t ray = 0; ray < rays.size(); ++ray) {
        const auto& [origin, dir] = rays[ray];
        BOOL hit = FALSE;
        DWORD face = 0;
        float u = 0, v = 0, dist = 0;
        ASSERT_EQ(D3DXIntersect(mesh.get(), &origin, &dir, &hit, &face, &u, &v, &dist, nullptr, nullptr), D3D_OK);

        bool expectHit = false;
        HitRecord best{};
        // Tries each face in rising order as the reference result. The positions and indices must
        // be the very ones the mesh was built from, or the two searches would not see the same
        // numbers.
        for (DWORD f = 0; f < indices.size() / 3; ++f) {
            HitRecord r{f, 0, 0, 0};
            // The first hit is taken whatever its distance, since best holds nothing yet. After
            // that only a strictly smaller distance replaces it, so the lowest face number wins a
            // tie, as in the mesh query.
            if (D3DXIntersectTri(&positions[indices[3 * f]], &positions[indices[3 * f + 1]],
                                 &positions[indices[3 * f + 2]], &origin, &dir, &r.u, &r.v, &r.dist) &&
                (!expectHit || r.dist < best.dist)) {
                best = r;
                expectHit = true;
            }
        }
        // Fatal, because one disagreement is enough and thousands of rays could otherwise repeat
        // it.
        ASSERT_EQ(hit != FALSE, expectHit) << "ray " << ray;
        if (!expectHit)
            continue;
        ++hits;
        ASSERT_EQ(face, best.faceIndex) << "ray " << ray;
        ASSERT_EQ(Bits(dist), Bits(best.dist)) << "ray " << ray;
        ASSERT_EQ(Bits(u), Bits(best.u)) << "ray " << ray;
        ASSERT_EQ(Bits(v), Bits(best.v)) << "ray " << ray;
    }
    // Most rays must meet the mesh for the comparison to mean anything.
    EXPECT_GT(static_cast<size_t>(hits), rays.size() / 2);
}

// One ray against the box from (0, 0, 0) to (1, 1, 1). Only whether they meet is asked, since the
// probe returns no distance.
struct BoxCase {
    const char* name;
    D3DXVECTOR3 origin, dir;
    bool meets;
};

class BoxBoundProbeTest : public ::testing::TestWithParam<BoxCase> {};

// Closed means that the border belongs to the box: a ray that only touches a face, an edge or a
// corner meets it.
TEST_P(BoxBoundProbeTest, MeetsTheClosedUnitBox)
{
    const BoxCase& c = GetParam();
    const D3DXVECTOR3 min(0, 0, 0), max(1, 1, 1);
    EXPECT_EQ(D3DXBoxBoundProbe(&min, &max, &c.origin, &c.dir) != FALSE, c.meets);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// TouchingAnEdge is within the box in x from t = 1 to 2 and in y from 0 to 1, so only t = 1 is
// shared and that is enough. Moving the origin to x = 2.001 makes x begin at 1.001, after y has
// ended, and the ray misses. The parallel cases have zero components in dir, where position alone
// decides. With no direction at all, an origin inside still counts as a meeting.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxBoundProbeTest,
    ::testing::Values(BoxCase{"StraightHit", {0.5f, 5, 0.5f}, {0, -1, 0}, true},
                      BoxCase{"DiagonalHit", {-1, -1, -1}, {1, 1, 1}, true},
                      BoxCase{"MissBeside", {2, 5, 2}, {0, -1, 0}, false},
                      BoxCase{"BoxBehindTheOrigin", {0.5f, 5, 0.5f}, {0, 1, 0}, false},
                      BoxCase{"SlidingAlongAFace", {1, 5, 0.5f}, {0, -1, 0}, true},
                      BoxCase{"TouchingAnEdge", {2, 0, 0.5f}, {-1, 1, 0}, true},
                      BoxCase{"PassingAnEdgeClosely", {2.001f, 0, 0.5f}, {-1, 1, 0}, false},
                      BoxCase{"TouchingACorner", {2, 2, 2}, {-1, -1, -1}, true},
                      BoxCase{"OriginInside", {0.5f, 0.5f, 0.5f}, {0.3f, -0.2f, 0.9f}, true},
                      BoxCase{"OriginInsideStandingStill", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, true},
                      BoxCase{"OriginOnAFacePointingAway", {1, 0.5f, 0.5f}, {1, 0, 0}, true},
                      BoxCase{"ParallelOutsideTheSlab", {2, 0.5f, -5}, {0, 0, 1}, false},
                      BoxCase{"ParallelInsideTheSlab", {0.5f, 0.5f, -5}, {0, 0, 1}, true},
                      BoxCase{"ParallelOnTheSlabBorder", {0, 1, -5}, {0, 0, 1}, true},
                      BoxCase{"NaNOrigin", {kNaN, 0.5f, 0.5f}, {0, 0, 1}, false},
                      BoxCase{"NaNDirection", {0.5f, 5, 0.5f}, {0, kNaN, 0}, false}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(BoxBoundProbeTest, EmptyBoxIsNeverMet)
{
    // Each minimum lies above its maximum, so no point is inside. The down ray crosses the y
    // borders at t = -9995 and 10005. A probe that merely sorted the two would take this for a
    // huge box around the origin and report a hit.
    const D3DXVECTOR3 min(10000, 10000, 10000), max(-10000, -10000, -10000);
    const D3DXVECTOR3 origin(0, 5, 0), down(0, -1, 0), still(0, 0, 0);
    EXPECT_FALSE(D3DXBoxBoundProbe(&min, &max, &origin, &down));
    // Without a direction only the position counts, and 5 is not at least 10000, so the origin is
    // outside.
    EXPECT_FALSE(D3DXBoxBoundProbe(&min, &max, &origin, &still));
}

} // namespace
