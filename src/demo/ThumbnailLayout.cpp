// The thumbnail row's numbers. The row's y and the label line follow the classic formulas with
// the row's scale in place of 0.35, so at that scale they are bit for bit the same.
#include "demo/ThumbnailLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kLabelOffset = 40.0f;
constexpr int kLabelInset = 5;
// Room kept free between one label's box and the next label's text.
constexpr int kLabelGap = 4;
// A label wraps onto at most this many lines; the box clips anything taller.
constexpr int kLabelLines = 2;

}  // namespace

ThumbnailLayout LayOutThumbnails(int backBufferWidth, int backBufferHeight, int mapWidth, int mapHeight,
                                 int textLineHeight)
{
    ThumbnailLayout layout{};
    const float width = static_cast<float>(mapWidth);
    const float rowWidth = 8.0f * width;
    layout.scale = ThumbnailLayout::kNaturalScale;
    if (rowWidth > 0.0f && rowWidth * layout.scale > static_cast<float>(backBufferWidth))
        layout.scale = static_cast<float>(backBufferWidth) / rowWidth;
    layout.rowY = (static_cast<float>(backBufferHeight) - layout.scale * static_cast<float>(mapHeight)) / layout.scale;
    layout.labelScale = layout.scale / ThumbnailLayout::kNaturalScale;
    layout.slotPitch = width;

    // Pixels first, then into the labels' scaled space.
    const float labelY = (layout.rowY - kLabelOffset) * layout.scale;
    const int step = static_cast<int>(width * layout.scale);
    const float lineHeight = static_cast<float>(textLineHeight) * layout.labelScale;
    const float bottom = std::trunc(labelY) + lineHeight;
    const float top = bottom - kLabelLines * lineHeight;
    for (int k = 0; k < 8; ++k) {
        const int left = k * step + kLabelInset;
        const int right = k < 7 ? (k + 1) * step + kLabelInset - kLabelGap : std::max(left, backBufferWidth - kLabelInset);
        layout.labelBoxes[static_cast<size_t>(k)] = {
            static_cast<LONG>(std::lround(left / layout.labelScale)), static_cast<LONG>(std::lround(top / layout.labelScale)),
            static_cast<LONG>(std::lround(right / layout.labelScale)),
            static_cast<LONG>(std::lround(bottom / layout.labelScale))};
    }
    return layout;
}

RECT ThumbnailInterior(const ThumbnailLayout& layout, int slot, int textureWidth, int textureHeight)
{
    // The sprite places the quad at (slot * slotPitch, rowY) and scales its corners in floats.
    const float left = static_cast<float>(slot) * layout.slotPitch;
    const float x0 = left * layout.scale, x1 = (left + static_cast<float>(textureWidth)) * layout.scale;
    const float y0 = layout.rowY * layout.scale, y1 = (layout.rowY + static_cast<float>(textureHeight)) * layout.scale;
    return {static_cast<LONG>(std::ceil(x0)) + 1, static_cast<LONG>(std::ceil(y0)) + 1,
            static_cast<LONG>(std::floor(x1)) - 1, static_cast<LONG>(std::floor(y1)) - 1};
}
