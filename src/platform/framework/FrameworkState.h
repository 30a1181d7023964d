// The framework's process-wide state, shared by the files that implement DXUT.h. One
// instance; DXUTShutdown returns it to its defaults (the exit code survives).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/framework/DXUT.h"
#include "platform/framework/FrameTimer.h"
#include "platform/framework/KitOptions.h"
#include "platform/framework/WindowMessages.h"
#include "platform/system/WindowHandle.h"

struct FrameworkCallbacks {
    LPDXUTCALLBACKMSGPROC msgProc = nullptr;
    void* msgProcContext = nullptr;
    LPDXUTCALLBACKKEYBOARD keyboard = nullptr;
    void* keyboardContext = nullptr;
    LPDXUTCALLBACKMOUSE mouse = nullptr;
    bool mouseIncludesMoves = false;
    void* mouseContext = nullptr;
    LPDXUTCALLBACKFRAMEMOVE frameMove = nullptr;
    void* frameMoveContext = nullptr;
    LPDXUTCALLBACKMODIFYDEVICESETTINGS deviceChanging = nullptr;
    void* deviceChangingContext = nullptr;
    LPDXUTCALLBACKISD3D9DEVICEACCEPTABLE acceptable = nullptr;
    void* acceptableContext = nullptr;
    LPDXUTCALLBACKD3D9DEVICECREATED created = nullptr;
    void* createdContext = nullptr;
    LPDXUTCALLBACKD3D9DEVICERESET reset = nullptr;
    void* resetContext = nullptr;
    LPDXUTCALLBACKD3D9DEVICELOST lost = nullptr;
    void* lostContext = nullptr;
    LPDXUTCALLBACKD3D9DEVICEDESTROYED destroyed = nullptr;
    void* destroyedContext = nullptr;
    LPDXUTCALLBACKD3D9FRAMERENDER frameRender = nullptr;
    void* frameRenderContext = nullptr;
};

struct FrameworkState {
    FrameworkCallbacks callbacks;

    bool initialized = false;
    bool offscreen = false;
    bool showMessageBoxes = true;
    KitOptions options;
    std::vector<std::string> arguments;
    bool argumentsRead = false;
    std::vector<CommandLineOption> appOptions;

    HWND__ windowHandle;
    std::string title = "Direct3D Window";
    bool showCursorWhenFullScreen = false;
    bool clipCursorWhenFullScreen = false;
    bool windowCreated = false;
    bool windowClosed = false;
    bool minimized = false;
    bool active = true;
    UINT windowedWidth = 0;
    UINT windowedHeight = 0;
    MessageTranslator translator;

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    DXUTDeviceSettings settings{};
    D3DSURFACE_DESC backBuffer{};
    D3DCAPS9 caps{};
    bool deviceObjectsCreated = false;
    bool deviceObjectsReset = false;
    bool deviceLost = false;
    bool changingDevice = false;
    bool insideMainLoop = false;
    bool renderingFrame = false;
    // A change asked for while a frame is being drawn waits until the frame is presented.
    std::optional<DXUTDeviceSettings> pendingChange;

    FrameTimer timer;
    FpsCounter fps;
    FrameTimer::Clock::time_point startTime{};
    int renderingPauseCount = 0;
    long framesPresented = 0;
    std::string screenshotPath;

    std::wstring frameStats;
    std::wstring deviceStats;
};

FrameworkState& Framework();
// Reports a failure: standard error always, a box when the settings allow one.
void FrameworkError(const char* text);
// Runs the messages through the callbacks, then the kit's own handling.
LRESULT DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

// Device life cycle (DeviceLifecycle.cpp).
void ReleaseDevice();
HRESULT ResetDevice(const DXUTDeviceSettings& settings);
// Asks the modify-settings callback (when askApplication), then Resets or re-creates the device.
HRESULT ChangeDevice(const DXUTDeviceSettings& settings, bool askApplication, bool forceRecreate);
// ChangeDevice now, or after Present when called while a frame is being drawn.
HRESULT QueueDeviceChange(const DXUTDeviceSettings& settings);
// Failures of the framework's own steps end the process with these codes.
void SetFrameworkExitCode(int code);
constexpr int kExitNoDirect3D = 2;
constexpr int kExitNoCompatibleDevice = 3;
constexpr int kExitDeviceCreationFailed = 4;
constexpr int kExitNoWindow = 5;
// Writes the last presented frame to the -screenshot file (or the offscreen default), if any.
void WriteScreenshotIfAsked(FrameworkState& fw);
