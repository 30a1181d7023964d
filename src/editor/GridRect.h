// A rectangle of grid points or texels, both ends included, and the few operations the editor
// needs on it. An empty rectangle (x1 < x0) is what "nothing changed" looks like.
#pragma once

#include <algorithm>

struct GridRect {
    int x0 = 0;
    int z0 = 0;
    int x1 = -1;
    int z1 = -1;

    bool Empty() const { return x1 < x0 || z1 < z0; }
    long long Count() const { return Empty() ? 0 : static_cast<long long>(x1 - x0 + 1) * (z1 - z0 + 1); }
    bool Contains(int x, int z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
    bool operator==(const GridRect& other) const
    {
        return (Empty() && other.Empty()) ||
               (x0 == other.x0 && z0 == other.z0 && x1 == other.x1 && z1 == other.z1);
    }
};

// The part of `r` inside a grid of width x height points.
inline GridRect ClipToGrid(const GridRect& r, int width, int height)
{
    GridRect clipped{std::max(r.x0, 0), std::max(r.z0, 0), std::min(r.x1, width - 1), std::min(r.z1, height - 1)};
    return clipped.Empty() ? GridRect{} : clipped;
}

inline GridRect Unite(const GridRect& a, const GridRect& b)
{
    if (a.Empty())
        return b;
    if (b.Empty())
        return a;
    return {std::min(a.x0, b.x0), std::min(a.z0, b.z0), std::max(a.x1, b.x1), std::max(a.z1, b.z1)};
}

inline GridRect Grow(const GridRect& r, int by)
{
    return r.Empty() ? r : GridRect{r.x0 - by, r.z0 - by, r.x1 + by, r.z1 + by};
}
