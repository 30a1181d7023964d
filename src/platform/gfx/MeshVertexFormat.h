// Where each field of a flexible-vertex-format vertex lies, for the mesh code (normals, ray
// tests, GL attribute set-up). Only the layout; reading and writing vertices is the caller's.
#pragma once

#include "platform/gfx/D3D9Types.h"

constexpr DWORD kFvfPositionMask = 0x400E;
constexpr DWORD kFvfPositionXYZW = 0x4002;
constexpr DWORD kFvfPointSize = 0x020;
constexpr UINT kFvfMaxTexCoordSets = 8;

// Byte offsets inside one vertex; -1 where the format has no such field.
struct VertexLayout {
    UINT size = 0; // 0: not a format we can lay out
    int position = -1;
    int normal = -1;
    int diffuse = -1;
    int specular = -1;
    UINT texCoordSets = 0;
    int texCoord[kFvfMaxTexCoordSets] = {-1, -1, -1, -1, -1, -1, -1, -1};
    UINT texCoordFloats[kFvfMaxTexCoordSets] = {};
};

// Fields follow Direct3D's fixed order: position (with blend weights), normal, point size,
// diffuse, specular, then the texture coordinate sets with the sizes the high bits give.
VertexLayout LayoutOfFVF(DWORD fvf);

