// Message boxes through SDL's simple message box, echoed to standard error. Boxes appear only
// when enabled and a real display is in use: the offscreen and dummy drivers have no one to click.
#include "platform/system/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system/MessageBoxText.h"
#include "platform/system/WideText.h"
#include "platform/system/WindowHandle.h"

namespace {

// Shows Win32-style message boxes through SDL and returns Win32 button numbers. MessageBoxW
// converts its text and hands over to MessageBoxA, which writes to standard error first and then
// either shows a box or returns a default answer. The choice rests on this process-wide flag and
// on DisplayCanShowBoxes.
bool boxesEnabled = true;

bool DisplayCanShowBoxes()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // A running video driver settles the question; the environment is consulted only before video
    // has started.
    if (driver)
        return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (requested && (std::strcmp(requested, "offscreen") == 0 || std::strcmp(requested, "dummy") == 0))
        return false;
    return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}

int DefaultAnswer(UINT type)
{
    // The low four bits choose the buttons: MB_YESNO with MB_ICONERROR is 0x14, which masks to 4
    // and gives IDYES.
    switch (type & 0xF) {
    case MB_YESNO: return IDYES;
    default: return IDOK;
    }
}

}  // namespace

void SetMessageBoxesEnabled(bool enabled) { boxesEnabled = enabled; }
bool MessageBoxesEnabled() { return boxesEnabled; }

int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type)
{
    const char* safeText = text ? text : "";
    const char* safeCaption = caption ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", safeCaption, safeText);
    std::fflush(stderr);
    if (!boxesEnabled || !DisplayCanShowBoxes())
        return DefaultAnswer(type);

    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    // Icon kinds are compared as a whole, since MB_ICONWARNING (0x30) also contains the bit of
    // MB_ICONERROR (0x10).
    if ((type & 0xF0) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;
    SDL_Window* parent = hWnd ? hWnd->window : nullptr;
    const std::string wrapped = WrapMessageBoxText(safeText);
    if ((type & 0xF) == MB_OK) {
        SDL_ShowSimpleMessageBox(flags, safeCaption, wrapped.c_str(), parent);
        return IDOK;
    }
    const bool yesNo = (type & 0xF) == MB_YESNO;
    // Buttons carry the Win32 numbers as their ids, so SDL's answer can be returned without
    // translation.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, yesNo ? IDYES : IDOK, yesNo ? "Yes" : "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, yesNo ? IDNO : IDCANCEL, yesNo ? "No" : "Cancel"},
    };
    const SDL_MessageBoxData data{flags, parent, safeCaption, wrapped.c_str(), 2, buttons, nullptr};
    int answer = DefaultAnswer(type);
    if (SDL_ShowMessageBox(&data, &answer) != 0)
        return DefaultAnswer(type);
    return answer;
}

int MessageBoxW(HWND hWnd, LPCWSTR text, LPCWSTR caption, UINT type)
{
    const std::string narrowText = WideToUtf8(text);
    // The default is chosen before conversion, because a null caption would arrive in MessageBoxA
    // as an empty string, not null.
    const std::string narrowCaption = WideToUtf8(caption ? caption : L"Error");
    return MessageBoxA(hWnd, narrowText.c_str(), narrowCaption.c_str(), type);
}
