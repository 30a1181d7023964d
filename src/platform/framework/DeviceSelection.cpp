// Preference order: the requested adapter, then the others; the requested device type, then
// the other of HAL and REF; the desktop's format, then the common 32- and 16-bit ones.
#include "platform/framework/DeviceSelection.h"

#include <vector>

namespace {

// Order is preference, since SelectDeviceSettings stops at the first accepted format. The
// desktop's own format is tried ahead of this list.
const D3DFORMAT kBackBufferFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10, D3DFMT_R5G6B5,
                                        D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5};
// Also in order of preference: 24-bit depth with an 8-bit stencil comes first, and the 16-bit
// formats come last.
const D3DFORMAT kDepthFormats[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D32,
                                   D3DFMT_D16, D3DFMT_D15S1};

// Falls back to X8R8G8B8 when the display mode cannot be read, so selection can go on and let the
// later Direct3D checks decide.
D3DFORMAT AdapterFormat(IDirect3D9* d3d, UINT adapter)
{
    D3DDISPLAYMODE mode{};
    if (SUCCEEDED(d3d->GetAdapterDisplayMode(adapter, &mode)) && mode.Format != D3DFMT_UNKNOWN)
        return mode.Format;
    return D3DFMT_X8R8G8B8;
}

// The full-screen mode closest in size to the request, with the highest refresh rate among equals.
D3DDISPLAYMODE ClosestMode(IDirect3D9* d3d, UINT adapter, D3DFORMAT format, UINT width, UINT height)
{
    // The request itself is the starting answer, with refresh rate 0 for the default. It is
    // returned unchanged if the adapter lists no mode in this format.
    D3DDISPLAYMODE best{width, height, 0, format};
    // Negative means no mode has been taken yet, so the first readable mode is accepted whatever
    // its distance.
    long bestDistance = -1;
    const UINT count = d3d->GetAdapterModeCount(adapter, format);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d->EnumAdapterModes(adapter, format, i, &mode)))
            continue;
        // The sizes are unsigned, so they are made signed before subtracting; 800 minus 1024 would
        // otherwise wrap to a huge number. For a request of 1000x700, 1024x768 scores 24² + 68² =
        // 5200 and 800x600 scores 200² + 100² = 50000, so 1024x768 wins.
        const long dx = static_cast<long>(mode.Width) - static_cast<long>(width);
        const long dy = static_cast<long>(mode.Height) - static_cast<long>(height);
        const long distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance ||
            (distance == bestDistance && mode.RefreshRate > best.RefreshRate)) {
            best = mode;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

// Direct3D is asked first and the application's rule last, so the rule only ever sees combinations
// the adapter supports, together with their real capabilities.
bool IsCombinationAcceptable(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                             D3DFORMAT backBufferFormat, bool windowed,
                             LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE isAcceptable, void* context)
{
    if (!d3d)
        return false;
    if (FAILED(d3d->CheckDeviceType(adapter, type, adapterFormat, backBufferFormat, windowed ? TRUE : FALSE)))
        return false;
    D3DCAPS9 caps{};
    if (FAILED(d3d->GetDeviceCaps(adapter, type, &caps)))
        return false;
    return !isAcceptable || isAcceptable(&caps, adapterFormat, backBufferFormat, windowed, context);
}

std::vector<D3DFORMAT> DepthStencilFormats(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT backBufferFormat)
{
    std::vector<D3DFORMAT> formats;
    if (!d3d)
        return formats;
    for (D3DFORMAT depth : kDepthFormats) {
        // Two questions are needed: whether the adapter can make a depth surface in this format at
        // all, and whether that surface can be used together with this back buffer format.
        if (SUCCEEDED(d3d->CheckDeviceFormat(adapter, type, adapterFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                             depth)) &&
            SUCCEEDED(d3d->CheckDepthStencilMatch(adapter, type, adapterFormat, backBufferFormat, depth)))
            formats.push_back(depth);
    }
    return formats;
}

D3DFORMAT ChooseDepthStencilFormat(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT backBufferFormat)
{
    const std::vector<D3DFORMAT> formats = DepthStencilFormats(d3d, adapter, type, adapterFormat, backBufferFormat);
    // The list keeps the order of kDepthFormats, so its front is the best choice.
    // SelectDeviceSettings reads D3DFMT_UNKNOWN as "no depth buffer".
    return formats.empty() ? D3DFMT_UNKNOWN : formats.front();
}

// Returns literals that callers must not free. Formats outside the two preference lists mostly end
// at the default text.
const char* FormatName(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8: return "R8G8B8";
    case D3DFMT_A8R8G8B8: return "A8R8G8B8";
    case D3DFMT_X8R8G8B8: return "X8R8G8B8";
    case D3DFMT_R5G6B5: return "R5G6B5";
    case D3DFMT_X1R5G5B5: return "X1R5G5B5";
    case D3DFMT_A1R5G5B5: return "A1R5G5B5";
    case D3DFMT_A2R10G10B10: return "A2R10G10B10";
    case D3DFMT_D16: return "D16";
    case D3DFMT_D32: return "D32";
    case D3DFMT_D15S1: return "D15S1";
    case D3DFMT_D24S8: return "D24S8";
    case D3DFMT_D24X8: return "D24X8";
    case D3DFMT_D24X4S4: return "D24X4S4";
    case D3DFMT_D24FS8: return "D24FS8";
    default: return "unknown format";
    }
}

