// The host's life: construction, device events and the per-frame update and render.
#define TAVRUNE_LOG_SOURCE "App"
#include "app/App.h"

#include <cstdlib>

#include "app/FrameRateStatistics.h"
#include "diagnostics/Logger.h"
#include "diagnostics/Utilities.h"
#include "platform/system/TickCount.h"
#include "terrain/Vertex.h"

// Builds and tears down the host's device objects and runs each frame's update and drawing. The
// constructor nulls the pointers that later stages test or free, so a partly failed OnCreateDevice
// still leaves a consistent object. OnResetDevice then sets sizes, projection and render states,
// OnLostDevice lets go of what a reset cannot keep, and OnDestroyDevice releases the rest. Per
// frame, OnFrameMove zeroes the counters and advances statistics and camera before OnFrameRender
// draws.
App::App() : light(D3DLIGHT_DIRECTIONAL)
{
    LOG_INFO("Application constructor called.");
    cameraSpeed = 50.0f;
    shuttingDown = false;
    gridVertices = nullptr;
    worstFps = 1000.0f;
    font = nullptr;
    sprite = nullptr;
    line = nullptr;
    bestFps = averageFps = 0.0f;
    overlaysVisible = true;
    frameTriangles = frameVertices = 0;
    device = nullptr;
    backBufferWidth = backBufferHeight = 0;
    textBuffer[0] = '\0';
    nextControlY = 0;
    gridLineCount = 0;
    std::srand(GetTickCount());
}

App::~App()
{
    LOG_DEBUG("Host application destructor called.");
    LOG_INFO("Fps: " << DXUTGetFPS() << " Average: " << averageFps << " Best: " << bestFps << " Worst: " << worstFps);
    delete[] gridVertices;
    gridVertices = nullptr;
}

// A failed step still returns S_OK and skips the later ones, so font, sprite and line may stay
// null; the reset and lost handlers test each before use.
HRESULT App::OnCreateDevice(IDirect3DDevice9* newDevice, const D3DSURFACE_DESC*)
{
    LOG_DEBUG("OnCreateDevice");
    device = newDevice;
    if (FAILED(dialogResourceManager.OnD3D9CreateDevice(device)))
        return S_OK;
    if (FAILED(settingsDialog.OnD3D9CreateDevice(device)))
        return S_OK;
    if (FAILED(D3DXCreateFontW(device, 15, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, L"Arial", &font)))
        return S_OK;
    if (FAILED(D3DXCreateSprite(device, &sprite)))
        return S_OK;
    D3DXCreateLine(device, &line);
    return S_OK;
}

HRESULT App::OnResetDevice()
{
    device = DXUTGetD3D9Device();
    LOG_DEBUG("App::OnResetDevice");

    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    // Both sides are cast first because integer division would turn 800 by 600 into 1 instead of
    // 1.33.
    const float aspect = static_cast<float>(backBuffer->Width) / static_cast<float>(backBuffer->Height);

    HRESULT hr = dialogResourceManager.OnD3D9ResetDevice();
    if (FAILED(hr))
        return hr;
    hr = settingsDialog.OnD3D9ResetDevice();
    if (FAILED(hr))
        return hr;
    if (font && FAILED(hr = font->OnResetDevice()))
        return hr;
    if (sprite && FAILED(hr = sprite->OnResetDevice()))
        return hr;
    if (line && FAILED(hr = line->OnResetDevice()))
        return hr;

    // Keeps the panel against the right edge: a back buffer 800 wide puts it at x = 630.
    hud.SetLocation(static_cast<int>(backBuffer->Width) - 170, 20);
    hud.SetSize(170, 300);

    CreateProgressFont();
    InitVertexDeclarations(device);

    backBufferWidth = backBuffer->Width;
    backBufferHeight = backBuffer->Height;

    camera.SetProjParams(D3DX_PI / 4, aspect, 0.1f, 10000.0f);

    // A Direct3D 9 reset returns render states and lights to their defaults, so they are set again
    // here. This one takes specular colour from the current material, not from the vertex.
    device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFF323232);

    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    return S_OK;
}

// Direct3D 9 refuses a reset while default-pool resources are alive, so they must be let go here.
void App::OnLostDevice()
{
    LOG_DEBUG("OnLostDevice()");
    dialogResourceManager.OnD3D9LostDevice();
    settingsDialog.OnD3D9LostDevice();
    if (font)
        font->OnLostDevice();
    if (sprite)
        sprite->OnLostDevice();
    if (line)
        line->OnLostDevice();
    ReleaseProgressFont();
    DestroyVertexDeclarations();
}

void App::OnDestroyDevice()
{
    LOG_DEBUG("OnDestroyDevice()");
    dialogResourceManager.OnD3D9DestroyDevice();
    settingsDialog.OnD3D9DestroyDevice();
    SafeRelease(font);
    SafeRelease(sprite);
    SafeRelease(line);
    ReleaseProgressFont();
    DestroyVertexDeclarations();
}

void App::OnFrameMove(double, float elapsed)
{
    frameTriangles = 0;
    frameVertices = 0;

    // The statistics work on a copy, and the members change only when the call returns true.
    FrameRateRecord record{averageFps, bestFps, worstFps};
    if (AdvanceFrameRateStatistics(elapsed, DXUTGetFPS(), record)) {
        averageFps = record.averageFps;
        bestFps = record.bestFps;
        worstFps = record.worstFps;
    }

    camera.FrameMove(elapsed);
}

// Static, so it reaches the host through theApp; an active settings dialog replaces the whole
// frame.
void App::OnFrameRender(IDirect3DDevice9* device, double time, float elapsed, void*)
{
    App* app = theApp;
    if (!app)
        return;
    if (app->settingsDialog.IsActive()) {
        app->settingsDialog.OnRender(elapsed);
        return;
    }

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x00000000, 1.0f, 0);
    // Leaving here also skips EndScene, which must only follow a successful BeginScene.
    if (FAILED(device->BeginScene()))
        return;

    app->RenderGridAndAxes(time, elapsed);
    app->RenderClient(time, elapsed);

    CDXUTCheckBox* hideGui = app->hud.GetCheckBox(kHideGui);
    if (hideGui && !hideGui->GetChecked()) {
        app->hud.OnRender(elapsed);
        app->RenderText();
    } else {
        // RenderText normally empties the list; without this, lines added while the panel is
        // hidden would pile up.
        app->hudLines.clear();
    }
    app->fileBrowser.OnRender(elapsed);

    device->EndScene();
}
