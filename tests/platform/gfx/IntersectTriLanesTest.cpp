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

// Tests triangles[k] against rays[k] four at a time (the last group may be short; all rays share
// the first ray's direction) and compares each lane with D3DXIntersectTri; returns how many lanes
// hit, so callers can show their cases hit at all.
int ExpectLanesMatch(const std::vector<Triangle>& triangles, const std::vector<D3DXVECTOR3>& origins,
                     const D3DXVECTOR3& dir)
{
    int hits = 0;
    for (size_t first = 0; first < triangles.size(); first += TriangleLanes::kLanes) {
        const int count = static_cast<int>(std::min<size_t>(TriangleLanes::kLanes, triangles.size() - first));
        TriangleLanes lanes{};
        PointLanes starts{};
        for (int k = 0; k < count; ++k) {
            lanes.Set(k, triangles[first + k].p0, triangles[first + k].p1, triangles[first + k].p2);
            starts.Set(k, origins[first + k]);
        }
        float distance[TriangleLanes::kLanes];
        const unsigned mask = IntersectTriLanes(lanes, count, starts, dir, distance);
        EXPECT_EQ(mask >> count, 0u) << "lanes past the count must not report";
        for (int k = 0; k < count; ++k) {
            const Triangle& t = triangles[first + k];
            float expected = -1.0f;
            const bool hit =
                D3DXIntersectTri(&t.p0, &t.p1, &t.p2, &origins[first + k], &dir, nullptr, nullptr, &expected);
            const bool laneHit = (mask >> k) & 1u;
            EXPECT_EQ(laneHit, hit) << "triangle " << first + k;
            if (hit && laneHit) {
                ++hits;
                EXPECT_EQ(std::memcmp(&distance[k], &expected, sizeof expected), 0)
                    << "triangle " << first + k << ": " << distance[k] << " against " << expected;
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
