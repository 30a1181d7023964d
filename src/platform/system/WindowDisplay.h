// Showing a window: the framework's windows open hidden and appear on ShowWindow.
// A null window handle is a failed call, never a crash.
#pragma once

#include "platform/system/Win32Types.h"

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

// Returns whether the window was visible before the call.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
// Makes the window's first frame reach the screen; TRUE for a live window.
BOOL UpdateWindow(HWND hWnd);
