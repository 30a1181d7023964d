// The terrain: a height field cut into patches of meshes, with the textures, effect, light map
// and height-band blend map that draw it. The height map and the device belong to the caller;
// the camera that culls the patches is passed to each render call.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "terrain/PatchLod.h"
#include "terrain/lightmap/ShadowMaskCache.h"

class Camera;
class GroundCache;
class HeightMap;
class Patch;

class Terrain {
public:
    Terrain();
    ~Terrain();
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // lightDirection: the three components of the direction in which the light travels.
    void Init(IDirect3DDevice9* device, HeightMap* heightMap, const float* lightDirection, int patchesPerSide);
    void Release();
    void CreatePatches(int patchesPerSide);
    void CalculateBlendMap();
    void CalculateLightMap();
    // Points the light the other way and casts the light map again over the same patches,
    // drawing no progress frame: for a sun dragged while the scene stays.
    void RecastLightMap(const D3DXVECTOR3& newDirToLight);
    // With the ground cache on, makes this frame's tiles before the frame's drawing begins, so
    // that switching to a tile and back does not split the frame's drawing in two; Render
    // makes them itself when this was not called.
    void PrepareGroundCache(const Camera& camera);
    void Render(const Camera& camera);
    void RenderPatches(const Camera& camera);

    // Binds the device, the heights and the light without making anything, for a terrain built
    // step by step as Init builds it: CreatePatches, CalculateBlendMap, CalculateLightMap.
    void Attach(IDirect3DDevice9* newDevice, HeightMap* newHeightMap, const D3DXVECTOR3& newDirToLight);
    // Turns the shading towards a new light at once; the shadows stay as the light map was cast
    // until the next cast.
    void ShadeTowards(const D3DXVECTOR3& newDirToLight) { dirToLight = newDirToLight; }
    // Draw far patches with coarser index lists over the same vertices (PatchLod.h); off, every
    // patch is drawn whole. `maxStepPixels`: how long a grid step may look on screen before a
    // patch is drawn finer.
    void SetLevelOfDetail(bool on) { levelOfDetail = on; }
    void SetLodMaxStepPixels(float maxStepPixels) { lodMaxStepPixels = maxStepPixels; }
    // Blend the grounds once into a tile per patch and read that (groundcache/GroundCache.h);
    // off, every pixel blends the nine grounds.
    void UseGroundCache(bool on) { useGroundCache = on; }
    // Drops the cache's tiles: the next frame drawn with the cache on makes them anew.
    void ForgetGroundCache();
    // Each takes the texture (or the effect) in place of the one held, which it releases; the
    // lists grow to hold `index`. For grounds painted anew and for test fixtures.
    void ReplaceSplatTexture(size_t index, IDirect3DTexture9* texture);
    void ReplaceBlendMap(size_t index, IDirect3DTexture9* map);
    void ReplaceLightMap(IDirect3DTexture9* map);
    void ReplaceEffect(ID3DXEffect* newEffect);

    // What the terrain is made of and draws with, to read; all of it stays the terrain's.
    // Row-major: patch (row j, column a) at j * n + a.
    const std::vector<Patch*>& Patches() const { return patches; }
    int PatchesPerSide() const { return patchesPerSide; }
    IDirect3DDevice9* Device() const { return device; }
    ID3DXEffect* Effect() const { return effect; }
    // The caller's heights the patches were cut from.
    HeightMap* Heights() const { return heightMap; }
    const std::vector<IDirect3DTexture9*>& SplatTextures() const { return splatTextures; }
    const std::vector<IDirect3DTexture9*>& BlendMaps() const { return blendMaps; }
    // L8: 255 lit, 128 shadowed, then smoothed.
    IDirect3DTexture9* LightMap() const { return lightMap; }
    // Where the light map is held: a cast may make it anew, and a reader kept across casts
    // follows it here.
    IDirect3DTexture9* const* LightMapSlot() const { return &lightMap; }
    IDirect3DTexture9* CalculatedBlendMap() const { return calculatedBlendMap; }
    // From the ground towards the light.
    const D3DXVECTOR3& DirToLight() const { return dirToLight; }
    // What the last frame drew.
    int VerticesDrawn() const { return verticesDrawn; }
    int TrianglesDrawn() const { return trianglesDrawn; }
    int PatchesDrawn() const { return patchesDrawn; }
    // Made at the first frame drawn with the cache on; null before and after a release.
    GroundCache* Cache() const { return groundCache.get(); }
    // The last light map cast's answers: a cast with the light where it was asks again only the
    // points whose rays pass over a patch changed since. Forget it to have the next cast whole.
    ShadowMaskCache& ShadowMask() { return shadowMask; }
    const ShadowMaskCache& ShadowMask() const { return shadowMask; }

private:
    void ReleasePatches();
    // Fills drawOrder with the visible patches, nearest first, and their levels of detail.
    void SortVisiblePatches(const Camera& camera);
    void DrawPatch(size_t index);
    void SetEffectParameters(const Camera& camera);
    void UpdateGroundCache(const Camera& camera);
    void DrawVisiblePatches(const Camera& camera);
    // Draws drawOrder through the effect: each patch with a tile through the cached technique,
    // the others through the full blend, in runs of either kind.
    void DrawThroughEffect();
    void ChoosePatchLevels(const Camera& camera);
    EdgeLevels NeighbourLevels(size_t patchIndex) const;

    std::vector<Patch*> patches;
    IDirect3DDevice9* device;  // not owned
    ID3DXEffect* effect;
    HeightMap* heightMap;  // not owned; read while Init runs
    std::vector<IDirect3DTexture9*> splatTextures;
    std::vector<IDirect3DTexture9*> blendMaps;
    IDirect3DTexture9* lightMap;
    IDirect3DTexture9* calculatedBlendMap;
    int verticesDrawn;
    int trianglesDrawn;
    int patchesDrawn;
    D3DXVECTOR3 dirToLight;
    bool levelOfDetail;
    float lodMaxStepPixels;
    bool useGroundCache;
    std::unique_ptr<GroundCache> groundCache;
    ShadowMaskCache shadowMask;
    int patchesPerSide;
    bool groundCachePrepared = false;
    // This frame's visible patches (indices into `patches`) with their distance from the eye,
    // kept between frames so that sorting them allocates nothing.
    std::vector<std::pair<float, size_t>> drawOrder;
    // This frame's level of every patch, when level of detail is on.
    std::vector<int> patchLevels;
};
