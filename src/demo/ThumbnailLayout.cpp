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

ThumbnailLayout LayOutThumbnails(int backBufferWidth, int backBufferHeight, int textLineHeight)
{
    ThumbnailLayout layout{};
    const float width = static_cast<float>(ThumbnailLayout::kSlotTexels);
    const float rowWidth = 8.0f * width;
    layout.scale = ThumbnailLayout::kNaturalScale;
    if (rowWidth > 0.0f && rowWidth * layout.scale > static_cast<float>(backBufferWidth))
        layout.scale = static_cast<float>(backBufferWidth) / rowWidth;
    layout.rowBottom = static_cast<float>(backBufferHeight);
    layout.rowY = (layout.rowBottom - layout.scale * width) / layout.scale;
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

ThumbnailPlacement PlaceThumbnail(const ThumbnailLayout& layout, int slot, int textureWidth, int textureHeight)
{
    if (textureWidth <= 0 || textureHeight <= 0)
        return {layout.scale, static_cast<float>(slot) * layout.slotPitch, layout.rowY};
    // The row's own formulas with this texture's scale: at the slot's width the factor is 1 and
    // every number is the row's, bit for bit.
    const float scale = layout.scale * (static_cast<float>(ThumbnailLayout::kSlotTexels) / static_cast<float>(textureWidth));
    return {scale, static_cast<float>(slot) * static_cast<float>(textureWidth),
            (layout.rowBottom - scale * static_cast<float>(textureHeight)) / scale};
}

RECT ThumbnailInterior(const ThumbnailLayout& layout, int slot, int textureWidth, int textureHeight)
{
    // The sprite scales the quad's corners in floats.
    const ThumbnailPlacement place = PlaceThumbnail(layout, slot, textureWidth, textureHeight);
    const float x0 = place.x * place.scale, x1 = (place.x + static_cast<float>(textureWidth)) * place.scale;
    const float y0 = place.y * place.scale, y1 = (place.y + static_cast<float>(textureHeight)) * place.scale;
    return {static_cast<LONG>(std::ceil(x0)) + 1, static_cast<LONG>(std::ceil(y0)) + 1,
            static_cast<LONG>(std::floor(x1)) - 1, static_cast<LONG>(std::floor(y1)) - 1};
}
