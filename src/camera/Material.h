// A fixed-function material with exactly the device's material record layout; white diffuse
// and ambient by default. Colour setters take 0..255.
#pragma once

#include "platform/gfx/D3D9Types.h"

class Material : public D3DMATERIAL9 {
public:
    Material();

    void SetDiffuse(float r, float g, float b);
    void SetAmbient(float r, float g, float b);
    void SetSpecular(float r, float g, float b);
    void SetEmissive(float r, float g, float b);
    void Clear();
};

static_assert(sizeof(Material) == sizeof(D3DMATERIAL9), "Material must keep the device's material layout");
