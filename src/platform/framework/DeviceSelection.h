// Device selection: walks adapters, device types and back-buffer formats in order of
// preference, asks the application's acceptance rule, and fills in complete settings for
// the first combination it accepts. The modify-settings rule is the caller's next step.
#pragma once

#include <vector>

#include "platform/framework/DXUT.h"

struct DevicePreferences {
    UINT adapter = D3DADAPTER_DEFAULT;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    bool windowed = true;
    UINT width = 640;
    UINT height = 480;
    // Vsync is on unless the command line switches it off. Asked for explicitly, it is
    // D3DPRESENT_INTERVAL_ONE, which a device without a display paces like a 60 Hz one.
    bool vsync = true;
    bool vsyncForced = false;
    HWND window = nullptr;
};

// S_OK with settings filled; DXUTERR_NOCOMPATIBLEDEVICES when nothing is accepted.
// A null acceptance rule accepts everything the Direct3D object supports.
HRESULT SelectDeviceSettings(IDirect3D9* d3d, const DevicePreferences& preferences,
                             LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE isAcceptable, void* context,
                             DXUTDeviceSettings* settings);

// Whether exactly this adapter, device type and formats pass the Direct3D checks and the rule.
bool IsCombinationAcceptable(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                             D3DFORMAT backBufferFormat, bool windowed,
                             LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE isAcceptable, void* context);

// Every depth/stencil format the adapter offers with this back buffer, in order of preference.
std::vector<D3DFORMAT> DepthStencilFormats(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT backBufferFormat);
// The first depth/stencil format the adapter offers with this back buffer, D3DFMT_UNKNOWN if none.
D3DFORMAT ChooseDepthStencilFormat(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT backBufferFormat);

// Fills the record the device callbacks receive from the presentation parameters.
D3DSURFACE_DESC BackBufferDescription(const D3DPRESENT_PARAMETERS& pp);

// Short names for the settings dialog and statistics: "X8R8G8B8", "D24S8".
const char* FormatName(D3DFORMAT format);
