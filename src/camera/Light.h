// A fixed-function light preset with exactly the device's light record layout, so it can be
// handed to SetLight unchanged. Colour setters take 0..255.
#pragma once

#include "platform/gfx/D3D9Types.h"

class Light : public D3DLIGHT9 {
public:
    explicit Light(int type);

    void SetDiffuse(float r, float g, float b);
    void SetSpecular(float r, float g, float b);
    void SetAmbient(float r, float g, float b);
    void SetDirection(float x, float y, float z);
    void Clear();
};

static_assert(sizeof(Light) == sizeof(D3DLIGHT9), "Light must keep the device's light layout");
