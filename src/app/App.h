// The reusable host application: start-up over the framework, the device life cycle, the
// frame loop with its statistics, the GUI panel, input routing, HUD text and the reference
// grid with its axes. A client derives from it and overrides the *Client hooks.
#pragma once

#include <string>
#include <vector>

#include "camera/Camera.h"
#include "camera/Light.h"
#include "platform/framework/DXUT.h"
#include "platform/framework/DXUTFileBrowser.h"
#include "platform/framework/DXUTSettingsDlg.h"
#include "platform/framework/DXUTgui.h"
#include "platform/gfx/D3DX9.h"

// Ids of the host's HUD controls, in the order they are added.
enum HudControl : int {
    kToggleFullScreen = 0,
    kToggleRef = 1,
    kChangeDevice = 2,
    kWireframe = 3,
    kHideGui = 4,
    kCamSpeedLabel = 5,
    kCamSpeedSlider = 6,
};

class App {
public:
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    virtual HRESULT OnResetDevice();
    virtual void OnDestroyDevice();
    virtual void OnLostDevice();
    virtual int InitClient() { return 0; }
    virtual int ResetClient() { return 0; }
    virtual void LostClient() {}
    virtual void DestroyClient() {}
    virtual void RenderClient(double, float) {}
    virtual void FrameMoveClient(double, float) {}
    virtual void GUIEventClient(UINT, int, CDXUTControl*) {}
    virtual void KeyboardClient(UINT, bool, bool) {}
    virtual LRESULT MsgProcClient(HWND, UINT, WPARAM, LPARAM) { return 0; }
    virtual void MouseClient(bool, bool, bool, bool, bool, int, int, int) {}
    // Asked when the window is to close (Escape, the close box): true keeps it open, for a
    // client that first asks whether to throw something away.
    virtual bool QuitHeldBack() { return false; }

    static int Run(int width, int height, const wchar_t* title, App* app);
    // Run's start-up without the main loop: the device and the first scene exist when it
    // returns, and the caller drives frames itself (benchmarks, tools).
    static void Start(int width, int height, const wchar_t* title, App* app);

    HRESULT OnCreateDevice(IDirect3DDevice9* newDevice, const D3DSURFACE_DESC* backBufferDesc);
    void OnFrameMove(double time, float elapsed);
    static void OnFrameRender(IDirect3DDevice9* device, double time, float elapsed, void* context);

    void OneTimeInit();
    LRESULT MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnKeyboard(UINT key, bool keyDown, bool altDown);
    void OnMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x, int y);
    void OnGUIEvent(UINT event, int controlId, CDXUTControl* control);
    void AddHudLine(const char* text);
    void RenderText();
    void BuildGrid(int cellsAlongZ, int cellsAlongX, float spacing);
    void RenderGridAndAxes(double time, float elapsed);
    void RenderGrid();
    void RenderAxes();

    std::vector<std::string> hudLines;
    int frameTriangles;
    int frameVertices;
    float averageFps;
    float bestFps;
    float worstFps;
    IDirect3DDevice9* device;
    CDXUTDialogResourceManager dialogResourceManager;
    CD3DSettingsDlg settingsDialog;
    // Drawn over the frame while shown; it takes every key and click meanwhile.
    CDXUTFileBrowser fileBrowser;
    CDXUTDialog hud;
    // Further panels of the client (the demo's lab): offered each window message after the HUD
    // and before the camera, so that dragging one of their sliders does not turn the view.
    std::vector<CDXUTDialog*> clientDialogs;
    ID3DXFont* font;
    ID3DXSprite* sprite;
    ID3DXLine* line;
    UINT backBufferWidth;
    UINT backBufferHeight;
    Camera camera;
    Light light;
    char textBuffer[512];
    int nextControlY;
    float cameraSpeed;
    bool shuttingDown;
    bool overlaysVisible;
    D3DXVECTOR3* gridVertices;
    int gridLineCount;
};

// The running application; owns it from Run until the final device-destroyed callback.
extern App* theApp;

// Device-selection rules, asking `direct3d` (the framework's object in the running program).
bool IsDepthFormatOk(IDirect3D9* direct3d, D3DFORMAT depthFormat, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat);
bool IsDeviceAcceptable(IDirect3D9* direct3d, const D3DCAPS9* caps, D3DFORMAT adapterFormat,
                        D3DFORMAT backBufferFormat);
// Always true. On the first call of the process only, warns when the settings ask for the
// reference device.
bool ModifyDeviceSettings(IDirect3D9* direct3d, DXUTDeviceSettings* settings);
