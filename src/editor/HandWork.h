// The hand work on a terrain told apart from the base it was built on: the maps as they were
// before the first stroke, and what moved since, laid into the layer stack when the base is
// about to change so that the work outlives it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "editor/TextureLayer.h"
#include "layers/LayerStack.h"

class HeightMap;

struct BuiltMaps {
    int width = 0;
    int height = 0;
    std::vector<float> heights;
    int blendWidth = 0;
    int blendHeight = 0;
    std::array<std::vector<std::uint8_t>, 3> blendMaps;  // level 0, rows packed; all empty when unreadable
};

using BlendLayers3 = std::array<TextureLayer*, 3>;

BuiltMaps CaptureBuiltMaps(const HeightMap& heights, const BlendLayers3& blendLayers);
// Adds what moved since `built`: the heights' changes to the stack's top sculpt layer, the
// painted texels to its top paint layer, each made only when there is something to hold. True
// when anything was added.
bool AddHandWork(const BuiltMaps& built, const HeightMap& heights, const BlendLayers3& blendLayers, LayerStack& stack);
