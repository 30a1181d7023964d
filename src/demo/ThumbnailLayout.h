// Where the row of map thumbnails and their labels go on a back buffer of a given size. Every
// thumbnail is drawn as large as a 256 x 256 map's at the row's scale, whatever the size of its
// own texture, so the row and its labels look the same at every map size; at 256 the numbers are
// the classic ones. A window too narrow for the row shrinks row and labels together, and each
// label gets a box of its own that never reaches its neighbour.
#pragma once

#include <array>

#include "platform/gfx/D3DX9.h"

struct ThumbnailLayout {
    static constexpr float kNaturalScale = 0.35f;
    // The texture width every thumbnail is drawn as: the demo's classic map size.
    static constexpr int kSlotTexels = 256;

    // Sprite scale of a kSlotTexels-wide thumbnail, the row's y in that scaled space, and how far
    // apart the slots start in it.
    float scale;
    float rowY;
    float slotPitch;
    // The row's bottom edge in pixels.
    float rowBottom;
    // Sprite scale of the labels: 1 at the natural scale.
    float labelScale;
    // Per slot, in the labels' scaled space: the box a label is wrapped and clipped to, its
    // bottom one text line below the classic label line, so a one-line label stands where it
    // always did and a longer one grows upwards.
    std::array<RECT, 8> labelBoxes;
};

// textLineHeight is the font's height of one line of text, in pixels.
ThumbnailLayout LayOutThumbnails(int backBufferWidth, int backBufferHeight, int textLineHeight);

// How the sprite draws a texture of `textureWidth` x `textureHeight` texels in `slot`: its scale,
// and its top-left corner in that scaled space. The thumbnail is the slot's width and stands on
// the window's bottom edge.
struct ThumbnailPlacement {
    float scale;
    float x, y;
};
ThumbnailPlacement PlaceThumbnail(const ThumbnailLayout& layout, int slot, int textureWidth, int textureHeight);

// The pixels the thumbnail in `slot` surely covers, for a texture of `textureWidth` x
// `textureHeight`: the sprite's quad less a pixel on every side, so the answer holds whether pixel
// centres lie on whole or half coordinates. Empty (right <= left or bottom <= top) when it surely
// covers none.
RECT ThumbnailInterior(const ThumbnailLayout& layout, int slot, int textureWidth, int textureHeight);
