// Light presets by type: point, spot, and directional for anything else.
#include "camera/Light.h"

#include "camera/ColorScale.h"
#include "platform/gfx/D3DXMath.h"

// Diffuse is written directly as 0..1 here, while the setters expect 0..255. Any type other than
// point or spot gets the directional values, but Type still stores the number passed in.
Light::Light(int type) : D3DLIGHT9{}
{
    Clear();
    Type = static_cast<D3DLIGHTTYPE>(type);
    Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    if (type == D3DLIGHT_POINT) {
        Position = {0.0f, 10.0f, 0.0f};
        Range = 100.0f;
        // Brightness falls as 1 / (0.1 + 0.0125 d): at the full range of 100 that is 1 / 1.35,
        // about 0.74.
        Attenuation0 = 0.1f;
        Attenuation1 = 0.0125f;
        Attenuation2 = 0.0f;
    } else if (type == D3DLIGHT_SPOT) {
        Position = {0.0f, 100.0f, 0.0f};
        D3DXVECTOR3 direction(0.0f, -1.0f, 0.0f);
        D3DXVec3Normalize(&direction, &direction);
        Direction = direction;
        Range = 1000.0f;
        Falloff = 1.0f;
        Attenuation0 = 1.0f;
        // Equal inner and outer angles leave no soft rim, so the cone has a hard edge.
        Theta = 0.5f;
        Phi = 0.5f;
    } else {
        D3DXVECTOR3 direction(1.0f, -1.0f, 1.0f);
        D3DXVec3Normalize(&direction, &direction);
        Direction = direction;
        Range = 1000.0f;
    }
    SetSpecular(150.0f, 150.0f, 150.0f);
}

void Light::SetDiffuse(float r, float g, float b) { SetColorFromBytes(Diffuse, r, g, b); }
void Light::SetSpecular(float r, float g, float b) { SetColorFromBytes(Specular, r, g, b); }
void Light::SetAmbient(float r, float g, float b) { SetColorFromBytes(Ambient, r, g, b); }

// Stores the vector as given; unlike the constructor, it does not normalise.
void Light::SetDirection(float x, float y, float z)
{
    Direction = {x, y, z};
}

// Type, Position and the colours' alpha are left as they were.
void Light::Clear()
{
    SetDiffuse(0.0f, 0.0f, 0.0f);
    SetAmbient(0.0f, 0.0f, 0.0f);
    SetSpecular(0.0f, 0.0f, 0.0f);
    SetDirection(0.0f, 0.0f, 0.0f);
    Range = Falloff = Attenuation0 = Attenuation1 = Attenuation2 = Theta = Phi = 0.0f;
}
