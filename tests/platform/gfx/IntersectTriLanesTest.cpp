// The four-lane triangle test against the single one: every lane must report the same hit and,
// on a hit, the same distance bit for bit, over the rays the light map casts (vertical rays and
// rays towards the light from just above grid vertices), arbitrary rays, and special values.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/IntersectTriLanes.h"

namespace {

struct Triangle {
    D3DXVECTOR3 p0, p1, p2;
};

struct Ray {
    D3DXVECTOR3 origin, dir;
};

// Tests triangles[k] against rays from origins[k] along `dir` four at a time, in both forms of the
// lane test, and compares each lane with D3DXIntersectTri; returns how many lanes hit, so callers
// can show their cases hit at all.
int ExpectLanesMatch(const std::vector<Triangle>& triangles, const std::vector<D3DXVECTOR3>& origins,
                     const D3DXVECTOR3& dir)
{
    int hits = 0;
    for (size_t first = 0; first < triangles.size(); first += lanes::kCount) {
        const int count = static_cast<int>(std::min<size_t>(lanes::kCount, triangles.size() - first));
        // Unused lanes repeat the group's first triangle.
        lanes::Triangles t{};
        lanes::Points starts{};
        for (int k = 0; k < lanes::kCount; ++k) {
            const size_t from = first + static_cast<size_t>(k < count ? k : 0);
            const Triangle& triangle = triangles[from];
            t.p0x[k] = triangle.p0.x, t.p0y[k] = triangle.p0.y, t.p0z[k] = triangle.p0.z;
            t.p1x[k] = triangle.p1.x, t.p1y[k] = triangle.p1.y, t.p1z[k] = triangle.p1.z;
            t.p2x[k] = triangle.p2.x, t.p2y[k] = triangle.p2.y, t.p2z[k] = triangle.p2.z;
            starts.x[k] = origins[from].x, starts.y[k] = origins[from].y, starts.z[k] = origins[from].z;
        }
        lanes::Float4 distance;
        const unsigned mask = lanes::Bits(lanes::Intersect(t, starts, dir, distance));
        // The prepared form must agree with the one-step form lane for lane.
        lanes::Float4 preparedDistance;
        const unsigned preparedMask =
            lanes::Bits(lanes::Intersect(lanes::Prepare(t, dir), starts, preparedDistance));
        EXPECT_EQ(preparedMask, mask);
        for (int k = 0; k < count; ++k) {
            const Triangle& triangle = triangles[first + k];
            float expected = -1.0f;
            const bool hit = D3DXIntersectTri(&triangle.p0, &triangle.p1, &triangle.p2, &origins[first + k], &dir,
                                              nullptr, nullptr, &expected);
            const bool laneHit = (mask >> k) & 1u;
            EXPECT_EQ(laneHit, hit) << "triangle " << first + k;
            if (hit && laneHit) {
                ++hits;
                const float got = distance[k], prepared = preparedDistance[k];
                EXPECT_EQ(std::memcmp(&got, &expected, sizeof expected), 0)
                    << "triangle " << first + k << ": " << got << " against " << expected;
                EXPECT_EQ(std::memcmp(&prepared, &expected, sizeof expected), 0);
            }
        }
    }
    return hits;
}

int ExpectLanesMatch(const std::vector<Triangle>& triangles, const Ray& ray)
{
    return ExpectLanesMatch(triangles, std::vector<D3DXVECTOR3>(triangles.size(), ray.origin), ray.dir);
}

// A grid of n x n cells with random heights, two triangles per cell, as the terrain cuts it.
struct RandomGrid {
    RandomGrid(int n, std::mt19937& random) : n(n), heights((n + 1) * (n + 1))
    {
        std::uniform_real_distribution<float> height(0.0f, 60.0f);
        for (float& h : heights)
            h = height(random);
    }
    D3DXVECTOR3 Vertex(int x, int z) const
    {
        return {x - 128.0f, heights[static_cast<size_t>(z) * (n + 1) + x], z - 128.0f};
    }
    // The triangles around vertex (x, z), in the cells it is a corner of.
    std::vector<Triangle> Around(int x, int z) const
    {
        std::vector<Triangle> result;
        for (int j = std::max(z - 1, 0); j <= std::min(z, n - 1); ++j) {
            for (int i = std::max(x - 1, 0); i <= std::min(x, n - 1); ++i) {
                result.push_back({Vertex(i, j), Vertex(i, j + 1), Vertex(i + 1, j)});
                result.push_back({Vertex(i + 1, j), Vertex(i, j + 1), Vertex(i + 1, j + 1)});
            }
        }
        return result;
    }
    int n;
    std::vector<float> heights;
};

TEST(IntersectTriLanesTest, MatchesTheSingleTestOnTerrainRays)
{
    std::mt19937 random(5);
    const RandomGrid grid(24, random);
    const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
    std::vector<D3DXVECTOR3> lights = {{0.57735026f, -0.57735026f, 0.57735026f}, {0.0f, 1.0f, 0.0f},
                                       {0.99f, 0.01f, -0.1f}, {-0.3f, 0.8f, 0.5f}};
    std::vector<Triangle> spread;
    for (int j = 0; j <= grid.n; j += 3)
        for (int i = 0; i <= grid.n; i += 3)
            for (const Triangle& t : grid.Around(i, j))
                spread.push_back(t);
    int hits = 0;
    for (int z = 0; z <= grid.n; ++z) {
        for (int x = 0; x <= grid.n; ++x) {
            const D3DXVECTOR3 vertex = grid.Vertex(x, z);
            hits += ExpectLanesMatch(grid.Around(x, z), {{vertex.x, 10000.0f, vertex.z}, down});
            // Each triangle against the vertical rays through its own corners, as the light
            // map's downward pass lays them out.
            std::vector<Triangle> cornerTriangles;
            std::vector<D3DXVECTOR3> cornerOrigins;
            for (const Triangle& t : grid.Around(x, z)) {
                for (const D3DXVECTOR3* corner : {&t.p0, &t.p1, &t.p2}) {
                    cornerTriangles.push_back(t);
                    cornerOrigins.push_back({corner->x, 10000.0f, corner->z});
                }
            }
            hits += ExpectLanesMatch(cornerTriangles, cornerOrigins, down);
            for (const D3DXVECTOR3& light : lights)
                hits += ExpectLanesMatch(spread, {{vertex.x, vertex.y + 0.01f, vertex.z}, light});
        }
    }
    EXPECT_GT(hits, 1000);
}

TEST(IntersectTriLanesTest, MatchesTheSingleTestOnArbitraryRays)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
    auto point = [&] { return D3DXVECTOR3(coordinate(random), coordinate(random), coordinate(random)); };
    int hits = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<Triangle> triangles;
        std::vector<D3DXVECTOR3> origins;
        for (int k = 0; k < 7; ++k) {
            triangles.push_back({point(), point(), point()});
            origins.push_back(round % 2 ? point() : origins.empty() ? point() : origins[0]);
        }
        hits += ExpectLanesMatch(triangles, origins, point());
    }
    EXPECT_GT(hits, 1000);
}

TEST(IntersectTriLanesTest, MatchesTheSingleTestOnSpecialValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, nan, inf, -inf, tiny, 1e30f, -1e-30f};
    const Triangle base{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const Ray ray{{0.25f, 5, 0.125f}, {0, -1, 0}};
    int hits = 0;
    for (float value : values) {
        for (int slot = 0; slot < 9; ++slot) {
            Triangle t = base;
            (&t.p0.x)[slot] = value;
            hits += ExpectLanesMatch({t, base, t, t, base}, ray);
        }
        for (int slot = 0; slot < 6; ++slot) {
            Ray r = ray;
            (slot < 3 ? (&r.origin.x)[slot] : (&r.dir.x)[slot - 3]) = value;
            hits += ExpectLanesMatch({base, base}, r);
        }
    }
    ExpectLanesMatch({{base.p0, base.p0, base.p0}, {base.p0, base.p1, base.p1}}, ray);
    EXPECT_GT(hits, 0);
}

} // namespace
