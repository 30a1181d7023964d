// The surface object: a level of a render-target texture, or a device's back buffer. It only
// names what SetRenderTarget draws into; the pixels belong to the texture or the device.
#pragma once

#include "platform/gfx/D3D9.h"

class Texture;

class Surface final : public IDirect3DSurface9 {
public:
    // Holds a reference to `texture`. Null when out of memory.
    static Surface* OfTextureLevel(Texture* texture, UINT level);
    static Surface* OfBackBuffer(const D3DSURFACE_DESC& desc);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;

    // Null for the back buffer.
    Texture* OwnerTexture() const { return texture; }
    UINT Level() const { return level; }
    // The device keeps its back buffer's description current across resets.
    void DescribeBackBuffer(const D3DSURFACE_DESC& desc) { backBufferDesc = desc; }

private:
    Surface(Texture* texture, UINT level, const D3DSURFACE_DESC& backBufferDesc);
    ~Surface() override;

    Texture* texture;
    UINT level;
    D3DSURFACE_DESC backBufferDesc;
};

// The surface behind an interface pointer this layer handed out, or null.
inline Surface* AsSurface(IDirect3DSurface9* surface) { return static_cast<Surface*>(surface); }
