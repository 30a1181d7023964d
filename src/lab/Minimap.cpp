// World to picture: the terrain's square fills the picture with north (+z) at the top; the view
// edges run out from the eye far enough to leave the picture whatever the camera's place.
#include "lab/Minimap.h"

#include <cmath>

namespace {

// A gap between cells, so the grid reads as patches even where neighbours share a shade.
constexpr float kCellGap = 1.0f;

}  // namespace

MinimapPicture LayOutMinimap(const MinimapView& view, float side)
{
    MinimapPicture picture;
    if (view.worldWidth <= 0.0f || view.worldDepth <= 0.0f || side <= 0.0f)
        return picture;
    const auto toX = [&](float x) { return (x / view.worldWidth + 0.5f) * side; };
    const auto toY = [&](float z) { return (0.5f - z / view.worldDepth) * side; };

    for (const MinimapPatch& patch : view.patches) {
        const float right = toX(patch.maxX);
        const float bottom = toY(patch.minZ);
        picture.cells.push_back({toX(patch.minX), toY(patch.maxZ), right - kCellGap, bottom - kCellGap, patch.drawn});
    }

    picture.eyeX = toX(view.eyeX);
    picture.eyeY = toY(view.eyeZ);
    const float reach = 2.0f * side;
    const auto end = [&](float dx, float dz, float& outX, float& outY) {
        const float length = std::hypot(dx, dz);
        outX = picture.eyeX;
        outY = picture.eyeY;
        if (length <= 0.0f)
            return;
        // Picture y runs against world z.
        outX += dx / length * reach;
        outY -= dz / length * reach;
    };
    end(view.leftX, view.leftZ, picture.leftEndX, picture.leftEndY);
    end(view.rightX, view.rightZ, picture.rightEndX, picture.rightEndY);
    return picture;
}
