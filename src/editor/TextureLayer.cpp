// Rectangles locked, copied row by row, unlocked.
#include "editor/TextureLayer.h"

#include <cstring>

size_t TexelBytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_L8: return 1;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    // With 0 here Describe fails, so a texture in another format acts as a layer of no size.
    default: return 0;
    }
}

bool TextureLayer::Describe(D3DSURFACE_DESC& desc) const
{
    IDirect3DTexture9* texture = slot ? *slot : nullptr;
    return texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)) && TexelBytes(desc.Format) > 0;
}

int TextureLayer::Width() const
{
    D3DSURFACE_DESC desc{};
    return Describe(desc) ? static_cast<int>(desc.Width) : 0;
}

int TextureLayer::Height() const
{
    D3DSURFACE_DESC desc{};
    return Describe(desc) ? static_cast<int>(desc.Height) : 0;
}

size_t TextureLayer::BytesPerElement() const
{
    D3DSURFACE_DESC desc{};
    return Describe(desc) ? TexelBytes(desc.Format) : 0;
}

bool TextureLayer::Copy(const GridRect& rect, unsigned char* packed, bool toTexture)
{
    D3DSURFACE_DESC desc{};
    // A rectangle reaching past the texture is refused, not trimmed, since packed is laid out for
    // the whole of rect and trimming would shift its rows.
    if (!Describe(desc) || rect.Empty() ||
        !(ClipToGrid(rect, static_cast<int>(desc.Width), static_cast<int>(desc.Height)) == rect))
        return false;
    // GridRect includes its last column and row, RECT stops before them: x0 = 4 and x1 = 7 become
    // 4 and 8, four texels.
    const RECT area{rect.x0, rect.z0, rect.x1 + 1, rect.z1 + 1};
    D3DLOCKED_RECT locked{};
    if (FAILED((*slot)->LockRect(0, &locked, &area, toTexture ? 0 : D3DLOCK_READONLY)) || !locked.pBits)
        return false;
    const size_t rowBytes = static_cast<size_t>(rect.x1 - rect.x0 + 1) * TexelBytes(desc.Format);
    auto* bits = static_cast<unsigned char*>(locked.pBits);
    // The locked bits start at the area's corner and step by the pitch, which can be more than
    // rowBytes; packed has no gaps between rows.
    for (int z = rect.z0; z <= rect.z1; ++z, bits += locked.Pitch, packed += rowBytes) {
        if (toTexture)
            std::memcpy(bits, packed, rowBytes);
        else
            std::memcpy(packed, bits, rowBytes);
    }
    (*slot)->UnlockRect(0);
    return true;
}

bool TextureLayer::Read(const GridRect& rect, unsigned char* out)
{
    return Copy(rect, out, false);
}

bool TextureLayer::Write(const GridRect& rect, const unsigned char* in)
{
    // With toTexture true Copy only reads from packed, so the caller's const data is not written.
    return Copy(rect, const_cast<unsigned char*>(in), true);
}
