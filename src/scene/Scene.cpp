/*
 * Keeps a scene's ownership in one piece while it is moved or released. Both move operations go
 * through MoveFrom, which empties the source, so its destructor has nothing left to free. The
 * lookups give null for maps that were not made.
 */
#include "scene/Scene.h"

#include <utility>

Scene::~Scene()
{
    Release();
}

Scene::Scene(Scene&& other) noexcept
{
    MoveFrom(other);
}

Scene& Scene::operator=(Scene&& other) noexcept
{
    // Without this check, assigning a scene to itself would release its maps before moving them.
    if (this != &other) {
        Release();
        MoveFrom(other);
    }
    return *this;
}

void Scene::MoveFrom(Scene& other)
{
    // Plain numbers are not cleared by a move, so exchange resets them and the emptied scene reads
    // as new.
    mapWidth = std::exchange(other.mapWidth, 0);
    mapHeight = std::exchange(other.mapHeight, 0);
    // Moving the pointer leaves the HeightMap at its address, so the pointer that Terrain::Init
    // was given still points to it.
    imageHeightMap = std::move(other.imageHeightMap);
    randomHeightMap = std::move(other.randomHeightMap);
    combinedTexture = std::move(other.combinedTexture);
    heightMapTexture = std::move(other.heightMapTexture);
    noiseTexture = std::move(other.noiseTexture);
    terrain = std::move(other.terrain);
    erosionMaps = std::move(other.erosionMaps);
    noiseSeed = std::exchange(other.noiseSeed, 0);
    heightsAtFullPrecision = std::exchange(other.heightsAtFullPrecision, false);
    heightUnit = std::exchange(other.heightUnit, std::string());
}

void Scene::Release()
{
    noiseTexture.Reset();
    heightMapTexture.Reset();
    combinedTexture.Reset();
    imageHeightMap.reset();
    randomHeightMap.reset();
    terrain.reset();
    erosionMaps.reset();
}

std::array<IDirect3DTexture9*, 8> Scene::MapTextures() const
{
    const auto blendMap = [this](std::size_t k) -> IDirect3DTexture9* {
        // The terrain may hold fewer than three blend maps: with two, slot 5 of the array is null.
        return terrain && k < terrain->BlendMaps().size() ? terrain->BlendMaps()[k] : nullptr;
    };
    return {heightMapTexture.Get(), noiseTexture.Get(), combinedTexture.Get(),
            blendMap(0),            blendMap(1),        blendMap(2),
            terrain ? terrain->LightMap() : nullptr, terrain ? terrain->CalculatedBlendMap() : nullptr};
}

void Scene::RefreshCombinedTexture(IDirect3DDevice9* device)
{
    if (!imageHeightMap || !device)
        return;
    imageHeightMap->CreateTexture(device, combinedTexture.Out());
}
