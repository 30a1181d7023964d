// Start-up: publishing the application, the framework callbacks that forward to it, the
// device-selection rules, and the shutdown that deletes the application.
#define TAVRUNE_LOG_SOURCE "App"
#include <string>

#include "app/App.h"
#include "app/BackBufferLimit.h"

#include "diagnostics/Logger.h"
#include "platform/system/WindowDisplay.h"

// The running application, null until App::Start publishes it and null again once
// OnDeviceDestroyed has deleted it. Only the lost and destroyed callbacks test for null; the
// others use it directly, so they must not fire before Start's first line.
App* theApp = nullptr;

namespace {

// Process-wide latch, cleared by the first ModifyDeviceSettings call whichever device that call is
// about.
bool firstModifyDeviceSettingsCall = true;

// One usable format is enough to accept a device, so this order decides only which is tried first,
// not the verdict.
constexpr D3DFORMAT kAcceptanceDepthOrder[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1, D3DFMT_D24FS8};
// Here the order matters: ModifyDeviceSettings takes the first format that works. Both lists hold
// the same four formats.
constexpr D3DFORMAT kPreferredDepthOrder[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D24FS8, D3DFMT_D15S1};

LRESULT OnMsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool* noFurtherProcessing, void*)
{
    // A close the application holds back ends here and never reaches MsgProc. shuttingDown is put
    // back to false because OnDeviceDestroyed deletes the application when it is set, and a later
    // device change would otherwise do that in mid-run.
    if (message == WM_CLOSE && theApp->QuitHeldBack()) {
        theApp->shuttingDown = false;
        if (noFurtherProcessing)
            *noFurtherProcessing = true;
        return 0;
    }
    // Input the file browser takes goes no further: its Escape must not reach the framework,
    // which would close the window.
    const bool forBrowser = theApp->fileBrowser.IsActive() && CDXUTFileBrowser::TakesMessage(message);
    // forBrowser is settled before this call, so a message the browser took stays withheld from
    // the framework even if handling it changes whether the browser is active.
    const LRESULT result = theApp->MsgProc(window, message, wParam, lParam);
    if (forBrowser && noFurtherProcessing)
        *noFurtherProcessing = true;
    return result;
}

void OnKeyboardCallback(UINT key, bool keyDown, bool altDown, void*)
{
    theApp->OnKeyboard(key, keyDown, altDown);
}

void OnMouseCallback(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x, int y, void*)
{
    theApp->OnMouse(left, right, middle, side1, side2, wheelDelta, x, y);
}

void OnFrameMoveCallback(double time, float elapsed, void*)
{
    theApp->OnFrameMove(time, elapsed);
    theApp->FrameMoveClient(time, elapsed);
}

bool OnModifyDeviceSettings(DXUTDeviceSettings* settings, void*)
{
    return ModifyDeviceSettings(DXUTGetD3D9Object(), settings);
}

bool OnIsDeviceAcceptable(D3DCAPS9* caps, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat, bool, void*)
{
    return IsDeviceAcceptable(DXUTGetD3D9Object(), caps, adapterFormat, backBufferFormat);
}

HRESULT OnDeviceCreated(IDirect3DDevice9* device, const D3DSURFACE_DESC* backBufferDesc, void*)
{
    theApp->OnCreateDevice(device, backBufferDesc);
    return S_OK;
}

HRESULT OnDeviceReset(IDirect3DDevice9*, const D3DSURFACE_DESC*, void*)
{
    LOG_DEBUG("Begin OnD3D9ResetDevice()");
    // The application's own reset runs before the client's; the lost and destroyed callbacks keep
    // the same order.
    theApp->OnResetDevice();
    LOG_DEBUG("Calling ResetClient()...");
    theApp->ResetClient();
    LOG_DEBUG("End OnD3D9ResetDevice()");
    return S_OK;
}

void OnDeviceLost(void*)
{
    // After the application has been deleted there is nothing left to forward to.
    if (!theApp)
        return;
    theApp->OnLostDevice();
    LOG_DEBUG("Calling LostClient()...");
    theApp->LostClient();
}

