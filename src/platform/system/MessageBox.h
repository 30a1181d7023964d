// Error and warning boxes: shown through the windowing system when a display exists, always
// echoed on standard error. With boxes switched off, or no display, only standard error.
#pragma once

#include "platform/system/Win32Types.h"

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONINFORMATION = 0x00000040;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

int MessageBoxW(HWND hWnd, LPCWSTR text, LPCWSTR caption, UINT type);
int MessageBoxA(HWND hWnd, LPCSTR text, LPCSTR caption, UINT type);

// Process-wide switch: false keeps every box on standard error only (the default answer is returned).
void SetMessageBoxesEnabled(bool enabled);
bool MessageBoxesEnabled();
