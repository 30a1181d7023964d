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

    std::vector<Patch*> patches;        // row-major: patch (row j, column a) at j * n + a
    IDirect3DDevice9* device;           // not owned
    ID3DXEffect* effect;
    HeightMap* heightMap;               // not owned; read while Init runs
    std::vector<IDirect3DTexture9*> splatTextures;
    std::vector<IDirect3DTexture9*> blendMaps;
    IDirect3DTexture9* lightMap;        // L8: 255 lit, 128 shadowed, then smoothed
    IDirect3DTexture9* calculatedBlendMap;
    int verticesDrawn;
    int trianglesDrawn;
    int patchesDrawn;
    D3DXVECTOR3 dirToLight;             // from the ground towards the light
    // Draw far patches with coarser index lists over the same vertices (PatchLod.h); off, every
    // patch is drawn whole.
    bool levelOfDetail;
    // How long a grid step may look on screen, in pixels, before a patch is drawn finer.
    float lodMaxStepPixels;
    // Blend the grounds once into a tile per patch and read that (groundcache/GroundCache.h);
    // off, every pixel blends the nine grounds.
    bool useGroundCache;
    // Made at the first frame drawn with the cache on; null before and after a release.
    std::unique_ptr<GroundCache> groundCache;
    // The last light map cast's answers: a cast with the light where it was asks again only the
    // points whose rays pass over a patch changed since. Forget it to have the next cast whole.
    ShadowMaskCache shadowMask;

    int PatchesPerSide() const { return patchesPerSide; }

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

    int patchesPerSide;
    bool groundCachePrepared = false;
    // This frame's visible patches (indices into `patches`) with their distance from the eye,
    // kept between frames so that sorting them allocates nothing.
    std::vector<std::pair<float, size_t>> drawOrder;
    // This frame's level of every patch, when level of detail is on.
    std::vector<int> patchLevels;
};
