// The two layers hand work is kept in over a change of the base: a sculpt layer holds how far
// the brushes moved each grid point (a change, not a height, so it lies as well over another
// base), a paint layer the blend-map texels the brush painted. Both are sparse.
#pragma once

#include <array>
#include <cstdint>

#include "layers/SparseTiles.h"

// Three blend maps of 32-bit texels, level 0, rows packed: what the paint layer reads and writes.
struct BlendMapBytes {
    int width = 0;
    int height = 0;
    std::array<std::uint8_t*, 3> maps{};
};

struct ConstBlendMapBytes {
    int width = 0;
    int height = 0;
    std::array<const std::uint8_t*, 3> maps{};
};

class SculptLayer {
public:
    SculptLayer() = default;
    SculptLayer(int width, int height) : delta(width, height) {}

    // Adds what moved between `before` and `now`, grid point by grid point.
    void AddDifference(const float* now, const float* before, int width, int height);
    // Each point moved by `strength` times its change, kept within 0 .. maxHeight.
    void Apply(float* heights, int width, int height, float maxHeight, float strength) const;
    const SparseTiles<float>& Delta() const { return delta; }
    int Width() const { return delta.Width(); }
    int Height() const { return delta.Height(); }

private:
    SparseTiles<float> delta;
};

// A painted texel: the three maps' four bytes each, in memory order.
struct PaintedTexel {
    bool painted = false;
    std::array<std::uint8_t, 12> bytes{};
};

class PaintLayer {
public:
    PaintLayer() = default;
    PaintLayer(int width, int height) : texels(width, height) {}

    // Takes every texel whose bytes differ between `before` and `now`, as `now` has it.
    void AddDifference(const ConstBlendMapBytes& now, const ConstBlendMapBytes& before);
    // Lays the painted texels over the maps. Between 0 and 1, `strength` mixes the nine weights
    // of each texel with those below, keeping their sum whole.
    void Apply(const BlendMapBytes& maps, float strength) const;
    const SparseTiles<PaintedTexel>& Texels() const { return texels; }
    int Width() const { return texels.Width(); }
    int Height() const { return texels.Height(); }

private:
    SparseTiles<PaintedTexel> texels;
};
