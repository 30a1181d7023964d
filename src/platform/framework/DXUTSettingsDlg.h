// The device-settings dialog: adapter, device type, windowed or full screen, resolution,
// vsync, multisampling and depth/stencil format. While active it is the only thing drawn;
// OK applies the choice through the framework's device life cycle, Cancel closes.
#pragma once

#include <memory>

#include "platform/framework/DXUTgui.h"

class SettingsDialogModel;

class CD3DSettingsDlg {
public:
    CD3DSettingsDlg();
    ~CD3DSettingsDlg();
    CD3DSettingsDlg(const CD3DSettingsDlg&) = delete;
    CD3DSettingsDlg& operator=(const CD3DSettingsDlg&) = delete;

    void Init(CDXUTDialogResourceManager* pManager);
    HRESULT OnD3D9CreateDevice(IDirect3DDevice9* pd3dDevice);
    HRESULT OnD3D9ResetDevice();
    void OnD3D9LostDevice();
    void OnD3D9DestroyDevice();
    // Clears, draws the dialog over the whole back buffer and presents nothing: the caller's
    // frame is presented by the framework as usual.
    HRESULT OnRender(float fElapsedTime);
    LRESULT MsgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive);
    // Reads the current device settings and what the Direct3D object offers.
    HRESULT Refresh();

    // The model behind the controls, for tests and tools.
    SettingsDialogModel& GetModel() { return *m_pModel; }

private:
    CDXUTDialogResourceManager* m_pManager = nullptr;
    std::unique_ptr<SettingsDialogModel> m_pModel;
    bool m_bActive = false;
};
