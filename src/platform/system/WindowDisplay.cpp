// ShowWindow and UpdateWindow over SDL windows. UpdateWindow pumps pending window events so
// the window is mapped before the first frame is drawn into it.
#include "platform/system/WindowDisplay.h"

#include "platform/system/WindowHandle.h"

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (!hWnd || !hWnd->window)
        return FALSE;
    const bool wasVisible = (SDL_GetWindowFlags(hWnd->window) & SDL_WINDOW_SHOWN) != 0;
    switch (nCmdShow) {
    case SW_HIDE:
        SDL_HideWindow(hWnd->window);
        break;
    case SW_SHOWMINIMIZED:
        SDL_ShowWindow(hWnd->window);
        SDL_MinimizeWindow(hWnd->window);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(hWnd->window);
        SDL_MaximizeWindow(hWnd->window);
        break;
    default:
        SDL_ShowWindow(hWnd->window);
        break;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!hWnd || !hWnd->window)
        return FALSE;
    SDL_PumpEvents();
    return TRUE;
}
