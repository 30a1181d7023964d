// Files dropped on the window, as WM_DROPFILES hands them over: its wParam is an HDROP from
// which DragQueryFileA reads the names. The layer owns the names; an HDROP stays valid until
// the next drop arrives, so a window procedure reads them while it handles the message.
#pragma once

#include <string>
#include <vector>

#include "platform/system/Win32Types.h"

struct DroppedFiles {
    std::vector<std::string> files;
};
using HDROP = DroppedFiles*;

// With index 0xFFFFFFFF: the number of files. With a null buffer: the length of file `index`'s
// name, without its terminator. Otherwise copies at most size - 1 characters and a terminator
// and returns the characters copied; 0 for a null drop or an index past the last file.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
