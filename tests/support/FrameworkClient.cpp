// A small program on the framework for end-to-end tests: a panel with hot-key buttons, a check
// box and a slider, the settings dialog on F2, device callbacks that keep the panel placed,
// and a record of what it saw.
// Usage: framework_client -record:FILE [kit options]
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/framework/DXUT.h"
#include "platform/framework/DXUTSettingsDlg.h"
#include "platform/framework/DXUTgui.h"

namespace {

// Stays null without -record or when the file cannot be opened, and Note then does nothing.
FILE* record = nullptr;
// Shared by the settings dialog and the panel, which are both initialised with it in main. The
// device callbacks therefore pass each event to the manager before the dialog.
CDXUTDialogResourceManager manager;
CD3DSettingsDlg settings;
CDXUTDialog hud;
long framesRendered = 0;

// The attribute lets the compiler check the arguments against the format. It stands on a separate
// declaration because GCC does not accept it after the parameter list of a definition.
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...)
{
    if (!record)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(record, format, args);
    va_end(args);
    std::fputc('\n', record);
    // Flushed after each line, so a test can read the record while the program runs and nothing
    // noted is lost if it ends abruptly.
    std::fflush(record);
}

// Every event is recorded, but only the ids 1 and 2, the two buttons added in main, lead to an
// action.
void OnGuiEvent(UINT event, int id, CDXUTControl*, void*)
{
    Note("gui %u %d", event, id);
    if (id == 1)
        Note("toggle-ref %s", SUCCEEDED(DXUTToggleREF()) ? "ok" : "failed");
    if (id == 2) {
        // The same button opens and closes the dialog. Refresh is called only on opening.
        settings.SetActive(!settings.IsActive());
        if (settings.IsActive())
            settings.Refresh();
    }
}

LRESULT MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, bool*, void*)
{
    if (msg == WM_CLOSE)
        Note("close");
    // Messages go to the manager first, and one it handles goes no further. An open settings
    // dialog then takes all the rest, so the panel behind it gets no input. The close note comes
    // before this, so it is written whoever handles the message.
    if (manager.MsgProc(hWnd, msg, wParam, lParam))
        return 0;
    if (settings.IsActive()) {
        settings.MsgProc(hWnd, msg, wParam, lParam);
        return 0;
    }
    hud.MsgProc(hWnd, msg, wParam, lParam);
    return 0;
}

void Keyboard(UINT key, bool down, bool, void*)
{
    if (down)
        Note("key %u down", key);
}

HRESULT Created(IDirect3DDevice9* device, const D3DSURFACE_DESC*, void*)
{
    Note("created");
    manager.OnD3D9CreateDevice(device);
    return settings.OnD3D9CreateDevice(device);
}

HRESULT Reset(IDirect3DDevice9*, const D3DSURFACE_DESC* backBuffer, void*)
{
    Note("reset %ux%u %ls", backBuffer->Width, backBuffer->Height, DXUTGetFrameStats(false));
    // Keeps the panel, 170 wide, against the right edge at every size: a back buffer 640 wide puts
    // it at x = 470.
    hud.SetLocation(static_cast<int>(backBuffer->Width) - 170, 20);
    hud.SetSize(170, 300);
    manager.OnD3D9ResetDevice();
    return settings.OnD3D9ResetDevice();
}

void Lost(void*)
{
    Note("lost");
    manager.OnD3D9LostDevice();
    settings.OnD3D9LostDevice();
}

void Destroyed(void*)
{
    Note("destroyed");
    manager.OnD3D9DestroyDevice();
    settings.OnD3D9DestroyDevice();
}

void Render(IDirect3DDevice9* device, double, float elapsed, void*)
{
    ++framesRendered;
    // While the dialog is open it draws the frame alone, and the panel's clear and scene are
    // skipped. Such frames still count in the total.
    if (settings.IsActive()) {
        settings.OnRender(elapsed);
        return;
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(40, 70, 90), 1.0f, 0);
    // EndScene may only follow a BeginScene that succeeded, so a failure leaves the frame here.
    if (FAILED(device->BeginScene()))
        return;
    hud.OnRender(elapsed);
    device->EndScene();
}

}  // namespace

int main()
{
    DXUTRegisterAppOption("-record");
    // The file name starts after the 8 characters of "-record:", so -record:out.txt opens out.txt.
    // The record is opened before the window and device exist, so their first events are noted
    // too.
    for (const std::string& argument : DXUTGetCommandLineArguments())
        if (argument.rfind("-record:", 0) == 0)
            record = std::fopen(argument.c_str() + 8, "w");

    // The dialog and the panel get their manager before controls are added or a device is created.
    settings.Init(&manager);
    hud.Init(&manager);
    hud.SetCallback(OnGuiEvent);
    hud.AddButton(1, L"Toggle REF (F3)", 25, 24, 125, 22, VK_F3);
    hud.AddButton(2, L"Change device (F2)", 25, 48, 125, 22, VK_F2);
    hud.AddCheckBox(4, L"Hide Gui (F1 to show)", 25, 96, 200, 22);
    // The slider runs from 1 to 200 and starts at 50.
    hud.AddSlider(6, 25, 144, 125, 22, 1, 200, 50);

    // The callbacks are set before DXUTCreateDevice, which already calls the created and reset
    // ones; set later, they would miss the first device and the panel would not be placed.
    DXUTSetCallbackMsgProc(MsgProc);
    DXUTSetCallbackKeyboard(Keyboard);
    DXUTSetCallbackD3D9DeviceCreated(Created);
    DXUTSetCallbackD3D9DeviceReset(Reset);
    DXUTSetCallbackD3D9DeviceLost(Lost);
    DXUTSetCallbackD3D9DeviceDestroyed(Destroyed);
    DXUTSetCallbackD3D9FrameRender(Render);

    DXUTInit(true, true);
    DXUTCreateWindow(L"Framework client");
    ShowWindow(DXUTGetHWND(), SW_SHOW);
    UpdateWindow(DXUTGetHWND());
    DXUTCreateDevice(true, 640, 480);
    DXUTMainLoop();
    // Written after the loop has ended, so a record without this line shows that the program did
    // not finish normally.
    Note("mainloop returned after %ld frames", framesRendered);
    return DXUTGetExitCode();
}
