// A cell with corners A = (x, z), B = (x, z + 1) and A + 1 = (x + 1, z) is drawn as triangles
// (A, B, A + 1) and (B, B + 1, A + 1): the diagonal runs from B to A + 1, so which triangle a
// point lies in is whether its offsets into the cell sum to more than one.
#include "lab/GroundClearance.h"

#include <algorithm>
#include <cstddef>

#include "camera/Camera.h"
#include "heightfield/HeightMap.h"

std::optional<float> GroundHeightUnder(const HeightMap& ground, float x, float z)
{
    const int width = ground.width, depth = ground.height;
    if (!ground.heights || width < 2 || depth < 2)
        return std::nullopt;
    // The inverse of the grid's placement, grid point (i, j) at (i - width / 2, j - depth / 2).
    const float gridX = x + static_cast<float>(width) * 0.5f;
    const float gridZ = z + static_cast<float>(depth) * 0.5f;
    if (!(gridX >= 0.0f && gridX <= static_cast<float>(width - 1) && gridZ >= 0.0f &&
          gridZ <= static_cast<float>(depth - 1)))
        return std::nullopt;

    // The last row and column of grid points belong to the cells before them.
    const int cellX = std::min(static_cast<int>(gridX), width - 2);
    const int cellZ = std::min(static_cast<int>(gridZ), depth - 2);
    const float u = gridX - static_cast<float>(cellX);
    const float v = gridZ - static_cast<float>(cellZ);
    const auto at = [&](int i, int j) {
        return ground.heights[static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)];
    };
    const float a = at(cellX, cellZ), aNext = at(cellX + 1, cellZ);
    const float b = at(cellX, cellZ + 1), bNext = at(cellX + 1, cellZ + 1);
    if (u + v <= 1.0f)
        return a + u * (aNext - a) + v * (b - a);
    return bNext + (1.0f - u) * (b - bNext) + (1.0f - v) * (aNext - bNext);
}

bool KeepAboveGround(Camera& camera, const HeightMap& ground)
{
    const D3DXVECTOR3& eye = *camera.GetEyePt();
    const std::optional<float> height = GroundHeightUnder(ground, eye.x, eye.z);
    if (!height || eye.y >= *height + kGroundClearance)
        return false;
    camera.SetEyeHeight(*height + kGroundClearance);
    return true;
}