void OnDeviceDestroyed(void*)
{
    if (!theApp)
        return;
    theApp->OnDestroyDevice();
    theApp->DestroyClient();
    // A destroyed device does not by itself mean the end: when the user changes device,
    // shuttingDown is false and the same application goes on to receive OnDeviceCreated for the
    // new one. On a real shutdown the delete comes after both destroy handlers, which still need
    // the object, and the null makes later lost or destroyed callbacks return at once.
    if (theApp->shuttingDown) {
        delete theApp;
        theApp = nullptr;
        LOG_INFO("Application terminated.");
    }
}

}  // namespace

// Blocks until the main loop ends. `app` must come from new, since OnDeviceDestroyed deletes it
// during shutdown; the caller must neither delete it nor use it after this returns.
int App::Run(int width, int height, const wchar_t* title, App* app)
{
    Start(width, height, title, app);
    LOG_INFO("Done intialization. Entering DXUTMainLoop()...");
    DXUTMainLoop(nullptr);
    return DXUTGetExitCode();
}

// The order is fixed: publish the application, register the callbacks, run both initialisers, then
// create window and device. The initialisers therefore run with no device, and anything that needs
// one belongs in the created and reset handlers.
void App::Start(int width, int height, const wchar_t* title, App* app)
{
    theApp = app;
    LOG_INFO("Initializing DXUT...");

    DXUTSetCallbackMsgProc(OnMsgProc);
    DXUTSetCallbackKeyboard(OnKeyboardCallback);
    // The false leaves out plain mouse moves: OnMouse hears of buttons and the wheel only.
    DXUTSetCallbackMouse(OnMouseCallback, false);
    DXUTSetCallbackFrameMove(OnFrameMoveCallback);
    DXUTSetCallbackDeviceChanging(OnModifyDeviceSettings);
    DXUTSetCallbackD3D9DeviceAcceptable(OnIsDeviceAcceptable);
    DXUTSetCallbackD3D9DeviceCreated(OnDeviceCreated);
    DXUTSetCallbackD3D9DeviceReset(OnDeviceReset);
    DXUTSetCallbackD3D9DeviceLost(OnDeviceLost);
    DXUTSetCallbackD3D9DeviceDestroyed(OnDeviceDestroyed);
    DXUTSetCallbackD3D9FrameRender(App::OnFrameRender);

    LOG_INFO("Calling OneTimeInit()");
    theApp->OneTimeInit();

    LOG_INFO("Initializing client");
    theApp->InitClient();

    LOG_INFO("Initializing Window and D3D Device...");
    DXUTInit(true, true, nullptr, false);
    DXUTSetCursorSettings(true, true);
    DXUTCreateWindow(title, nullptr, nullptr, nullptr, CW_USEDEFAULT, CW_USEDEFAULT);
    ShowWindow(DXUTGetHWND(), SW_SHOW);
    UpdateWindow(DXUTGetHWND());
    // The first argument asks for a window rather than full screen. This call sets off the device
    // callbacks: acceptance, settings, created and reset, so both initialisers must have finished
    // by now.
    DXUTCreateDevice(true, width, height);
}

// Tests three things in turn: that the depth format can be a depth-stencil surface, that the back
// buffer format can be a render target, and that the two work together. A null `direct3d` counts
// as no.
bool IsDepthFormatOk(IDirect3D9* direct3d, D3DFORMAT depthFormat, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat)
{
    if (!direct3d)
        return false;
    if (FAILED(direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                           D3DRTYPE_SURFACE, depthFormat)))
        return false;
    if (FAILED(direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, D3DUSAGE_RENDERTARGET,
                                           D3DRTYPE_SURFACE, backBufferFormat)))
        return false;
    // Two formats that each pass alone may still not be usable as a pair, so the match is asked
    // separately.
    if (FAILED(direct3d->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, backBufferFormat,
                                                depthFormat)))
        return false;
    return true;
}

