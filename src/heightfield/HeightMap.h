// A rectangular grid of elevations in [0, maxHeight]: loaded from a grey image, generated from
// value noise, multiplied by another map, exported to an 8-bit grey texture. The single source
// of terrain shape; the terrain reads the fields directly.
#pragma once

#include <vector>

#include "platform/gfx/D3D9.h"

class ThreadPool;

class HeightMap {
public:
    HeightMap(int width, int height, float maxHeight);
    ~HeightMap();
    HeightMap(const HeightMap&) = delete;
    HeightMap& operator=(const HeightMap&) = delete;

    HRESULT LoadFromImage(IDirect3DDevice9* device, const char* fileName);
    // Takes width x height elevations as they are (a height source read at full precision);
    // false, with the map left as it was, when the count does not match.
    bool AdoptElevations(const std::vector<float>& elevations);
    int GenerateRandom(int seed, float scale, float persistence, int octaves);
    // The same map, its rows shared out over `pool`; GenerateRandom uses the process's pool.
    int GenerateRandom(int seed, float scale, float persistence, int octaves, ThreadPool& pool);
    void Combine(const HeightMap& other);
    HRESULT CreateTexture(IDirect3DDevice9* device, IDirect3DTexture9** texture) const;
    // Sets lowest and highest from the heights, after they were changed in place.
    void MeasureExtremes();

    int width;
    int height;
    float maxHeight;
    float lowest;
    float highest;
    float* heights;  // owned; null when the storage could not be allocated

};

// Lattice value noise in (-1, 1] from a 32-bit integer hash.
float IntegerNoise(int n);
float CosineInterpolate(float a, float b, float t);
