// The device without a picture: full state keeping and argument checks from DeviceState,
// textures in CPU memory, and draws, clears and presents that succeed without drawing.
#include "platform/gfx/NullDevice.h"

#include <new>

namespace {

// What GetAvailableTextureMem reports: there is no video memory, so a modest fixed figure.
constexpr UINT kNullTextureMemory = 256u * 1024u * 1024u;

D3DPRESENT_PARAMETERS NullPresentParameters(UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    return parameters;
}

}  // namespace

NullDevice::NullDevice(UINT width, UINT height)
    : DeviceState(D3DADAPTER_DEFAULT, D3DDEVTYPE_NULLREF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                  NullPresentParameters(width, height))
{
}

UINT NullDevice::GetAvailableTextureMem()
{
    return kNullTextureMemory;
}

HRESULT NullDevice::GetDirect3D(IDirect3D9** direct3d)
{
    if (direct3d)
        *direct3d = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT NullDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = {};
    caps->DeviceType = D3DDEVTYPE_NULLREF;
    caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps->MaxTextureWidth = 16384;
    caps->MaxTextureHeight = 16384;
    caps->MaxActiveLights = kMaxActiveLights;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    return D3D_OK;
}

IDirect3DDevice9* CreateNullDevice(UINT backBufferWidth, UINT backBufferHeight)
{
    if (backBufferWidth == 0 || backBufferHeight == 0)
        return nullptr;
    return new (std::nothrow) NullDevice(backBufferWidth, backBufferHeight);
}
