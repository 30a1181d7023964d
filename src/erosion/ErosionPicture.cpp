// Each picture cell shows the largest value of the map cells it covers, so a river one cell wide
// stays visible when the map is shrunk.
#include "erosion/ErosionPicture.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<float> Shrunk(const std::vector<float>& values, int width, int height, int side)
{
    std::vector<float> cells(static_cast<std::size_t>(side) * side, 0.0f);
    for (int z = 0; z < height; ++z)
        for (int x = 0; x < width; ++x) {
            // Integer division keeps the index below side: with width 512 and side 128, x = 511
            // lands in column 127. When side is larger than the map, cells that no map cell falls
            // into stay 0.
            float& cell = cells[static_cast<std::size_t>(z * side / height) * side + static_cast<std::size_t>(x * side / width)];
            cell = std::max(cell, values[static_cast<std::size_t>(z) * width + x]);
        }
    return cells;
}

void ScaleToOne(std::vector<float>& values)
{
    // A map with nothing above 0 becomes all zeros instead of being divided by 0.
    const float most = values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
    for (float& v : values)
        v = most > 0.0f && std::isfinite(v) ? std::clamp(v / most, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

ErosionPicture PictureOf(const ErosionMaps& maps, int side)
{
    ErosionPicture picture;
    if (maps.Empty() || side < 1 || maps.width < 1 || maps.height < 1)
        return picture;
    picture.side = side;
    std::vector<float> flow(maps.flow.size());
    // log1p keeps dry cells at 0 and lifts weak flows: beside a strongest flow of 1000, a flow of
    // 10 shows as about 0.35, not 0.01.
    for (std::size_t i = 0; i < flow.size(); ++i)
        flow[i] = std::log1p(std::max(0.0f, maps.flow[i]));
    picture.flow = Shrunk(flow, maps.width, maps.height, side);
    picture.deposition = Shrunk(maps.deposition, maps.width, maps.height, side);
    ScaleToOne(picture.flow);
    ScaleToOne(picture.deposition);
    return picture;
}
