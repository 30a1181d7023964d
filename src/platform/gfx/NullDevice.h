// A device that keeps every resource on the CPU and draws nothing: for logic that needs
// textures and meshes but no picture (tests, benchmarks, tools), and with no display at all.
#pragma once

#include "platform/gfx/DeviceState.h"

// The device itself, for callers that need one refusing some calls: derive and override them.
class NullDevice : public DeviceState {
public:
    NullDevice(UINT backBufferWidth, UINT backBufferHeight);

    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;

protected:
    HRESULT ClearRects(const std::vector<D3DRECT>&, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
    HRESULT DrawUserPrimitives(D3DPRIMITIVETYPE, UINT, const void*, UINT, UINT, const void*, D3DFORMAT) override
    {
        return D3D_OK;
    }
    HRESULT PresentFrame(bool) override { return D3D_OK; }
    HRESULT ResetSwapChain(const D3DPRESENT_PARAMETERS&) override { return D3D_OK; }
    HRESULT BindRenderTarget(Texture*, UINT) override { return D3D_OK; }
};

// The caller owns the returned device and releases it.
IDirect3DDevice9* CreateNullDevice(UINT backBufferWidth = 800, UINT backBufferHeight = 600);
