// A Direct3D object for framework tests: two adapters' worth of answers from plain fields,
// devices from the null device, and a log of the device types it was asked to create.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/NullDevice.h"

// Answers capability questions from public fields and fixed tables, so a test describes a machine
// by changing fields, and a change counts from the next query. Depth-format checks share one
// lookup in the list of offered formats. Creating a device notes the requested type and hands back
// a null device of the requested back buffer size, so a test can read afterwards which types were
// tried and in what order.
class FakeDirect3D : public IDirect3D9 {
public:
    UINT adapterCount = 1;
    bool refAvailable = true;
    bool halHasTransformAndLight = true;
    std::vector<D3DDEVTYPE> createdTypes;
    std::vector<D3DFORMAT> depthFormats{D3DFMT_D24S8, D3DFMT_D16};

    UINT GetAdapterCount() override { return adapterCount; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) override
    {
        // The index is unsigned, so with the default count of 1 only adapter 0 passes. A null
        // output is refused before anything is written.
        if (adapter >= adapterCount || !id)
            return D3DERR_INVALIDCALL;
        *id = D3DADAPTER_IDENTIFIER9{};
        // The device statistics test in LifecycleTest.cpp compares this name and the driver text
        // literally.
        std::strcpy(id->Description, adapter == 0 ? "Fake adapter" : "Second fake adapter");
        std::strcpy(id->Driver, "Fake driver 1.0");
        return D3D_OK;
    }
    HMONITOR GetAdapterMonitor(UINT) override { return nullptr; }
    UINT GetAdapterModeCount(UINT, D3DFORMAT) override { return 3; }
    HRESULT EnumAdapterModes(UINT, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override
    {
        static const UINT sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
        // This bound must stay equal to GetAdapterModeCount's 3 and to the rows of the table:
        // modes 0 to 2 are valid.
        if (mode >= 3 || !out)
            return D3DERR_INVALIDCALL;
        *out = D3DDISPLAYMODE{sizes[mode][0], sizes[mode][1], 60, format};
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE* mode) override
    {
        *mode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
        return D3D_OK;
    }
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT backBuffer, BOOL) override
    {
        if (adapter >= adapterCount || (type == D3DDEVTYPE_REF && !refAvailable))
            return D3DERR_NOTAVAILABLE;
        return backBuffer == D3DFMT_X8R8G8B8 || backBuffer == D3DFMT_A8R8G8B8 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE, D3DFORMAT format) override
    {
        // The depth-stencil bit alone decides, whatever other usage bits are set; every other
        // usage is accepted for any format.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            return Offers(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
        return D3D_OK;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depth) override
    {
        return Offers(depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE type,
                                       DWORD* quality) override
    {
        // The quality count is filled in even when the sample type is then refused.
        if (quality)
            *quality = 1;
        return type == D3DMULTISAMPLE_NONE || type == 4 ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        *caps = D3DCAPS9{};
        caps->DeviceType = type;
        caps->AdapterOrdinal = adapter;
        // The reference type has the capability regardless of the field, so clearing
        // halHasTransformAndLight changes the answer only for other types.
        caps->DevCaps = (type == D3DDEVTYPE_REF || halHasTransformAndLight) ? D3DDEVCAPS_HWTRANSFORMANDLIGHT : 0;
        caps->VertexShaderVersion = D3DVS_VERSION(3, 0);
        caps->PixelShaderVersion = D3DPS_VERSION(3, 0);
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT, D3DDEVTYPE type, HWND, DWORD, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice9** device) override
    {
        // Noted before the device is made, so a failed attempt is in the log too.
        createdTypes.push_back(type);
        *device = CreateNullDevice(pp->BackBufferWidth, pp->BackBufferHeight);
        return *device ? D3D_OK : E_FAIL;
    }

private:
    // An empty depthFormats makes this refuse every format, which leaves a test with no usable
    // depth buffer.
    bool Offers(D3DFORMAT format) const
    {
        for (D3DFORMAT f : depthFormats)
            if (f == format)
                return true;
        return false;
    }
};
