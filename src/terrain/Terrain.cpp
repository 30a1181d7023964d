// The terrain's set-up, release, patch cutting, blend map, light map and drawing. Every log line
// of the terrain stands in this file. The ray casting itself is ShadowCaster's, the smoothing
// LightMapSmoothing's, the meshing Patch's.
#include "terrain/Terrain.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "camera/Camera.h"
#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/ProgressSpan.h"
#include "diagnostics/QuitRequest.h"
#include "diagnostics/Utilities.h"
#include "heightfield/HeightMap.h"
#include "terrain/lightmap/LightMapConstants.h"
#include "terrain/lightmap/LightMapSmoothing.h"
#include "terrain/Patch.h"
#include "terrain/groundcache/GroundCache.h"
#include "terrain/groundcache/TerrainEffectNames.h"
#include "terrain/lightmap/ShadowCaster.h"
#include "threads/ThreadPool.h"

namespace {

constexpr int kSplatTextureCount = 9;
constexpr const char* kBlendMapPaths[] = {"media/terrain/blendmap1.png", "media/terrain/blendmap2.png",
                                          "media/terrain/blendmap3.png"};
constexpr const wchar_t* kEffectPath = L"Terrain.fx";
constexpr const char* kTechnique = "TerrainTech";
// The textures' parameter names live beside the ground cache: the export's bake sets them too.

// Height bands of the calculated blend map, both ends included: blue, green, red.
// The light map's rays take nearly all of its time; three smoothing passes the rest. Of the rays',
// the caster's set-up (binning the triangles, the downward rays) takes up to a fifth on rough
// terrain at large sizes.
constexpr float kRaysShare = 0.97f;
constexpr float kCasterSetUpShare = 0.2f;
constexpr float kBandLow[3] = {0.0f, 2.0f, 6.0f};
constexpr float kBandHigh[2] = {2.0f, 6.0f};

std::string SplatTexturePath(int index)
{
    return "media/terrain/splatting" + std::to_string(index) + ".png";
}

std::string CompilerMessages(ID3DXBuffer* errors)
{
    if (!errors || !errors->GetBufferPointer())
        return {};
    const char* text = static_cast<const char*>(errors->GetBufferPointer());
    std::string messages(text, errors->GetBufferSize());
    const size_t end = messages.find('\0');
    if (end != std::string::npos)
        messages.resize(end);
    // The log line ends itself; a trailing newline of the compiler would leave a blank line.
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r' || messages.back() == ' '))
        messages.pop_back();
    return messages;
}

IDirect3DTexture9* TextureAt(const std::vector<IDirect3DTexture9*>& textures, size_t index)
{
    return index < textures.size() ? textures[index] : nullptr;
}

bool HasHeights(const HeightMap* map)
{
    return map && map->heights && map->width > 0 && map->height > 0;
}

// Asked between the parts of a long build: the user asked the program to end, so what is left of
// the build is skipped, with one line saying so. The terrain stays as far as it got, which the
// renderer and the release already handle (as after running out of memory).
bool StopForQuit()
{
    if (!QuitRequested())
        return false;
    static bool said = false;
    if (!said)
        LOG_INFO("Quit requested: the rest of the terrain build is skipped");
    said = true;
    return true;
}

}  // namespace

Terrain::Terrain()
    : device(nullptr),
      effect(nullptr),
      heightMap(nullptr),
      lightMap(nullptr),
      calculatedBlendMap(nullptr),
      verticesDrawn(0),
      trianglesDrawn(0),
      patchesDrawn(0),
      dirToLight(0.0f, 0.0f, 0.0f),
      levelOfDetail(false),
      lodMaxStepPixels(kDefaultLodMaxStepPixels),
      useGroundCache(false),
      patchesPerSide(0)
{
    LOG_DEBUG(" Terrain constructor Called.");
}

Terrain::~Terrain()
{
    LOG_DEBUG("Terrain destructor Called.");
    Release();
}

