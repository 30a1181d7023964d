// Flexible vertex format sizes and field offsets, and D3DXGetFVFVertexSize built on them.
// Unknown position codes and more than eight texture sets give size 0, which callers refuse.
#include "platform/gfx/MeshVertexFormat.h"

#include "platform/gfx/D3DX9.h"

namespace {

// Position block size for each value of the position mask; 0 marks codes Direct3D lacks.
UINT PositionBytes(DWORD positionCode)
{
    switch (positionCode) {
    case D3DFVF_XYZ: return 12;
    case D3DFVF_XYZRHW: return 16;
    case 0x006: return 16; // one blend weight
    case 0x008: return 20;
    case 0x00A: return 24;
    case 0x00C: return 28;
    case 0x00E: return 32; // five blend weights
    case kFvfPositionXYZW: return 16;
    default: return 0;
    }
}

// Two size bits per set above bit 16: 0 two floats, 1 three, 2 four, 3 one.
UINT TexCoordFloats(DWORD fvf, UINT set)
{
    static constexpr UINT floats[4] = {2, 3, 4, 1};
    return floats[(fvf >> (16 + 2 * set)) & 3u];
}

} // namespace

VertexLayout LayoutOfFVF(DWORD fvf)
{
    VertexLayout layout;
    const DWORD positionCode = fvf & kFvfPositionMask;
    const UINT texSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (texSets > kFvfMaxTexCoordSets)
        return layout;
    UINT offset = 0;
    if (positionCode != 0) {
        const UINT bytes = PositionBytes(positionCode);
        if (bytes == 0)
            return layout;
        layout.position = 0;
        offset = bytes;
    }
    if (fvf & D3DFVF_NORMAL) {
        layout.normal = static_cast<int>(offset);
        offset += 12;
    }
    if (fvf & kFvfPointSize)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = static_cast<int>(offset);
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specular = static_cast<int>(offset);
        offset += 4;
    }
    layout.texCoordSets = texSets;
    for (UINT set = 0; set < texSets; ++set) {
        layout.texCoord[set] = static_cast<int>(offset);
        layout.texCoordFloats[set] = TexCoordFloats(fvf, set);
        offset += 4 * layout.texCoordFloats[set];
    }
    layout.size = offset;
    return layout;
}


DWORD D3DXGetFVFVertexSize(DWORD fvf) { return LayoutOfFVF(fvf).size; }
