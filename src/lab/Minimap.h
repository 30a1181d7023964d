// The culling minimap's picture, worked out from plain numbers: the patch grid seen from above
// (patches drawn this frame lit, culled ones dim), the camera's position and the two edges of
// its view on the ground. Drawing the result is the lab window's business.
#pragma once

#include <vector>

struct MinimapPatch {
    float minX, minZ, maxX, maxZ;  // world-space extent on the ground
    bool drawn;
};

struct MinimapView {
    float worldWidth = 0.0f;  // the terrain's extent along x and z, centred on the origin
    float worldDepth = 0.0f;
    float eyeX = 0.0f, eyeZ = 0.0f;
    // The view's left and right edges as directions on the ground (need not be normalised).
    float leftX = 0.0f, leftZ = 0.0f, rightX = 0.0f, rightZ = 0.0f;
    std::vector<MinimapPatch> patches;
};

struct MinimapRect {
    float left, top, right, bottom;
    bool lit;
};

struct MinimapPicture {
    std::vector<MinimapRect> cells;
    float eyeX = 0.0f, eyeY = 0.0f;
    float leftEndX = 0.0f, leftEndY = 0.0f, rightEndX = 0.0f, rightEndY = 0.0f;
};

// Into a square of `side` pixels: +x to the right, +z up, the terrain filling the square.
MinimapPicture LayOutMinimap(const MinimapView& view, float side);
