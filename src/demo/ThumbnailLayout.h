// Where the row of map thumbnails and their labels go on a back buffer of a given size. At the
// row's natural scale the numbers are the classic ones; a window too narrow for the row shrinks
// row and labels together, and each label gets a box of its own that never reaches its neighbour.
#pragma once

#include <array>

#include "platform/gfx/D3DX9.h"

struct ThumbnailLayout {
    static constexpr float kNaturalScale = 0.35f;

    // Sprite scale of the thumbnails, the row's y in that scaled space, and how far apart the
    // slots start in it (the width of the maps the row was laid out for).
    float scale;
    float rowY;
    float slotPitch;
    // Sprite scale of the labels: 1 at the natural scale.
    float labelScale;
    // Per slot, in the labels' scaled space: the box a label is wrapped and clipped to, its
    // bottom one text line below the classic label line, so a one-line label stands where it
    // always did and a longer one grows upwards.
    std::array<RECT, 8> labelBoxes;
};

// textLineHeight is the font's height of one line of text, in pixels.
ThumbnailLayout LayOutThumbnails(int backBufferWidth, int backBufferHeight, int mapWidth, int mapHeight,
                                 int textLineHeight);

// The pixels the thumbnail in `slot` surely covers, for a texture of `textureWidth` x
// `textureHeight`: the sprite's quad less a pixel on every side, so the answer holds whether pixel
// centres lie on whole or half coordinates. Empty (right <= left or bottom <= top) when it surely
// covers none.
RECT ThumbnailInterior(const ThumbnailLayout& layout, int slot, int textureWidth, int textureHeight);