bool IsDeviceAcceptable(IDirect3D9* direct3d, const D3DCAPS9* caps, D3DFORMAT adapterFormat,
                        D3DFORMAT backBufferFormat)
{
    if (!direct3d || !caps)
        return false;
    // The back buffer format must support blending after the pixel shader, or alpha-blended
    // drawing into it would not work.
    if (FAILED(direct3d->CheckDeviceFormat(caps->AdapterOrdinal, caps->DeviceType, adapterFormat,
                                           D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE,
                                           backBufferFormat)))
        return false;
    // D3DPS_VERSION puts the major number above the minor one, so a plain comparison orders
    // versions correctly: 1.4 is refused, 2.0 and 3.0 pass.
    if (caps->PixelShaderVersion < D3DPS_VERSION(2, 0))
        return false;
    for (const D3DFORMAT depthFormat : kAcceptanceDepthOrder)
        if (IsDepthFormatOk(direct3d, depthFormat, adapterFormat, backBufferFormat))
            return true;
    return false;
}

// Adjusts the settings in place and returns true in each case, so a device change is never refused
// here; refusing is left to IsDeviceAcceptable.
bool ModifyDeviceSettings(IDirect3D9* direct3d, DXUTDeviceSettings* settings)
{
    if (settings->ver == DXUT_D3D9_DEVICE) {
        DXUTD3D9DeviceSettings& d3d9 = settings->d3d9;
        // Zeroed so that with no `direct3d` the texture limits read 0, which LimitBackBuffer takes
        // as no limit; the pixel bound still holds.
        D3DCAPS9 caps{};
        if (direct3d && SUCCEEDED(direct3d->GetDeviceCaps(d3d9.AdapterOrdinal, d3d9.DeviceType, &caps)) &&
            ((caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) == 0 || caps.VertexShaderVersion < D3DVS_VERSION(1, 1)))
            d3d9.BehaviorFlags = D3DCREATE_SOFTWARE_VERTEXPROCESSING;

        const BackBufferSize asked{d3d9.pp.BackBufferWidth, d3d9.pp.BackBufferHeight};
        // For example, 16384x16384 on a device limited to 8192 first gets the factor 0.5, still 64
        // Mi pixels; the pixel bound then lowers it to sqrt(1/32), about 0.1768, which gives
        // 2896x2896.
        const BackBufferSize limited = LimitBackBuffer(asked, caps.MaxTextureWidth, caps.MaxTextureHeight);
        if (limited.width != asked.width || limited.height != asked.height) {
            LOG_INFO("Back buffer " << asked.width << "x" << asked.height << " reduced to " << limited.width << "x"
                                    << limited.height << ": the device draws at most " << caps.MaxTextureWidth << "x"
                                    << caps.MaxTextureHeight << " and the program keeps to " << std::to_string(kMaxBackBufferPixels)
                                    << " pixels");
            d3d9.pp.BackBufferWidth = limited.width;
            d3d9.pp.BackBufferHeight = limited.height;
        }

        // The first usable format wins. If none fits, the format already in the settings stays.
        for (const D3DFORMAT depthFormat : kPreferredDepthOrder) {
            if (IsDepthFormatOk(direct3d, depthFormat, d3d9.AdapterFormat, d3d9.pp.BackBufferFormat)) {
                d3d9.pp.AutoDepthStencilFormat = depthFormat;
                break;
            }
        }
        d3d9.pp.EnableAutoDepthStencil = TRUE;
    }

    // The latch drops on the first call even when no warning is due, so a switch to the reference
    // device later in the run brings up no warning.
    if (firstModifyDeviceSettingsCall) {
        firstModifyDeviceSettingsCall = false;
        if (settings->ver == DXUT_D3D9_DEVICE && settings->d3d9.DeviceType == D3DDEVTYPE_REF)
            DXUTDisplaySwitchingToREFWarning(settings->ver);
    }
    return true;
}
