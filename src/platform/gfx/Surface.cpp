// Surfaces name a texture level or the back buffer; a texture level's surface keeps the
// texture alive, so a render target cannot vanish while a device draws into it.
#include "platform/gfx/Surface.h"

#include <new>

#include "platform/gfx/Texture.h"

Surface::Surface(Texture* texture_, UINT level_, const D3DSURFACE_DESC& backBufferDesc_)
    : texture(texture_), level(level_), backBufferDesc(backBufferDesc_)
{
    if (texture)
        texture->AddRef();
}

Surface::~Surface()
{
    SafeRelease(texture);
}

Surface* Surface::OfTextureLevel(Texture* texture, UINT level)
{
    return texture ? new (std::nothrow) Surface(texture, level, D3DSURFACE_DESC{}) : nullptr;
}

Surface* Surface::OfBackBuffer(const D3DSURFACE_DESC& desc)
{
    return new (std::nothrow) Surface(nullptr, 0, desc);
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    if (!texture) {
        *desc = backBufferDesc;
        return D3D_OK;
    }
    return texture->GetLevelDesc(level, desc);
}
