// Choices follow each other: a new adapter or device type re-reads the modes, sample counts
// and depth formats, and a choice no longer offered falls back to the first one that is.
#include "platform/framework/SettingsDialogModel.h"

#include <algorithm>

#include "platform/framework/DeviceSelection.h"
#include "platform/framework/FrameworkState.h"

namespace {

// Keeps an editable copy of the device settings beside lists of what Direct3D offers for them.
// Refresh comes first: it loads the copy and the adapter names, then fills the lists. Changing the
// adapter, device type or windowed mode rebuilds the lists and may correct other pending values,
// while the remaining setters alter only their own fields. Nothing reaches the device until Apply
// hands the copy to the framework.
const D3DMULTISAMPLE_TYPE kSampleCounts[] = {D3DMULTISAMPLE_NONE, static_cast<D3DMULTISAMPLE_TYPE>(2),
                                             static_cast<D3DMULTISAMPLE_TYPE>(4), static_cast<D3DMULTISAMPLE_TYPE>(8)};

}  // namespace

HRESULT SettingsDialogModel::Refresh()
{
    IDirect3D9* d3d = DXUTGetD3D9Object();
    // Leaving before anything is assigned keeps the earlier settings and lists intact on failure.
    if (!d3d)
        return E_FAIL;
    pending = DXUTGetDeviceSettings();
    pending.ver = DXUT_D3D9_DEVICE;
    adapterNames.clear();
    for (UINT a = 0; a < d3d->GetAdapterCount(); ++a) {
        D3DADAPTER_IDENTIFIER9 id{};
        // The position in adapterNames is the adapter's ordinal, so an adapter that cannot be
        // identified still needs an entry, such as "Adapter 1"; skipping it would shift every
        // later name.
        std::string name = "Adapter " + std::to_string(a);
        if (SUCCEEDED(d3d->GetAdapterIdentifier(a, 0, &id))) {
            // The description is a fixed-size array; ending it here keeps the string conversion
            // from running past it.
            id.Description[sizeof(id.Description) - 1] = '\0';
            name = id.Description;
        }
        adapterNames.push_back(name);
    }
    RebuildChoices();
    return S_OK;
}

