// The application framework: window, device selection and life cycle, main loop, timer,
// statistics lines and the kit's command line. Drawing is the device's (gfx/); GUI controls,
// the settings dialog and the camera bases have their own headers beside this one.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/D3DX9.h"
#include "platform/system/MessageBox.h"
#include "platform/system/TickCount.h"
#include "platform/system/Win32Messages.h"
#include "platform/system/WindowDisplay.h"

// Failures the framework reports through its exit code and results.
constexpr HRESULT DXUTERR_NODIRECT3D = static_cast<HRESULT>(0x89010001u);
constexpr HRESULT DXUTERR_NOCOMPATIBLEDEVICES = static_cast<HRESULT>(0x89010003u);
constexpr HRESULT DXUTERR_CREATINGDEVICE = static_cast<HRESULT>(0x89010005u);
constexpr HRESULT DXUTERR_RESETTINGDEVICE = static_cast<HRESULT>(0x89010006u);
constexpr HRESULT DXUTERR_CREATINGDEVICEOBJECTS = static_cast<HRESULT>(0x89010007u);
constexpr HRESULT DXUTERR_RESETTINGDEVICEOBJECTS = static_cast<HRESULT>(0x89010008u);
constexpr HRESULT DXUTERR_NOWINDOW = static_cast<HRESULT>(0x8901000Au);

enum DXUTDeviceVersion { DXUT_D3D9_DEVICE, DXUT_D3D10_DEVICE };

struct DXUTD3D9DeviceSettings {
    UINT AdapterOrdinal;
    D3DDEVTYPE DeviceType;
    D3DFORMAT AdapterFormat;
    DWORD BehaviorFlags;
    D3DPRESENT_PARAMETERS pp;
};

struct DXUTDeviceSettings {
    DXUTDeviceVersion ver;
    DXUTD3D9DeviceSettings d3d9;
};

// Callback types. Every callback receives the context given at registration.
using LPDXUTCALLBACKMSGPROC = LRESULT (*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                          bool* pbNoFurtherProcessing, void* pUserContext);
using LPDXUTCALLBACKKEYBOARD = void (*)(UINT nChar, bool bKeyDown, bool bAltDown, void* pUserContext);
using LPDXUTCALLBACKMOUSE = void (*)(bool bLeftButtonDown, bool bRightButtonDown, bool bMiddleButtonDown,
                                     bool bSideButton1Down, bool bSideButton2Down, int nMouseWheelDelta, int xPos,
                                     int yPos, void* pUserContext);
using LPDXUTCALLBACKFRAMEMOVE = void (*)(double fTime, float fElapsedTime, void* pUserContext);
using LPDXUTCALLBACKMODIFYDEVICESETTINGS = bool (*)(DXUTDeviceSettings* pDeviceSettings, void* pUserContext);
using LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE = bool (*)(D3DCAPS9* pCaps, D3DFORMAT AdapterFormat,
                                                      D3DFORMAT BackBufferFormat, bool bWindowed,
                                                      void* pUserContext);
using LPDXUTCALLBACKD3D9DEVICECREATED = HRESULT (*)(IDirect3DDevice9* pd3dDevice,
                                                   const D3DSURFACE_DESC* pBackBufferSurfaceDesc, void* pUserContext);
using LPDXUTCALLBACKD3D9DEVICERESET = HRESULT (*)(IDirect3DDevice9* pd3dDevice,
                                                 const D3DSURFACE_DESC* pBackBufferSurfaceDesc, void* pUserContext);
using LPDXUTCALLBACKD3D9DEVICELOST = void (*)(void* pUserContext);
using LPDXUTCALLBACKD3D9DEVICEDESTROYED = void (*)(void* pUserContext);
using LPDXUTCALLBACKD3D9FRAMERENDER = void (*)(IDirect3DDevice9* pd3dDevice, double fTime, float fElapsedTime,
                                               void* pUserContext);

