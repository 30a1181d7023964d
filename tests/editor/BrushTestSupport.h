// Small height grids and blend maps for the brush tests, held in plain vectors.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "editor/GroundPaint.h"
#include "editor/HeightBrush.h"

namespace brush_test {

// Keeps heights and blend weights in vectors and hands the brushes views that point into them, so
// what a dab writes shows at once in the owner. A view must therefore not outlive its Grid or
// BlendMaps, nor a resize of the vectors. DabAt fills in place and time only and leaves the rest
// of the dab at its defaults.
struct Grid {
    int width = 0;
    int height = 0;
    float maxHeight = 30.0f;
    std::vector<float> heights;

    Grid(int w, int h, const std::function<float(int, int)>& shape, float top = 30.0f)
        : width(w), height(h), maxHeight(top), heights(static_cast<size_t>(w) * h)
    {
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x)
                heights[static_cast<size_t>(z) * w + x] = shape(x, z);
    }
    float& At(int x, int z) { return heights[static_cast<size_t>(z) * width + x]; }
    HeightField Field() { return {heights.data(), width, height, maxHeight}; }
};

// Three blend maps of `side` x `side` BGRA texels, every texel all ground `ground`.
struct BlendMaps {
    int side = 0;
    std::array<std::vector<unsigned char>, 3> maps;

    BlendMaps(int s, int ground) : side(s)
    {
        for (auto& map : maps)
            map.assign(static_cast<size_t>(s) * s * 4, 0);
        // Ground 5 goes to map 5 / 3 = 1, at byte GroundByte(5) of each four-byte texel. The other
        // bytes stay 0, so every texel already sums to kWeightTotal.
        for (int i = 0; i < s * s; ++i)
            maps[static_cast<size_t>(ground / 3)][static_cast<size_t>(i) * 4 + static_cast<size_t>(GroundByte(ground))] =
                kWeightTotal;
    }
    BlendLayers Layers()
    {
        BlendLayers layers;
        layers.width = layers.height = side;
        for (size_t k = 0; k < 3; ++k) {
            layers.bits[k] = maps[k].data();
            layers.pitch[k] = side * 4;
        }
        return layers;
    }
};

inline BrushDab DabAt(float x, float z, float seconds)
{
    BrushDab dab;
    dab.x = x;
    dab.z = z;
    dab.seconds = seconds;
    return dab;
}

}  // namespace brush_test
