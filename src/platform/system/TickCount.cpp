// The tick count from the monotonic clock, which starts near system start on Linux.
#include "platform/system/TickCount.h"

#include <chrono>

ULONGLONG GetTickCount64()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64() & 0xFFFFFFFFu);
}
