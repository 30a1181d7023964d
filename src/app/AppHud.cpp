// The host's interactive surface: the HUD panel, message/key/mouse/GUI-event routing and the
// HUD text drawn each frame.
#define TAVRUNE_LOG_SOURCE "App"
#include "app/App.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "diagnostics/Logger.h"
#include "diagnostics/Utilities.h"

namespace {

void OnGUIEventCallback(UINT event, int controlId, CDXUTControl* control, void*)
{
    if (theApp)
        theApp->OnGUIEvent(event, controlId, control);
}

// HUD lines are drawn from a buffer of 128 wide characters, terminator included; longer
// lines are cut rather than overrun it.
constexpr std::size_t kHudLineCapacity = 128;

constexpr int kHudTextInset = 5;
// Where HUD lines must end, from the panel's left edge: short of its controls at 25 and of the
// background drawn around them.
constexpr int kHudTextRightOfPanel = 7;

// One and a half times the font's size from 800 pixels wide up; narrower back buffers draw it
// smaller, down to its own size, so that the lines still find room beside the panel.
float HudTextScale(UINT backBufferWidth)
{
    constexpr float kScale = 1.5f;
    const float fitted = kScale * static_cast<float>(backBufferWidth) / 800.0f;
    return std::clamp(fitted, 1.0f, kScale);
}

void DrawHudLine(CDXUTTextHelper& text, const char* line)
{
    wchar_t wide[kHudLineCapacity];
    const std::size_t converted = std::mbstowcs(wide, line, kHudLineCapacity - 1);
    wide[converted == static_cast<std::size_t>(-1) ? 0 : converted] = L'\0';
    text.DrawTextLine(wide);
}

}  // namespace

void App::OneTimeInit()
{
    settingsDialog.Init(&dialogResourceManager);
    fileBrowser.Init(&dialogResourceManager);
    hud.Init(&dialogResourceManager);
    hud.SetCallback(OnGUIEventCallback);

    nextControlY = 0;
    hud.AddButton(kToggleFullScreen, L"Toggle full screen", 25, nextControlY, 125, 22);
    nextControlY += 24;
    hud.AddButton(kToggleRef, L"Toggle REF (F3)", 25, nextControlY, 125, 22, VK_F3);
    nextControlY += 24;
    hud.AddButton(kChangeDevice, L"Change device (F2)", 25, nextControlY, 125, 22, VK_F2);
    nextControlY += 24;
    hud.AddCheckBox(kWireframe, L"Wireframe", 25, nextControlY, 125, 22, false);
    nextControlY += 24;
    hud.AddCheckBox(kHideGui, L"Hide Gui (F1 to show)", 25, nextControlY, 200, 22, false);
    nextControlY += 24;
    hud.AddStatic(kCamSpeedLabel, L"Cam speed:", 25, nextControlY, 125, 22);
    nextControlY += 24;
    hud.AddSlider(kCamSpeedSlider, 25, nextControlY, 125, 22, 1, 200, static_cast<int>(cameraSpeed));

    BuildGrid(100, 100, 10.0f);

    camera.SetEnablePositionMovement(true);
    camera.SetScalers(0.01f, cameraSpeed);
    camera.SetRotateButtons(true, true, false);
    D3DXVECTOR3 eye(-20.0f, 20.0f, -20.0f);
    D3DXVECTOR3 lookAt(20.0f, 0.0f, 20.0f);
    camera.SetViewParams(&eye, &lookAt);
    camera.SetRotateButtons(true, false, false, false);
}

LRESULT App::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        shuttingDown = true;
        LOG_INFO("Shutting down application...");
    }
    if (dialogResourceManager.MsgProc(window, message, wParam, lParam))
        return 0;
    if (settingsDialog.IsActive()) {
        settingsDialog.MsgProc(window, message, wParam, lParam);
        return 0;
    }
    if (fileBrowser.MsgProc(window, message, wParam, lParam))
        return 0;
    if (hud.MsgProc(window, message, wParam, lParam))
        return 0;
    for (CDXUTDialog* dialog : clientDialogs)
        if (dialog->MsgProc(window, message, wParam, lParam))
            return 0;
    camera.HandleMessages(window, message, wParam, lParam);
    MsgProcClient(window, message, wParam, lParam);
    return 0;
}

void App::OnKeyboard(UINT key, bool keyDown, bool altDown)
{
    // The browser has the keys while shown: its Escape closes it, not the program.
    if (fileBrowser.IsActive())
        return;
    if (keyDown) {
        if (key == VK_ESCAPE) {
            shuttingDown = true;
        } else if (key == VK_F1) {
            if (CDXUTCheckBox* hideGui = hud.GetCheckBox(kHideGui))
                hideGui->SetChecked(!hideGui->GetChecked());
            overlaysVisible = !overlaysVisible;
        }
    }
    KeyboardClient(key, keyDown, altDown);
}

void App::OnMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x, int y)
{
    MouseClient(left, right, middle, side1, side2, wheelDelta, x, y);
}

void App::OnGUIEvent(UINT event, int controlId, CDXUTControl* control)
{
    switch (controlId) {
    case kToggleFullScreen:
        DXUTToggleFullScreen();
        break;
    case kToggleRef:
        DXUTToggleREF();
        break;
    case kChangeDevice:
        settingsDialog.SetActive(!settingsDialog.IsActive());
        if (settingsDialog.IsActive())
            settingsDialog.Refresh();
        break;
    case kWireframe:
        if (CDXUTCheckBox* wireframe = hud.GetCheckBox(kWireframe); wireframe && device) {
            if (wireframe->GetChecked()) {
                device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
                device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
                device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
            } else {
                device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
                device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
            }
        }
        break;
    case kCamSpeedSlider:
        if (CDXUTSlider* slider = hud.GetSlider(kCamSpeedSlider))
            camera.SetScalers(0.01f, static_cast<float>(slider->GetValue()));
        break;
    default:
        break;
    }
    GUIEventClient(event, controlId, control);
}

void App::AddHudLine(const char* text)
{
    hudLines.emplace_back(text);
}

void App::RenderText()
{
    const float scale = HudTextScale(backBufferWidth);
    if (sprite) {
        D3DXMATRIX transform;
        D3DXMatrixScaling(&transform, scale, scale, 0.0f);
        sprite->SetTransform(&transform);
    }

    CDXUTTextHelper text(font, sprite, 15);
    text.Begin();
    text.SetInsertionPos(kHudTextInset, kHudTextInset);
    // Lines stop short of the panel and go on below, rather than run underneath it.
    POINT panel{0, 0};
    hud.GetLocation(panel);
    text.SetWrapWidth(static_cast<int>(static_cast<float>(panel.x + kHudTextRightOfPanel) / scale) - kHudTextInset);
    text.SetForegroundColor(D3DXCOLOR(1.0f, 1.0f, 0.0f, 1.0f));
    // Yellow alone vanishes over snow and sand.
    text.SetOutlineColor(D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    text.DrawTextLine(DXUTGetFrameStats(true));
    text.DrawTextLine(DXUTGetDeviceStats());
    std::snprintf(textBuffer, sizeof(textBuffer), "Triangles: %d, Vertices: %d", frameTriangles, frameVertices);
    DrawHudLine(text, textBuffer);
    for (const std::string& line : hudLines)
        DrawHudLine(text, line.c_str());
    text.End();

    hudLines.clear();
}
