// The presentation parameters render tests create their windowed devices with, and the GL
// device made with them on a hidden window of its own.
#pragma once

#include <cstdlib>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/D3D9Types.h"

inline D3DPRESENT_PARAMETERS WindowedPresentParameters(UINT width, UINT height)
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
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

// SDL's offscreen driver unless the environment names another. D3D_OK with both set, or the
// failure with whatever was made released and both null.
inline HRESULT CreateWindowedTestDevice(UINT width, UINT height, IDirect3D9** direct3d, IDirect3DDevice9** device)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    *device = nullptr;
    *direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!*direct3d)
        return E_FAIL;
    D3DPRESENT_PARAMETERS parameters = WindowedPresentParameters(width, height);
    const HRESULT hr = (*direct3d)->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, device);
    if (FAILED(hr) || !*device) {
        (*direct3d)->Release();
        *direct3d = nullptr;
        *device = nullptr;
        return FAILED(hr) ? hr : E_FAIL;
    }
    return D3D_OK;
}
