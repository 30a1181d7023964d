// Where the progress indicator puts its caption and bar on a back buffer of a given size.
#pragma once

#include "platform/gfx/D3D9Types.h"

struct ProgressLayout {
    RECT caption;
    D3DRECT frame;
    D3DRECT background;
    D3DRECT fill;
};

bool operator==(const ProgressLayout& a, const ProgressLayout& b);

ProgressLayout ComputeProgressLayout(UINT backBufferWidth, UINT backBufferHeight, float fraction);
