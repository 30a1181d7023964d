// Milliseconds since the system started, as the host seeds its random numbers with.
// A monotonic clock; wraps after about 49.7 days like the value it stands for.
#pragma once

#include "platform/system/Win32Types.h"

DWORD GetTickCount();
ULONGLONG GetTickCount64();
