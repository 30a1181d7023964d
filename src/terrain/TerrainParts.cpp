// Binding a terrain's inputs and swapping the textures and effect it draws with.
#include "diagnostics/Utilities.h"
#include "terrain/Terrain.h"
#include "terrain/groundcache/GroundCache.h"

namespace {

void ReplaceAt(std::vector<IDirect3DTexture9*>& textures, size_t index, IDirect3DTexture9* texture)
{
    // Slots skipped by the growth become null: index 4 on an empty list gives five slots, the
    // first four null.
    if (textures.size() <= index)
        textures.resize(index + 1, nullptr);
    // Handing in the texture already held must not release it, or the slot would keep a pointer
    // whose reference is gone.
    if (textures[index] != texture)
        SafeRelease(textures[index]);
    textures[index] = texture;
}

template <typename T>
void ReplaceHeld(T*& held, T* replacement)
{
    if (held != replacement)
        SafeRelease(held);
    held = replacement;
}

}  // namespace

void Terrain::Attach(IDirect3DDevice9* newDevice, HeightMap* newHeightMap, const D3DXVECTOR3& newDirToLight)
{
    // Unlike Init, this releases nothing first: patches cut from earlier heights stay until
    // CreatePatches runs.
    device = newDevice;
    heightMap = newHeightMap;
    dirToLight = newDirToLight;
}

void Terrain::ForgetGroundCache()
{
    // The null pointer is what makes UpdateGroundCache build a new cache.
    groundCache.reset();
}

void Terrain::ReplaceSplatTexture(size_t index, IDirect3DTexture9* texture)
{
    ReplaceAt(splatTextures, index, texture);
}

void Terrain::ReplaceBlendMap(size_t index, IDirect3DTexture9* map)
{
    ReplaceAt(blendMaps, index, map);
}

void Terrain::ReplaceLightMap(IDirect3DTexture9* map)
{
    ReplaceHeld(lightMap, map);
}

void Terrain::ReplaceEffect(ID3DXEffect* newEffect)
{
    ReplaceHeld(effect, newEffect);
}
