// The default material is white in diffuse and ambient, black elsewhere.
#include "camera/Material.h"

#include "camera/ColorScale.h"

// The setters leave alpha alone, so the default white keeps the alpha of 0 from the zeroed base
// record.
Material::Material() : D3DMATERIAL9{}
{
    Clear();
    SetDiffuse(255.0f, 255.0f, 255.0f);
    SetAmbient(255.0f, 255.0f, 255.0f);
}

void Material::SetDiffuse(float r, float g, float b) { SetColorFromBytes(Diffuse, r, g, b); }
void Material::SetAmbient(float r, float g, float b) { SetColorFromBytes(Ambient, r, g, b); }
void Material::SetSpecular(float r, float g, float b) { SetColorFromBytes(Specular, r, g, b); }
void Material::SetEmissive(float r, float g, float b) { SetColorFromBytes(Emissive, r, g, b); }

// Resets the colour channels and Power but not alpha, so an alpha set directly on the record
// survives.
void Material::Clear()
{
    SetDiffuse(0.0f, 0.0f, 0.0f);
    SetAmbient(0.0f, 0.0f, 0.0f);
    SetSpecular(0.0f, 0.0f, 0.0f);
    SetEmissive(0.0f, 0.0f, 0.0f);
    Power = 0.0f;
}
