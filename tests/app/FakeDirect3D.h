// A Direct3D object whose format answers and caps a test decides.
#pragma once

#include <set>
#include <utility>

#include "platform/gfx/D3D9.h"

// Answers each format query by looking the format up in a public set, so a test can grant or
// withdraw support between two calls. Adapter, device type and adapter format play no part in the
// answers. Modes, multisampling and device creation are refused, which limits its use to code that
// chooses settings.
class FakeDirect3D : public IDirect3D9 {
public:
    std::set<D3DFORMAT> depthFormats;          // pass CheckDeviceFormat as depth-stencil
    // Two common colour formats pass from the start, whereas the depth sets begin empty and refuse
    // everything until filled.
    std::set<D3DFORMAT> renderTargetFormats{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    std::set<D3DFORMAT> blendableFormats{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
    std::set<D3DFORMAT> matchingDepthFormats;  // pass CheckDepthStencilMatch
    D3DCAPS9 caps{};

    // The private constructor keeps objects on the heap; the caller ends its use with Release.
    static FakeDirect3D* Create() { return new FakeDirect3D(); }

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9*) override { return E_FAIL; }
    HMONITOR GetAdapterMonitor(UINT) override { return nullptr; }
    UINT GetAdapterModeCount(UINT, D3DFORMAT) override { return 0; }
    HRESULT EnumAdapterModes(UINT, D3DFORMAT, UINT, D3DDISPLAYMODE*) override { return E_FAIL; }
    HRESULT GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return E_FAIL; }
    // Accepts every combination, so a refusal seen in a test comes from another check.
    HRESULT CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return S_OK; }
    HRESULT CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE resourceType,
                              D3DFORMAT format) override
    {
        // Usage and resource type must match exactly: a usage with an extra flag, or a depth query
        // for a texture, falls through to the refusal at the end.
        if (usage == D3DUSAGE_DEPTHSTENCIL && resourceType == D3DRTYPE_SURFACE)
            return depthFormats.count(format) ? S_OK : D3DERR_NOTAVAILABLE;
        if (usage == D3DUSAGE_RENDERTARGET && resourceType == D3DRTYPE_SURFACE)
            return renderTargetFormats.count(format) ? S_OK : D3DERR_NOTAVAILABLE;
        if (usage == D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING && resourceType == D3DRTYPE_TEXTURE)
            return blendableFormats.count(format) ? S_OK : D3DERR_NOTAVAILABLE;
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT depthFormat) override
    {
        // Only the depth format counts, whatever colour formats it is paired with.
        return matchingDepthFormats.count(depthFormat) ? S_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE, DWORD*) override
    {
        return E_FAIL;
    }
    HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9* out) override
    {
        *out = caps;
        return S_OK;
    }
    HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9**) override
    {
        return E_FAIL;
    }

    // Every listed format passes all depth checks.
    void AllowDepthFormats(std::initializer_list<D3DFORMAT> formats)
    {
        // Filling just one of the sets would leave a format half supported, which IsDepthFormatOk
        // refuses.
        for (const D3DFORMAT format : formats) {
            depthFormats.insert(format);
            matchingDepthFormats.insert(format);
        }
    }

private:
    FakeDirect3D() = default;
};