void Terrain::Init(IDirect3DDevice9* newDevice, HeightMap* newHeightMap, const float* lightDirection,
                   int patchesPerSide)
{
    // A second Init starts over instead of appending a second set of textures.
    Release();
    device = newDevice;
    heightMap = newHeightMap;
    if (lightDirection)
        dirToLight = D3DXVECTOR3(-lightDirection[0], -lightDirection[1], -lightDirection[2]);

    for (int k = 0; k < kSplatTextureCount; ++k) {
        const std::string path = SplatTexturePath(k);
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(D3DXCreateTextureFromFileA(device, path.c_str(), &texture))) {
            LOG_ERROR("Failed to load terrain texture: " << path);
            texture = nullptr;
        }
        splatTextures.push_back(texture);
    }

    for (const char* path : kBlendMapPaths) {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(D3DXCreateTextureFromFileA(device, path, &texture))) {
            LOG_ERROR("Failed to load terrain blendmap.");
            texture = nullptr;
        }
        blendMaps.push_back(texture);
    }

    ID3DXBuffer* errors = nullptr;
    if (FAILED(D3DXCreateEffectFromFileW(device, kEffectPath, nullptr, nullptr, D3DXSHADER_DEBUG, nullptr, &effect,
                                         &errors))) {
        LOG_ERROR("Failed to load terrain effect file. " << CompilerMessages(errors));
        effect = nullptr;
    } else if (FAILED(effect->SetTechnique(kTechnique))) {
        // The file compiled, so nothing else would say why the terrain is not drawn as it should.
        LOG_ERROR("The terrain effect file has no technique \"" << kTechnique << "\".");
    }
    SafeRelease(errors);

    // The bar's shares: patch meshes are a small part of a build, the light map nearly all.
    {
        const ProgressSpan patchShare(0.0f, 0.12f);
        CreatePatches(patchesPerSide);
    }
    if (BuildCancelled())
        return;
    CalculateBlendMap();
    const ProgressSpan lightMapShare(0.12f, 1.0f);
    CalculateLightMap();
}

void Terrain::ReleasePatches()
{
    // Tiles are made from the patches and belong to them, and so does the kept shadow mask.
    groundCache.reset();
    shadowMask.Forget();
    for (Patch* patch : patches)
        delete patch;
    patches.clear();
}

void Terrain::Release()
{
    ReleasePatches();
    for (IDirect3DTexture9*& texture : blendMaps)
        SafeRelease(texture);
    blendMaps.clear();
    for (IDirect3DTexture9*& texture : splatTextures)
        SafeRelease(texture);
    splatTextures.clear();
    SafeRelease(effect);
    SafeRelease(lightMap);
    SafeRelease(calculatedBlendMap);
}

void Terrain::CreatePatches(int newPatchesPerSide)
{
    ReleasePatches();
    patchesPerSide = newPatchesPerSide;
    if (patchesPerSide < 1) {
        LOG_ERROR("Cannot create terrain patches: " << patchesPerSide << " patches per side.");
        return;
    }
    if (!HasHeights(heightMap) || heightMap->width < patchesPerSide + 1 || heightMap->height < patchesPerSide + 1) {
        LOG_ERROR("Cannot create terrain patches: the height map needs at least " << patchesPerSide + 1
                                                                                   << " samples along each side.");
        return;
    }

    const long long n = patchesPerSide;
    const long long lastColumn = heightMap->width - 1;
    const long long lastRow = heightMap->height - 1;
    try {
        for (long long j = 0; j < n; ++j) {
            ShowProgress("Creating patches", static_cast<float>(j) / static_cast<float>(n));
            if (BuildCancelled() || StopForQuit())
                break;
            for (long long a = 0; a < n; ++a) {
                const int x0 = static_cast<int>(a * lastColumn / n);
                const int z0 = static_cast<int>(j * lastRow / n);
                const int x1 = static_cast<int>((a + 1) * lastColumn / n);
                const int z1 = static_cast<int>((j + 1) * lastRow / n);
                auto patch = std::make_unique<Patch>();
                patch->BuildMesh(this, x0, z0, x1, z1, static_cast<int>(j + a));
                patches.push_back(patch.get());
                patch.release();
            }
        }
    } catch (...) {
        // Out of memory: the patches built so far stay, as promised to the renderer.
    }
}