void DXUTSetCallbackMsgProc(LPDXUTCALLBACKMSGPROC pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackKeyboard(LPDXUTCALLBACKKEYBOARD pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackMouse(LPDXUTCALLBACKMOUSE pCallback, bool bIncludeMouseMove = false, void* pUserContext = nullptr);
void DXUTSetCallbackFrameMove(LPDXUTCALLBACKFRAMEMOVE pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackDeviceChanging(LPDXUTCALLBACKMODIFYDEVICESETTINGS pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackD3D9DeviceAcceptable(LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackD3D9DeviceCreated(LPDXUTCALLBACKD3D9DEVICECREATED pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackD3D9DeviceReset(LPDXUTCALLBACKD3D9DEVICERESET pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackD3D9DeviceLost(LPDXUTCALLBACKD3D9DEVICELOST pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackD3D9DeviceDestroyed(LPDXUTCALLBACKD3D9DEVICEDESTROYED pCallback, void* pUserContext = nullptr);
void DXUTSetCallbackD3D9FrameRender(LPDXUTCALLBACKD3D9FRAMERENDER pCallback, void* pUserContext = nullptr);

// Reads the process's command line (and extra parameters) for the kit's options, and arranges
// for the device to be released at process exit, before static objects are destroyed.
HRESULT DXUTInit(bool bParseCommandLine = true, bool bShowMsgBoxOnError = true,
                 WCHAR* strExtraCommandLineParams = nullptr, bool bThreadSafeDXUT = false);
void DXUTSetCursorSettings(bool bShowCursorWhenFullScreen = false, bool bClipCursorWhenFullScreen = false);
// Opens the window hidden; ShowWindow shows it. Falls back to an offscreen window without a display.
HRESULT DXUTCreateWindow(const WCHAR* strWindowTitle = L"Direct3D Window", HINSTANCE hInstance = nullptr,
                         HICON hIcon = nullptr, HMENU hMenu = nullptr, int x = CW_USEDEFAULT, int y = CW_USEDEFAULT);
HWND DXUTGetHWND();
// Selects a device (acceptance rule, then modify-settings rule), creates it, then runs the
// device-created and device-reset callbacks. Width and height 0 take the kit's default.
HRESULT DXUTCreateDevice(bool bWindowed = true, int nSuggestedWidth = 0, int nSuggestedHeight = 0);
// Changes to exactly these settings: a Reset when only the presentation changes, otherwise a
// new device. The modify-settings callback is asked first.
HRESULT DXUTCreateDeviceFromSettings(DXUTDeviceSettings* pDeviceSettings, bool bPreserveInput = false,
                                     bool bClipWindowToSingleAdapter = true);
// Pumps messages and renders until the window closes; the device lives on until DXUTShutdown.
HRESULT DXUTMainLoop(HACCEL hAccel = nullptr);
// One frame: frame move, frame render, Present.
void DXUTRender3DEnvironment();
// Delivers a message to the framework's window as if the window had received it: keyboard,
// mouse and message callbacks, then the kit's handling. Other windows get 0 and nothing happens.
LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// Releases the device (lost, then destroyed callbacks), closes the window. Safe to call twice.
void DXUTShutdown(int nExitCode = 0);
int DXUTGetExitCode();

IDirect3D9* DXUTGetD3D9Object();
IDirect3DDevice9* DXUTGetD3D9Device();
const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc();
const D3DCAPS9* DXUTGetD3D9DeviceCaps();
DXUTDeviceSettings DXUTGetDeviceSettings();
bool DXUTIsWindowed();
bool DXUTIsActive();

HRESULT DXUTToggleFullScreen();
HRESULT DXUTToggleREF();
void DXUTDisplaySwitchingToREFWarning(DXUTDeviceVersion ver);

// The global timer; paused time does not advance the frame time.
void DXUTPause(bool bPauseTime, bool bPauseRendering);
bool DXUTIsTimePaused();
bool DXUTIsRenderingPaused();
double DXUTGetTime();
float DXUTGetElapsedTime();

// Frames per second over the last second or so.
float DXUTGetFPS();
// "59.98 fps (800x600), vsync on" (without the first part unless asked).
LPCWSTR DXUTGetFrameStats(bool bIncludeFPS = false);
// Device type, renderer and driver: "HAL (llvmpipe (LLVM 15.0.6, 256 bits)), Mesa 22.3.6".
LPCWSTR DXUTGetDeviceStats();

// The program's own arguments, as given (argv[1...]), kit options included.
const std::vector<std::string>& DXUTGetCommandLineArguments();
// An option the program reads itself (e.g. "-seed", value "N"): the kit accepts "-seed" and
// "-seed:..." silently and lists it in its help with `meaning`. Registering a name again replaces it.
void DXUTRegisterAppOption(const char* name, const char* value = nullptr, const char* meaning = nullptr);
// When the command line asks for help (-help, --help, -h, -?), writes every option, the kit's and
// the registered ones, one line each, to standard output and returns true. Opens nothing.
bool DXUTShowHelpIfAsked();
// Drops the presses of one key (a virtual-key code) still waiting in the window's queue, for
// instance those made while a long task blocked the loop. Releases and other keys stay queued.
void DXUTDiscardQueuedKeyPresses(UINT nVirtualKey);
// Takes the presses of one key out of the window's queue and says whether there were any: how a
// long task that blocks the loop hears a key meant for it (Escape to cancel a build).
bool DXUTConsumeQueuedKeyPress(UINT nVirtualKey);
// Whether the user asked the program to end (SIGTERM, Ctrl+C, the window's close button), for a
// long task to ask between its steps, on any thread (on the window's thread it also looks at what
// arrived since the last frame). The request stays queued, so the main loop ends the program as
// soon as the task returns to it.
bool DXUTIsQuitRequested();
// Replaces the process's command line for the next DXUTInit (argv[1...]); for tests and tools.
void DXUTSetCommandLineForTesting(const std::vector<std::string>& arguments);
// Makes the Direct3D object with this function instead of Direct3DCreate9; null restores it.
using LPDXUTDIRECT3DFACTORY = IDirect3D9* (*)();
void DXUTSetDirect3DFactoryForTesting(LPDXUTDIRECT3DFACTORY factory);