void SettingsDialogModel::RebuildChoices()
{
    // The steps below share `s`: each query uses the values already corrected above it, so their
    // order matters.
    IDirect3D9* d3d = DXUTGetD3D9Object();
    if (!d3d)
        return;
    DXUTD3D9DeviceSettings& s = pending.d3d9;
    const bool windowed = s.pp.Windowed != FALSE;

    deviceTypes.clear();
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF})
        if (SUCCEEDED(d3d->CheckDeviceType(s.AdapterOrdinal, type, s.AdapterFormat, s.pp.BackBufferFormat,
                                           windowed ? TRUE : FALSE)))
            deviceTypes.push_back(type);

    resolutions.clear();
    const UINT modes = d3d->GetAdapterModeCount(s.AdapterOrdinal, s.AdapterFormat);
    for (UINT i = 0; i < modes; ++i) {
        D3DDISPLAYMODE mode{};
        if (FAILED(d3d->EnumAdapterModes(s.AdapterOrdinal, s.AdapterFormat, i, &mode)))
            continue;
        // Direct3D lists a mode once per refresh rate, so 800x600 at 60 and at 75 Hz would
        // otherwise appear twice.
        const bool known = std::any_of(resolutions.begin(), resolutions.end(), [&](const Resolution& r) {
            return r.width == mode.Width && r.height == mode.Height;
        });
        if (!known)
            resolutions.push_back({mode.Width, mode.Height});
    }
    const bool currentListed = std::any_of(resolutions.begin(), resolutions.end(), [&](const Resolution& r) {
        return r.width == s.pp.BackBufferWidth && r.height == s.pp.BackBufferHeight;
    });
    // A window can have a size no display mode has, say 1000x700; adding it lets the dialog show
    // the current size.
    if (windowed && !currentListed)
        resolutions.push_back({s.pp.BackBufferWidth, s.pp.BackBufferHeight});
    std::sort(resolutions.begin(), resolutions.end(), [](const Resolution& a, const Resolution& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    // This relies on the sort above: back() is the widest mode, and the tallest among equals, so
    // of 1024x768, 1920x1080 and 1920x1200 the last is taken. With no modes at all the size stays
    // as it was.
    if (!windowed && !currentListed && !resolutions.empty()) {
        s.pp.BackBufferWidth = resolutions.back().width;
        s.pp.BackBufferHeight = resolutions.back().height;
    }

    multiSampleTypes.clear();
    for (D3DMULTISAMPLE_TYPE type : kSampleCounts) {
        DWORD quality = 0;
        if (SUCCEEDED(d3d->CheckDeviceMultiSampleType(s.AdapterOrdinal, s.DeviceType, s.pp.BackBufferFormat,
                                                      windowed ? TRUE : FALSE, type, &quality)))
            multiSampleTypes.push_back(type);
    }
    if (std::find(multiSampleTypes.begin(), multiSampleTypes.end(), s.pp.MultiSampleType) == multiSampleTypes.end())
        s.pp.MultiSampleType = D3DMULTISAMPLE_NONE;
    // A quality level only has meaning for the sample type it was chosen with, so it goes back to
    // the lowest level on each rebuild.
    s.pp.MultiSampleQuality = 0;

    // The leading :: picks the free function; inside this class the plain name finds the accessor
    // without parameters.
    depthFormats = ::DepthStencilFormats(d3d, s.AdapterOrdinal, s.DeviceType, s.AdapterFormat, s.pp.BackBufferFormat);
    // With an empty list the old format stays, since front() needs at least one element.
    if (std::find(depthFormats.begin(), depthFormats.end(), s.pp.AutoDepthStencilFormat) == depthFormats.end() &&
        !depthFormats.empty())
        s.pp.AutoDepthStencilFormat = depthFormats.front();
}

void SettingsDialogModel::SelectAdapter(UINT adapter)
{
    IDirect3D9* d3d = DXUTGetD3D9Object();
    if (!d3d || adapter >= d3d->GetAdapterCount())
        return;
    pending.d3d9.AdapterOrdinal = adapter;
    D3DDISPLAYMODE mode{};
    // Modes are listed per format, so the new adapter's desktop format has to be in place before
    // the rebuild. If the query fails, the previous format is kept.
    if (SUCCEEDED(d3d->GetAdapterDisplayMode(adapter, &mode)) && mode.Format != D3DFMT_UNKNOWN)
        pending.d3d9.AdapterFormat = mode.Format;
    RebuildChoices();
}

void SettingsDialogModel::SelectDeviceType(D3DDEVTYPE type)
{
    pending.d3d9.DeviceType = type;
    D3DCAPS9 caps{};
    // Vertex processing follows the device: hardware when its caps report transform and lighting,
    // software otherwise. When the caps cannot be read, the flags stay unchanged.
    if (IDirect3D9* d3d = DXUTGetD3D9Object(); d3d && SUCCEEDED(d3d->GetDeviceCaps(pending.d3d9.AdapterOrdinal, type, &caps)))
        pending.d3d9.BehaviorFlags = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
                                         ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                         : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    RebuildChoices();
}

void SettingsDialogModel::SetWindowed(bool windowed)
{
    pending.d3d9.pp.Windowed = windowed ? TRUE : FALSE;
    // Direct3D 9 requires a refresh rate of zero for a windowed swap chain.
    if (windowed)
        pending.d3d9.pp.FullScreen_RefreshRateInHz = 0;
    RebuildChoices();
}

void SettingsDialogModel::SelectResolution(Resolution resolution)
{
    // The size is not checked against the list, only for zero. No rebuild follows, because the
    // sample and depth queries do not depend on a size.
    if (resolution.width == 0 || resolution.height == 0)
        return;
    pending.d3d9.pp.BackBufferWidth = resolution.width;
    pending.d3d9.pp.BackBufferHeight = resolution.height;
}

void SettingsDialogModel::SetVsync(bool vsync)
{
    // Vsync() reads every interval except IMMEDIATE as on, so DEFAULT reads back as true.
    pending.d3d9.pp.PresentationInterval = vsync ? D3DPRESENT_INTERVAL_DEFAULT : D3DPRESENT_INTERVAL_IMMEDIATE;
}

void SettingsDialogModel::SelectMultiSampleType(D3DMULTISAMPLE_TYPE type)
{
    // Only entries from the last rebuild are accepted; before the first Refresh the list is empty
    // and the call does nothing.
    if (std::find(multiSampleTypes.begin(), multiSampleTypes.end(), type) == multiSampleTypes.end())
        return;
    pending.d3d9.pp.MultiSampleType = type;
    pending.d3d9.pp.MultiSampleQuality = 0;
}

void SettingsDialogModel::SelectDepthStencilFormat(D3DFORMAT format)
{
    if (std::find(depthFormats.begin(), depthFormats.end(), format) == depthFormats.end())
        return;
    pending.d3d9.pp.AutoDepthStencilFormat = format;
    // Direct3D ignores the format unless the automatic depth buffer is switched on, so choosing
    // one also enables it.
    pending.d3d9.pp.EnableAutoDepthStencil = TRUE;
}

bool SettingsDialogModel::IsAcceptable() const
{
    const FrameworkCallbacks& cb = Framework().callbacks;
    const DXUTD3D9DeviceSettings& s = pending.d3d9;
    // The size, sample type and depth format take no part in this test.
    return IsCombinationAcceptable(DXUTGetD3D9Object(), s.AdapterOrdinal, s.DeviceType, s.AdapterFormat,
                                   s.pp.BackBufferFormat, s.pp.Windowed != FALSE, cb.acceptable,
                                   cb.acceptableContext);
}

HRESULT SettingsDialogModel::Apply()
{
    // Tested again here, so a caller that never asked IsAcceptable still cannot queue a refused
    // combination.
    if (!IsAcceptable())
        return DXUTERR_NOCOMPATIBLEDEVICES;
    return QueueDeviceChange(pending);
}
