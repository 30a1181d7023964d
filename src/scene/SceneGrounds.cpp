/*
 * Changes the blend maps of a terrain that is already built, and does nothing when the scene has
 * no terrain. One path paints all three maps from the height field, another loads them from an
 * opened folder map by map, and the last reads the current maps back, lays the paint layers over
 * them and writes them again. As the paint goes over whatever the maps hold at that moment, a map
 * replaced later loses it.
 */
#include "scene/SceneGrounds.h"

#include <array>
#include <cstdint>

#include "diagnostics/Logger.h"
#include "editor/BlendMapMips.h"
#include "editor/TextureLayer.h"
#include "grounds/BlendMapTextures.h"
#include "grounds/GroundPainting.h"
#include "platform/gfx/TextureFileProblem.h"
#include "terrain/groundcache/GroundCache.h"
#include "threads/ThreadPool.h"

namespace {

// Compares the full-size level only. A null texture or one that cannot be described counts as a
// different size, so callers refuse it.
bool SameSize(IDirect3DTexture9* a, IDirect3DTexture9* b)
{
    D3DSURFACE_DESC da{}, db{};
    return a && b && SUCCEEDED(a->GetLevelDesc(0, &da)) && SUCCEEDED(b->GetLevelDesc(0, &db)) &&
           da.Width == db.Width && da.Height == db.Height;
}

}  // namespace

bool PaintGroundsFromTerrain(IDirect3DDevice9* device, Scene& scene, const LabSettings& settings)
{
    const HeightMap* heights = scene.imageHeightMap.get();
    Terrain* terrain = scene.terrain.get();
    // The height map can exist without its array of heights, so both are tested before the pointer
    // is passed on.
    if (!UsesGroundsFromTerrain(settings) || !terrain || !heights || !heights->heights)
        return false;
    GroundHeights ground;
    ground.heights = heights->heights;
    ground.width = heights->width;
    ground.height = heights->height;
    ground.maxHeight = heights->maxHeight;
    ground.directionToSun = {terrain->DirToLight().x, terrain->DirToLight().y, terrain->DirToLight().z};
    ground.erosion = scene.erosionMaps.get();
    // All three maps are made before the first one is replaced, so a failure here leaves the
    // terrain with the full set it had.
    const std::optional<std::array<IDirect3DTexture9*, 3>> painted =
        MakeBlendMaps(device, PaintBlendMaps(ground, SharedThreadPool()));
    if (!painted) {
        LOG_ERROR("Failed to paint the blend maps from the terrain; the media files' are used.");
        return false;
    }
    for (std::size_t k = 0; k < painted->size(); ++k)
        terrain->ReplaceBlendMap(k, (*painted)[k]);
    LOG_INFO("Blend maps painted from the terrain");
    return true;
}

std::optional<std::string> GroundsChangeNote(const LabSettings& settings, bool groundsFromTerrainBefore)
{
    // Neither flag says that the grounds follow the terrain now; the caller has to know that
    // before asking. The note is dropped when the setting asked for such grounds or the scene
    // before had them already, as nothing then changed unasked.
    if (settings.groundsFromTerrain || groundsFromTerrainBefore)
        return std::nullopt;
    return "Grounds now follow the terrain, whose shape the media blend maps were not painted for "
           "(the Grounds button switches back)";
}

std::vector<std::string> ApplyLoadedBlendMaps(IDirect3DDevice9* device, Scene& scene, const LoadedTerrain& loaded,
                                              const LabSettings& settings)
{
    std::vector<std::string> problems;
    Terrain* terrain = scene.terrain.get();
    if (!terrain || !UsesFolderHeights(loaded, settings))
        return problems;
    const auto refuse = [&problems](const std::string& problem) {
        LOG_ERROR(problem);
        problems.push_back(problem);
    };
    // Stops at the shorter of the two lists. Each map stands alone: a refused one does not keep
    // the next from being loaded.
    for (std::size_t k = 0; k < loaded.blendMaps.size() && k < terrain->BlendMaps().size(); ++k) {
        const std::string& path = loaded.blendMaps[k];
        // An empty path means the folder has no map for this slot, which is not a problem to
        // report.
        if (path.empty())
            continue;
        ComRef<IDirect3DTexture9> texture;
        if (FAILED(D3DXCreateTextureFromFileA(device, path.c_str(), texture.Out()))) {
            refuse(path + ": " + LastTextureFileProblem() + "; the default blend map is kept");
            continue;
        }
        // The size is compared only when the slot holds a map; an empty slot takes a texture of
        // any size.
        if (terrain->BlendMaps()[k] && !SameSize(texture.Get(), terrain->BlendMaps()[k])) {
            refuse(path + ": not the size of the blend map it replaces; the default blend map is kept");
            continue;
        }
        // Detach gives up the local reference, which would otherwise be released at the end of
        // this turn of the loop.
        terrain->ReplaceBlendMap(k, texture.Detach());
    }
    // Both corners are included: a 513 by 513 map is marked from 0,0 to 512,512.
    if (terrain->Cache())
        terrain->Cache()->MarkStale(0, 0, scene.mapWidth - 1, scene.mapHeight - 1);
    return problems;
}

void ApplyPaintLayers(Scene& scene, const LayerStack& layers)
{
    Terrain* terrain = scene.terrain.get();
    if (!layers.HasPaint() || !terrain || terrain->BlendMaps().size() < 3)
        return;
    // Each layer is given the address of the terrain's own slot, so these reads and writes go to
    // the textures being drawn.
    std::array<TextureLayer, 3> maps{TextureLayer(&terrain->BlendMaps()[0]), TextureLayer(&terrain->BlendMaps()[1]),
                                     TextureLayer(&terrain->BlendMaps()[2])};
    const int width = maps[0].Width(), height = maps[0].Height();
    const GridRect whole{0, 0, width - 1, height - 1};
    std::array<std::vector<std::uint8_t>, 3> bytes;
    for (size_t k = 0; k < 3; ++k) {
        // The stack takes one width and height for all three maps and four bytes per texel, so a
        // map that differs stops the whole step.
        if (maps[k].BytesPerElement() != 4 || maps[k].Width() != width || maps[k].Height() != height)
            return;
        // Widened before multiplying; a 1024 by 1024 map needs 4,194,304 bytes.
        bytes[k].resize(static_cast<size_t>(width) * height * 4);
        if (!maps[k].Read(whole, bytes[k].data()))
            return;
    }
    // Up to here nothing has been written, so each early return above leaves the textures as they
    // were.
    layers.ApplyPaint({width, height, {bytes[0].data(), bytes[1].data(), bytes[2].data()}});
    for (size_t k = 0; k < 3; ++k)
        if (maps[k].Write(whole, bytes[k].data()))
            UpdateSmallerLevels(terrain->BlendMaps()[k], whole);
    if (GroundCache* cache = terrain->Cache())
        cache->MarkStale(0, 0, scene.mapWidth - 1, scene.mapHeight - 1);
}
