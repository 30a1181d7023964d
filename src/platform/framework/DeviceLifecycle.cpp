// The device's life: creation with the created and reset callbacks, Reset wrapped in the lost
// and reset callbacks, release with lost then destroyed, and changes of settings that pick
// between a Reset and a new device. Window size and full-screen state follow the settings.
#include <cstdio>
#include <string>

#include "platform/framework/DeviceSelection.h"
#include "platform/framework/FrameworkState.h"
#include "platform/system/WideText.h"

namespace {

// An unrecognised type falls through to "NULLREF" without being checked, so the function returns a
// name for whatever value it gets. The strings are literals, so callers never free them.
const char* DeviceTypeName(D3DDEVTYPE type)
{
    switch (type) {
    case D3DDEVTYPE_HAL: return "HAL";
    case D3DDEVTYPE_REF: return "REF";
    case D3DDEVTYPE_SW: return "SW";
    default: return "NULLREF";
    }
}

// Builds the line that DXUTGetDeviceStats hands out, shaped like "HAL (description), driver". The
// type name stands alone when the adapter cannot be identified. It reads fw.settings, so
// CreateDeviceFrom calls it only after storing the new settings.
void UpdateDeviceStats(FrameworkState& fw)
{
    D3DADAPTER_IDENTIFIER9 id{};
    std::string text = DeviceTypeName(fw.settings.d3d9.DeviceType);
    if (fw.d3d && SUCCEEDED(fw.d3d->GetAdapterIdentifier(fw.settings.d3d9.AdapterOrdinal, 0, &id))) {
        // The last byte of both fixed arrays is forced to zero, so appending them to the string
        // cannot run past their ends.
        id.Description[sizeof(id.Description) - 1] = '\0';
        id.Driver[sizeof(id.Driver) - 1] = '\0';
        text += " (";
        text += id.Description;
        text += ")";
        if (id.Driver[0] != '\0') {
            text += ", ";
            text += id.Driver;
        }
    }
    fw.deviceStats = Utf8ToWide(text.c_str());
}

// The window takes the back buffer's size in windowed mode, the display mode in full screen.
void ApplyWindowState(FrameworkState& fw, const D3DPRESENT_PARAMETERS& pp)
{
    SDL_Window* window = fw.windowHandle.window;
    if (!window)
        return;
    // The desktop variant of SDL full screen contains this same bit, so either kind of full screen
    // counts here.
    const bool fullScreenNow = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_ShowCursor(pp.Windowed || fw.showCursorWhenFullScreen ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetWindowGrab(window, !pp.Windowed && fw.clipCursorWhenFullScreen ? SDL_TRUE : SDL_FALSE);
    if (pp.Windowed) {
        // Full screen is left before the size is read and set, so the comparison below works on
        // the window's ordinary size. The resize is skipped when the size already matches.
        if (fullScreenNow)
            SDL_SetWindowFullscreen(window, 0);
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (static_cast<UINT>(w) != pp.BackBufferWidth || static_cast<UINT>(h) != pp.BackBufferHeight)
            SDL_SetWindowSize(window, static_cast<int>(pp.BackBufferWidth), static_cast<int>(pp.BackBufferHeight));
        return;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) {
        // The current display mode serves as a template: size is replaced, refresh rate only when
        // the settings name one, and the pixel format is kept. It is handed to SDL before the
        // switch below, because SDL takes the window's stored mode when it enters full screen.
        mode.w = static_cast<int>(pp.BackBufferWidth);
        mode.h = static_cast<int>(pp.BackBufferHeight);
        if (pp.FullScreen_RefreshRateInHz != 0)
            mode.refresh_rate = static_cast<int>(pp.FullScreen_RefreshRateInHz);
        SDL_SetWindowDisplayMode(window, &mode);
    }
    SDL_SetWindowSize(window, static_cast<int>(pp.BackBufferWidth), static_cast<int>(pp.BackBufferHeight));
    if (!fullScreenNow)
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
}

// deviceObjectsReset records whether a reset callback is still waiting for its lost callback. It
// is cleared before the call, so ResetDevice followed by ReleaseDevice runs the lost callback
// once, not twice.
void RunLostCallback(FrameworkState& fw)
{
    if (!fw.deviceObjectsReset)
        return;
    fw.deviceObjectsReset = false;
    if (fw.callbacks.lost)
        fw.callbacks.lost(fw.callbacks.lostContext);
}

// Refreshes the back buffer record first, since the callback receives a pointer to it. The flag
// goes up before the callback runs, so that a callback failing halfway still gets its lost
// callback and can free what it had made. The device itself stays alive on failure; the caller
// decides what becomes of it.
HRESULT RunResetCallback(FrameworkState& fw)
{
    fw.backBuffer = BackBufferDescription(fw.settings.d3d9.pp);
    fw.deviceObjectsReset = true;
    if (!fw.callbacks.reset)
        return S_OK;
    const HRESULT hr = fw.callbacks.reset(fw.device, &fw.backBuffer, fw.callbacks.resetContext);
    if (FAILED(hr)) {
        FrameworkError("The device-reset callback failed; the device objects could not be reset.");
        RunLostCallback(fw);
        return DXUTERR_RESETTINGDEVICEOBJECTS;
    }
    return S_OK;
}

// Expects fw.d3d to be set and any earlier device to be released, because fw.device is simply
// overwritten. Nothing in fw.settings changes until creation succeeds, so after a failed
// CreateDevice the old settings are still there.
HRESULT CreateDeviceFrom(FrameworkState& fw, const DXUTDeviceSettings& settings)
{
    // A copy is needed because Direct3D writes into the presentation parameters, for instance
    // filling in a back buffer size given as zero. The filled-in copy is what gets stored as the
    // current settings.
    DXUTDeviceSettings wanted = settings;
    wanted.d3d9.pp.hDeviceWindow = DXUTGetHWND();
    ApplyWindowState(fw, wanted.d3d9.pp);

    IDirect3DDevice9* device = nullptr;
    const HRESULT hr = fw.d3d->CreateDevice(wanted.d3d9.AdapterOrdinal, wanted.d3d9.DeviceType, DXUTGetHWND(),
                                            wanted.d3d9.BehaviorFlags, &wanted.d3d9.pp, &device);
    if (FAILED(hr) || !device) {
        char text[160];
        std::snprintf(text, sizeof text, "Failed creating the Direct3D device (error 0x%08X).",
                      static_cast<unsigned>(hr));
        FrameworkError(text);
        return DXUTERR_CREATINGDEVICE;
    }
    fw.device = device;
    fw.settings = wanted;
    fw.deviceLost = false;
    // Cleared first, so a failed query leaves zeros and not the capabilities of the previous
    // device.
    fw.caps = D3DCAPS9{};
    device->GetDeviceCaps(&fw.caps);
    fw.backBuffer = BackBufferDescription(fw.settings.d3d9.pp);
    // Only windowed sizes are remembered. DXUTToggleFullScreen returns to them, so a full-screen
    // size must not replace them.
    if (fw.settings.d3d9.pp.Windowed) {
        fw.windowedWidth = fw.settings.d3d9.pp.BackBufferWidth;
        fw.windowedHeight = fw.settings.d3d9.pp.BackBufferHeight;
    }
    UpdateDeviceStats(fw);

    // Set before the callback for the same reason as the reset flag: if the callback fails,
    // ReleaseDevice still runs the destroyed callback over whatever was partly created. The lost
    // callback is skipped then, as no reset has happened yet.
    fw.deviceObjectsCreated = true;
    if (fw.callbacks.created) {
        const HRESULT created = fw.callbacks.created(fw.device, &fw.backBuffer, fw.callbacks.createdContext);
        if (FAILED(created)) {
            FrameworkError("The device-created callback failed; the device objects could not be created.");
            ReleaseDevice();
            return DXUTERR_CREATINGDEVICEOBJECTS;
        }
    }
    return RunResetCallback(fw);
}

// Same adapter, device type and behaviour: the device can be Reset instead of re-created.
bool CanReset(const DXUTDeviceSettings& from, const DXUTDeviceSettings& to)
{
    return from.d3d9.AdapterOrdinal == to.d3d9.AdapterOrdinal && from.d3d9.DeviceType == to.d3d9.DeviceType &&
           from.d3d9.BehaviorFlags == to.d3d9.BehaviorFlags;
}

}  // namespace

// The callbacks run while the device still exists, so they can release objects that belong to it.
// Both are guarded by flags, which makes a call without a device, or a second call, harmless to
// the application. fw.settings is left alone and still describes the last device.
void ReleaseDevice()
{
    FrameworkState& fw = Framework();
    RunLostCallback(fw);
    if (fw.deviceObjectsCreated) {
        fw.deviceObjectsCreated = false;
        if (fw.callbacks.destroyed)
            fw.callbacks.destroyed(fw.callbacks.destroyedContext);
    }
    SafeRelease(fw.device);
    fw.deviceStats.clear();
}

// Reuses the existing device, so the adapter, type and behaviour flags in settings should match
// it; ChangeDevice checks that with CanReset before coming here.
HRESULT ResetDevice(const DXUTDeviceSettings& settings)
{
    FrameworkState& fw = Framework();
    if (!fw.device)
        return E_FAIL;
    DXUTDeviceSettings wanted = settings;
    wanted.d3d9.pp.hDeviceWindow = DXUTGetHWND();
    // Direct3D 9 refuses a Reset while resources in the default pool are alive, so the application
    // must let go of them first.
    RunLostCallback(fw);
    ApplyWindowState(fw, wanted.d3d9.pp);
    const HRESULT hr = fw.device->Reset(&wanted.d3d9.pp);
    // A lost device is kept and only marked, with the old settings still in force. The lost
    // callback has already run and the reset callback has not, so a later attempt will not run the
    // lost callback again.
    if (hr == D3DERR_DEVICELOST) {
        fw.deviceLost = true;
        return hr;
    }
    if (FAILED(hr)) {
        // A Reset the device refuses is retried as a new device with the same settings.
        ReleaseDevice();
        return CreateDeviceFrom(fw, wanted);
    }
    fw.settings = wanted;
    fw.deviceLost = false;
    if (fw.settings.d3d9.pp.Windowed) {
        fw.windowedWidth = fw.settings.d3d9.pp.BackBufferWidth;
        fw.windowedHeight = fw.settings.d3d9.pp.BackBufferHeight;
    }
    return RunResetCallback(fw);
}

// The common route for changes of settings. The application may edit the copy or refuse it through
// the deviceChanging callback, and the choice between Reset and a new device is made on the edited
// copy. Refusal returns E_FAIL with the present device untouched.
HRESULT ChangeDevice(const DXUTDeviceSettings& requested, bool askApplication, bool forceRecreate)
{
    FrameworkState& fw = Framework();
    if (fw.changingDevice)
        return E_FAIL;
    if (!fw.d3d)
        return DXUTERR_NODIRECT3D;
    DXUTDeviceSettings settings = requested;
    settings.ver = DXUT_D3D9_DEVICE;
    if (askApplication && fw.callbacks.deviceChanging &&
        !fw.callbacks.deviceChanging(&settings, fw.callbacks.deviceChangingContext))
        return E_FAIL;

    // While this is set, a created, reset, lost or destroyed callback that asks for another change
    // gets E_FAIL instead of starting a nested one.
    fw.changingDevice = true;
    HRESULT hr = S_OK;
    if (fw.device && !forceRecreate && CanReset(fw.settings, settings)) {
        hr = ResetDevice(settings);
    } else {
        const DXUTDeviceSettings previous = fw.settings;
        const bool hadDevice = fw.device != nullptr;
        ReleaseDevice();
        hr = CreateDeviceFrom(fw, settings);
        // The failed attempt may have left a device behind, as when only its reset callback
        // failed, so it is released before the previous settings are tried. The result stays a
        // failure even if the old device comes back, which tells the caller that the request was
        // not met.
        if (FAILED(hr) && hadDevice) {
            // Keep the program running on the device it had.
            ReleaseDevice();
            CreateDeviceFrom(fw, previous);
        }
    }
    fw.changingDevice = false;
    return hr;
}

// During a frame the device is in use, so the request is only stored and S_OK means "accepted",
// not "done". A second request in the same frame replaces the first.
HRESULT QueueDeviceChange(const DXUTDeviceSettings& settings)
{
    FrameworkState& fw = Framework();
    if (fw.renderingFrame) {
        fw.pendingChange = settings;
        return S_OK;
    }
    return ChangeDevice(settings, true, false);
}

HRESULT DXUTCreateDeviceFromSettings(DXUTDeviceSettings* pDeviceSettings, bool, bool)
{
    if (!pDeviceSettings)
        return E_INVALIDARG;
    return ChangeDevice(*pDeviceSettings, true, false);
}

HRESULT DXUTToggleFullScreen()
{
    FrameworkState& fw = Framework();
    if (!fw.device || !fw.d3d)
        return E_FAIL;
    DXUTDeviceSettings settings = fw.settings;
    D3DPRESENT_PARAMETERS& pp = settings.d3d9.pp;
    if (pp.Windowed) {
        D3DDISPLAYMODE mode{};
        if (FAILED(fw.d3d->GetAdapterDisplayMode(settings.d3d9.AdapterOrdinal, &mode)))
            return E_FAIL;
        // The size is saved before it is overwritten: a 1280x720 window on a 1920x1080 desktop
        // becomes 1920x1080 here, and the next toggle restores 1280x720.
        fw.windowedWidth = pp.BackBufferWidth;
        fw.windowedHeight = pp.BackBufferHeight;
        pp.Windowed = FALSE;
        pp.BackBufferWidth = mode.Width;
        pp.BackBufferHeight = mode.Height;
        pp.FullScreen_RefreshRateInHz = mode.RefreshRate;
    } else {
        pp.Windowed = TRUE;
        // A zero means no windowed size was ever recorded, as when the program started in full
        // screen. Direct3D requires a refresh rate of zero in windowed mode, hence the reset
        // below.
        pp.BackBufferWidth = fw.windowedWidth ? fw.windowedWidth : 640;
        pp.BackBufferHeight = fw.windowedHeight ? fw.windowedHeight : 480;
        pp.FullScreen_RefreshRateInHz = 0;
    }
    return ChangeDevice(settings, true, false);
}

// Goes from REF to HAL, and from anything else to REF. The new pairing is tested before the
// running device is touched, so a refusal costs nothing.
HRESULT DXUTToggleREF()
{
    FrameworkState& fw = Framework();
    if (!fw.device || !fw.d3d)
        return E_FAIL;
    DXUTDeviceSettings settings = fw.settings;
    settings.d3d9.DeviceType = settings.d3d9.DeviceType == D3DDEVTYPE_REF ? D3DDEVTYPE_HAL : D3DDEVTYPE_REF;
    if (!IsCombinationAcceptable(fw.d3d, settings.d3d9.AdapterOrdinal, settings.d3d9.DeviceType,
                                 settings.d3d9.AdapterFormat, settings.d3d9.pp.BackBufferFormat,
                                 settings.d3d9.pp.Windowed != FALSE, fw.callbacks.acceptable,
                                 fw.callbacks.acceptableContext)) {
        FrameworkError("The other device type is not available or not acceptable; the device stays as it is.");
        return DXUTERR_NOCOMPATIBLEDEVICES;
    }
    D3DCAPS9 caps{};
    fw.d3d->GetDeviceCaps(settings.d3d9.AdapterOrdinal, settings.d3d9.DeviceType, &caps);
    // The flags are worked out afresh because the two types can differ in hardware vertex
    // processing, and creation fails if it is asked for where it is missing.
    settings.d3d9.BehaviorFlags = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                                                  : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    return ChangeDevice(settings, true, false);
}

void DXUTDisplaySwitchingToREFWarning(DXUTDeviceVersion)
{
    const char* text =
        "Switching to the Direct3D reference rasterizer, a software device that draws every pixel on the "
        "processor. It is meant for checking pictures, not for speed: expect a low frame rate.";
    if (Framework().showMessageBoxes)
        MessageBoxA(DXUTGetHWND(), text, "Reference device", MB_OK | MB_ICONWARNING);
    else
        std::fprintf(stderr, "Reference device: %s\n", text);
}

IDirect3D9* DXUTGetD3D9Object() { return Framework().d3d; }
IDirect3DDevice9* DXUTGetD3D9Device() { return Framework().device; }
// Points into the shared state, so the contents change with the next creation or reset. Copy the
// record to keep it.
const D3DSURFACE_DESC* DXUTGetD3D9BackBufferSurfaceDesc() { return &Framework().backBuffer; }
const D3DCAPS9* DXUTGetD3D9DeviceCaps() { return &Framework().caps; }
DXUTDeviceSettings DXUTGetDeviceSettings() { return Framework().settings; }
// Without a device the answer is true, whatever the stored settings say.
bool DXUTIsWindowed() { return Framework().settings.d3d9.pp.Windowed != FALSE || !Framework().device; }
// The pointer is good only until the statistics are rebuilt or cleared, which happens when a
// device is created or released.
LPCWSTR DXUTGetDeviceStats() { return Framework().deviceStats.c_str(); }