void Terrain::CalculateBlendMap()
{
    SafeRelease(calculatedBlendMap);
    if (!HasHeights(heightMap)) {
        LOG_ERROR("Cannot calculate the blend map without height data.");
        return;
    }
    const int width = heightMap->width;
    const int height = heightMap->height;
    if (FAILED(D3DXCreateTexture(device, width, height, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                 &calculatedBlendMap))) {
        LOG_ERROR("Failed to create the calculated blend map texture.");
        calculatedBlendMap = nullptr;
        return;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(calculatedBlendMap->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
        LOG_ERROR("Failed to lock the calculated blend map texture.");
        SafeRelease(calculatedBlendMap);
        return;
    }

    auto* bits = static_cast<BYTE*>(locked.pBits);
    for (int r = 0; r < height; ++r)
        std::memset(bits + static_cast<size_t>(r) * locked.Pitch, 0, static_cast<size_t>(width) * 4);
    const float bandHigh[3] = {kBandHigh[0], kBandHigh[1], heightMap->highest};
    for (int channel = 0; channel < 3; ++channel) {
        for (int r = 0; r < height; ++r) {
            BYTE* row = bits + static_cast<size_t>(r) * locked.Pitch;
            const float* heights = heightMap->heights + static_cast<size_t>(r) * width;
            for (int c = 0; c < width; ++c) {
                const float h = heights[c];
                row[4 * c + channel] = (kBandLow[channel] <= h && h <= bandHigh[channel]) ? 255 : 0;
            }
        }
    }
    calculatedBlendMap->UnlockRect(0);
}

void Terrain::CalculateLightMap()
{
    SafeRelease(lightMap);
    if (!heightMap || heightMap->width <= 0 || heightMap->height <= 0) {
        LOG_ERROR("Cannot calculate the lightmap without a height map.");
        return;
    }
    const int width = heightMap->width;
    const int height = heightMap->height;
    if (FAILED(D3DXCreateTexture(device, width, height, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_DEFAULT, &lightMap))) {
        LOG_ERROR("Failed to create the lightmap texture.");
        lightMap = nullptr;
        return;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(lightMap->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
        LOG_ERROR("Failed to lock the lightmap texture.");
        SafeRelease(lightMap);
        return;
    }

    auto* bits = static_cast<BYTE*>(locked.pBits);
    try {
        // With the light where it was, only the points whose rays an edit can have changed are
        // cast again; the others keep their answers from the last cast.
        const std::optional<CastPlan> plan = shadowMask.PlanCast(patches, width, height, dirToLight);
        const RowSpans* stale = plan ? &plan->columns : nullptr;
        if (stale)
            shadowMask.CopyTo(bits, locked.Pitch);
        for (int r = 0; r < height; ++r) {
            const ColumnSpan span = stale ? (*stale)[static_cast<size_t>(r)] : ColumnSpan{0, width};
            std::memset(bits + static_cast<size_t>(r) * locked.Pitch + span.begin, kLitTexel,
                        static_cast<size_t>(span.end - span.begin));
        }
        shadowMask.Forget();
        // Once the user cancels the build or asks to quit, the rays not yet cast and the
        // smoothing are skipped.
        const auto stopping = [] { return BuildCancelled() || StopForQuit(); };
        std::atomic<bool> stop{stopping()};
        const bool nothingStale = stale && std::all_of(stale->begin(), stale->end(),
                                                       [](const ColumnSpan& span) { return span.begin >= span.end; });
        if (!stop && !nothingStale) {
            const ProgressSpan raysShare(0.0f, kRaysShare);
            const auto afterStep = [&stop, &stopping] {
                if (!stop && stopping())
                    stop = true;
            };
            CastLightMapRays(
                plan ? plan->patches : patches, width, height, dirToLight, bits, locked.Pitch,
                [&afterStep](float setUp) {
                    const ProgressSpan setUpShare(0.0f, kCasterSetUpShare);
                    ShowProgress("Calculating Lightmap", setUp);
                    afterStep();
                },
                [height, &afterStep](int row) {
                    const ProgressSpan rowsShare(kCasterSetUpShare, 1.0f);
                    ShowProgress("Calculating Lightmap", static_cast<float>(row) / static_cast<float>(height));
                    afterStep();
                },
                stop, SharedThreadPool(), stale);
        }
        if (!stop) {
            shadowMask.Keep(bits, locked.Pitch, patches, width, height, dirToLight);
            const ProgressSpan smoothingShare(kRaysShare, 1.0f);
            SmoothLightMap(bits, width, height, locked.Pitch, kSmoothingPasses, [](int pass) {
                ShowProgress("Smoothing the Lightmap",
                             static_cast<float>(pass) / static_cast<float>(kSmoothingPasses));
            });
        }
    } catch (...) {
        shadowMask.Forget();
        LOG_ERROR("Error calculating lightmap");
    }
    lightMap->UnlockRect(0);
}

void Terrain::SortVisiblePatches(const Camera& camera)
{
    // The visible patches are the list's, but they are drawn nearest first: the depth test then
    // turns hidden ground away before it is shaded, which is most of a frame's cost on a software
    // rasterizer. The picture is the same, as no two patches overlap.
    drawOrder.clear();
    const D3DXVECTOR3 eye = *camera.GetEyePt();
    for (size_t index = 0; index < patches.size(); ++index) {
        const Patch* patch = patches[index];
        if (!patch->mesh || !camera.BoxInFrustum(patch->bounds.min, patch->bounds.max))
            continue;
        const D3DXVECTOR3 centre = (patch->bounds.min + patch->bounds.max) * 0.5f;
        const D3DXVECTOR3 offset = centre - eye;
        drawOrder.emplace_back(D3DXVec3Dot(&offset, &offset), index);
    }
    std::stable_sort(drawOrder.begin(), drawOrder.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (levelOfDetail)
        ChoosePatchLevels(camera);
}

void Terrain::DrawPatch(size_t index)
{
    Patch* patch = patches[index];
    if (levelOfDetail) {
        const PatchDrawCounts drawn = patch->DrawAtLevel(patchLevels[index], NeighbourLevels(index));
        verticesDrawn += drawn.vertices;
        trianglesDrawn += drawn.triangles;
    } else {
        patch->Draw();
        verticesDrawn += static_cast<int>(patch->mesh->GetNumVertices());
        trianglesDrawn += static_cast<int>(patch->mesh->GetNumFaces());
    }
    patchesDrawn += 1;
}

void Terrain::DrawVisiblePatches(const Camera& camera)
{
    SortVisiblePatches(camera);
    for (const auto& entry : drawOrder)
        DrawPatch(entry.second);
}

void Terrain::DrawThroughEffect()
{
    const GroundCache* cache = useGroundCache && groundCache && groundCache->Usable() ? groundCache.get() : nullptr;
    for (size_t run = 0; run < drawOrder.size() || run == 0;) {
        const bool cached = cache && run < drawOrder.size() && cache->TileOf(drawOrder[run].second);
        effect->SetTechnique(cached ? kCachedTerrainTechnique : kTechnique);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        size_t next = run;
        for (; next < drawOrder.size(); ++next) {
            const size_t index = drawOrder[next].second;
            IDirect3DTexture9* tile = cache ? cache->TileOf(index) : nullptr;
            if ((tile != nullptr) != cached)
                break;
            if (tile) {
                const D3DXVECTOR4 tileFromMap = cache->TileFromMap(index);
                effect->SetTexture("groundTile", tile);
                effect->SetVector("tileFromMap", &tileFromMap);
                effect->CommitChanges();
            }
            DrawPatch(index);
        }
        effect->EndPass();
        effect->End();
        run = std::max(next, run + 1);
    }
}

void Terrain::SetEffectParameters(const Camera& camera)
{
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    effect->SetMatrix("matWorld", &world);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, camera.GetViewMatrix(), camera.GetProjMatrix());
    effect->SetMatrix("matVP", &viewProjection);
    const D3DXVECTOR4 toLight(dirToLight.x, dirToLight.y, dirToLight.z, 1.0f);
    effect->SetVector("dirToLight", &toLight);
    const D3DXVECTOR3* eye = camera.GetEyePt();
    const D3DXVECTOR4 eyePosition(eye->x, eye->y, eye->z, 1.0f);
    effect->SetVector("eyePos", &eyePosition);
    for (size_t k = 0; k < 3; ++k)
        effect->SetTexture(kBlendMapParameters[k], TextureAt(blendMaps, k));
    for (size_t k = 0; k < std::size(kSplatParameters); ++k)
        effect->SetTexture(kSplatParameters[k], TextureAt(splatTextures, k));
    effect->SetTexture(kLightMapParameter, lightMap);
}

void Terrain::UpdateGroundCache(const Camera& camera)
{
    if (!groundCache)
        groundCache = std::make_unique<GroundCache>(*this);
    // Tiles are drawn inside a scene of their own when the frame's has not begun.
    const bool ownScene = SUCCEEDED(device->BeginScene());
    groundCache->Update(camera, drawOrder);
    if (ownScene)
        device->EndScene();
}

void Terrain::PrepareGroundCache(const Camera& camera)
{
    if (!useGroundCache || !effect || !device)
        return;
    SetEffectParameters(camera);
    SortVisiblePatches(camera);
    UpdateGroundCache(camera);
    groundCachePrepared = true;
}

void Terrain::Render(const Camera& camera)
{
    verticesDrawn = 0;
    trianglesDrawn = 0;
    patchesDrawn = 0;
    if (!effect)
        return;

    SetEffectParameters(camera);
    // Sorted again even after PrepareGroundCache: the frame's level of detail is set after it.
    SortVisiblePatches(camera);
    if (useGroundCache && !std::exchange(groundCachePrepared, false))
        UpdateGroundCache(camera);
    DrawThroughEffect();
}

void Terrain::RenderPatches(const Camera& camera)
{
    verticesDrawn = 0;
    trianglesDrawn = 0;
    patchesDrawn = 0;
    DrawVisiblePatches(camera);
}
