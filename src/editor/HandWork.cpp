/*
 * Copies a terrain's heights and the level 0 texels of its three blend maps into a snapshot, and
 * later compares the live maps with it. CaptureBuiltMaps has to run before the first edit, or that
 * edit counts as part of the base. AddHandWork then hands the current and the old values to the
 * layer stack as a difference. Heights and paint are judged separately, so blend maps that cannot
 * be read do not hold back the sculpting.
 */
#include "editor/HandWork.h"

#include <algorithm>

#include "heightfield/HeightMap.h"

namespace {

// The three maps' level 0, packed; false when any is missing, unreadable, not 32-bit or not of
// one size.
bool ReadBlendMaps(const BlendLayers3& layers, int& width, int& height, std::array<std::vector<std::uint8_t>, 3>& bytes)
{
    for (size_t k = 0; k < layers.size(); ++k) {
        TextureLayer* layer = layers[k];
        // Width and height are taken from the first map, so the size test starts with the second.
        if (!layer || layer->BytesPerElement() != 4 || (k > 0 && (layer->Width() != width || layer->Height() != height)))
            return false;
        width = layer->Width();
        height = layer->Height();
        bytes[k].resize(static_cast<size_t>(width) * height * 4);
        if (!layer->Read({0, 0, width - 1, height - 1}, bytes[k].data()))
            return false;
    }
    return true;
}

}  // namespace

BuiltMaps CaptureBuiltMaps(const HeightMap& heights, const BlendLayers3& blendLayers)
{
    BuiltMaps built;
    built.width = heights.width;
    built.height = heights.height;
    built.heights.assign(heights.heights, heights.heights + static_cast<size_t>(heights.width) * heights.height);
    // A failure at the second or third map leaves the earlier ones filled. All are emptied,
    // because AddHandWork looks only at the first to see whether paint was captured.
    if (!ReadBlendMaps(blendLayers, built.blendWidth, built.blendHeight, built.blendMaps))
        built.blendMaps = {};
    return built;
}

bool AddHandWork(const BuiltMaps& built, const HeightMap& heights, const BlendLayers3& blendLayers, LayerStack& stack)
{
    bool added = false;
    // The sizes are compared first because std::equal walks the live heights for as many values as
    // the snapshot holds.
    if (heights.heights && built.width == heights.width && built.height == heights.height &&
        !std::equal(built.heights.begin(), built.heights.end(), heights.heights)) {
        stack.TopSculpt(built.width, built.height).AddDifference(heights.heights, built.heights.data(), built.width,
                                                                 built.height);
        added = true;
    }
    int width = 0, height = 0;
    std::array<std::vector<std::uint8_t>, 3> now;
    if (!built.blendMaps[0].empty() && ReadBlendMaps(blendLayers, width, height, now) && width == built.blendWidth &&
        height == built.blendHeight && now != built.blendMaps) {
        stack.TopPaint(width, height)
            .AddDifference({width, height, {now[0].data(), now[1].data(), now[2].data()}},
                           {width, height, {built.blendMaps[0].data(), built.blendMaps[1].data(), built.blendMaps[2].data()}});
        added = true;
    }
    return added;
}