// Works from the parameters alone and never touches a surface, so it needs no device. The size is
// copied as it stands; the device code calls it after CreateDevice or Reset, when Direct3D has
// filled in sizes left at zero.
D3DSURFACE_DESC BackBufferDescription(const D3DPRESENT_PARAMETERS& pp)
{
    D3DSURFACE_DESC desc{};
    desc.Format = pp.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.MultiSampleType = pp.MultiSampleType;
    desc.MultiSampleQuality = pp.MultiSampleQuality;
    desc.Width = pp.BackBufferWidth;
    desc.Height = pp.BackBufferHeight;
    return desc;
}

// The adapter is the outer loop, then the type, then the format. With adapter 0 and HAL preferred,
// every format is tried on 0/HAL, then on 0/REF, and only then on 1/HAL: staying on the requested
// adapter counts for more than keeping the device type. The output is written only on success.
HRESULT SelectDeviceSettings(IDirect3D9* d3d, const DevicePreferences& preferences,
                             LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE isAcceptable, void* context,
                             DXUTDeviceSettings* settings)
{
    if (!d3d || !settings)
        return E_INVALIDARG;

    const UINT adapterCount = d3d->GetAdapterCount();
    std::vector<UINT> adapters;
    // A requested adapter that does not exist is dropped. With three adapters, a request for 1
    // gives the order 1, 0, 2, and a request for 7 gives 0, 1, 2.
    if (preferences.adapter < adapterCount)
        adapters.push_back(preferences.adapter);
    for (UINT a = 0; a < adapterCount; ++a)
        if (a != preferences.adapter)
            adapters.push_back(a);
    // Any preferred type other than REF has REF as its alternative.
    const D3DDEVTYPE otherType = preferences.deviceType == D3DDEVTYPE_REF ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF;
    const D3DDEVTYPE types[] = {preferences.deviceType, otherType};

    for (UINT adapter : adapters) {
        const D3DFORMAT adapterFormat = AdapterFormat(d3d, adapter);
        // The desktop's format goes first and is skipped when the list is added, so it is not
        // tested twice. An R5G6B5 desktop gives R5G6B5, X8R8G8B8, A8R8G8B8 and so on.
        std::vector<D3DFORMAT> formats{adapterFormat};
        for (D3DFORMAT f : kBackBufferFormats)
            if (f != adapterFormat)
                formats.push_back(f);
        for (D3DDEVTYPE type : types) {
            for (D3DFORMAT backBufferFormat : formats) {
                if (!IsCombinationAcceptable(d3d, adapter, type, adapterFormat, backBufferFormat, preferences.windowed,
                                             isAcceptable, context))
                    continue;
                D3DCAPS9 caps{};
                // IsCombinationAcceptable keeps its capabilities to itself, so they are fetched
                // again here to choose the kind of vertex processing.
                d3d->GetDeviceCaps(adapter, type, &caps);

                DXUTDeviceSettings chosen{};
                chosen.ver = DXUT_D3D9_DEVICE;
                chosen.d3d9.AdapterOrdinal = adapter;
                chosen.d3d9.DeviceType = type;
                chosen.d3d9.AdapterFormat = adapterFormat;
                chosen.d3d9.BehaviorFlags = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                                                ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                D3DPRESENT_PARAMETERS& pp = chosen.d3d9.pp;
                pp.BackBufferWidth = preferences.width;
                pp.BackBufferHeight = preferences.height;
                if (!preferences.windowed) {
                    // Full screen needs a size the display really offers, so the request is moved
                    // to the nearest listed mode. Modes are listed by display format, which is why
                    // adapterFormat is passed and not the back buffer's.
                    const D3DDISPLAYMODE mode =
                        ClosestMode(d3d, adapter, adapterFormat, preferences.width, preferences.height);
                    pp.BackBufferWidth = mode.Width;
                    pp.BackBufferHeight = mode.Height;
                    pp.FullScreen_RefreshRateInHz = mode.RefreshRate;
                }
                pp.BackBufferFormat = backBufferFormat;
                pp.BackBufferCount = 1;
                pp.MultiSampleType = D3DMULTISAMPLE_NONE;
                pp.MultiSampleQuality = 0;
                pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
                pp.hDeviceWindow = preferences.window;
                pp.Windowed = preferences.windowed ? TRUE : FALSE;
                const D3DFORMAT depth = ChooseDepthStencilFormat(d3d, adapter, type, adapterFormat, backBufferFormat);
                // With no usable depth format the automatic depth buffer is switched off, and the
                // combination is still taken.
                pp.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN ? TRUE : FALSE;
                pp.AutoDepthStencilFormat = depth;
                pp.Flags = 0;
                // vsyncForced counts only while vsync is on; with vsync off the interval is
                // immediate whatever it says.
                pp.PresentationInterval = !preferences.vsync       ? D3DPRESENT_INTERVAL_IMMEDIATE
                                          : preferences.vsyncForced ? D3DPRESENT_INTERVAL_ONE
                                                                    : D3DPRESENT_INTERVAL_DEFAULT;
                *settings = chosen;
                return S_OK;
            }
        }
    }
    return DXUTERR_NOCOMPATIBLEDEVICES;
}
