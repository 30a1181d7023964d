// What the device-settings dialog offers and edits: the choices the Direct3D object allows
// for the current adapter and device type, and the pending settings they add up to.
// Knows nothing of drawing; the dialog shows it, tests drive it directly.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/DXUT.h"

struct Resolution {
    UINT width;
    UINT height;
};

class SettingsDialogModel {
public:
    // Starts from the framework's current settings; fails without a Direct3D object.
    HRESULT Refresh();

    const std::vector<std::string>& AdapterNames() const { return adapterNames; }
    const std::vector<D3DDEVTYPE>& DeviceTypes() const { return deviceTypes; }
    const std::vector<Resolution>& Resolutions() const { return resolutions; }
    const std::vector<D3DMULTISAMPLE_TYPE>& MultiSampleTypes() const { return multiSampleTypes; }
    const std::vector<D3DFORMAT>& DepthStencilFormats() const { return depthFormats; }

    const DXUTDeviceSettings& Pending() const { return pending; }
    void SelectAdapter(UINT adapter);
    void SelectDeviceType(D3DDEVTYPE type);
    void SetWindowed(bool windowed);
    void SelectResolution(Resolution resolution);
    void SetVsync(bool vsync);
    void SelectMultiSampleType(D3DMULTISAMPLE_TYPE type);
    void SelectDepthStencilFormat(D3DFORMAT format);

    bool Vsync() const { return pending.d3d9.pp.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE; }
    // Whether the Direct3D object and the application's acceptance rule take the pending settings.
    bool IsAcceptable() const;
    // Applies the pending settings through the framework, after the frame when inside the loop.
    HRESULT Apply();

private:
    void RebuildChoices();

    DXUTDeviceSettings pending{};
    std::vector<std::string> adapterNames;
    std::vector<D3DDEVTYPE> deviceTypes;
    std::vector<Resolution> resolutions;
    std::vector<D3DMULTISAMPLE_TYPE> multiSampleTypes;
    std::vector<D3DFORMAT> depthFormats;
};
