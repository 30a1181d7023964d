// What a window handle points to inside the platform layer. Private to src/platform/.
#pragma once

#include <SDL.h>

#include "platform/system/Win32Types.h"

struct HWND__ {
    SDL_Window* window = nullptr;
};

struct HMONITOR__ {
    int displayIndex = 0;
};
