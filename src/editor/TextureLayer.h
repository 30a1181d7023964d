// A texture's first level as a layer of the edit history: the blend maps (four bytes a texel)
// and the light map (one). It follows the texture held in `slot`, which the terrain may replace
// (the light map is made anew by every cast).
#pragma once

#include "editor/EditLayer.h"
#include "platform/gfx/D3D9.h"

class TextureLayer final : public EditLayer {
public:
    explicit TextureLayer(IDirect3DTexture9* const* slot) : slot(slot) {}
    int Width() const override;
    int Height() const override;
    size_t BytesPerElement() const override;
    bool Read(const GridRect& rect, unsigned char* out) override;
    bool Write(const GridRect& rect, const unsigned char* in) override;

private:
    bool Describe(D3DSURFACE_DESC& desc) const;
    bool Copy(const GridRect& rect, unsigned char* packed, bool toTexture);

    IDirect3DTexture9* const* slot;
};

// Bytes a texel of the texture formats the terrain uses: L8 1, X8R8G8B8 and A8R8G8B8 4; 0 for others.
size_t TexelBytes(D3DFORMAT format);
