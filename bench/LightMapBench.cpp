// The demo's light map (256 x 256, 10 x 10 patches, light along (1, -1, 1) normalised), ray
// pass and smoothing: the literal computation against the one the program runs, side by side;
// the program's on the rougher terrain the demo builds with -seed:7, which every benchmark of
// the running demo shows; and the program's on a large map (1024 x 1024, 20 x 20 patches). The
// terrain is the demo's height image, scaled to the map's size, times value noise when
// media/hm.bmp is found in the working directory, otherwise an image-like stand-in times the same
// noise. The program's light map runs on every hardware thread, so its figures are wall-clock time.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "diagnostics/Logger.h"
#include "platform/gfx/NullDevice.h"
#include "terrain/DemoTerrains.h"
#include "terrain/ReferenceLightMap.h"

namespace {

constexpr int kSize = 256;
constexpr int kPatchesPerSide = 10;
constexpr int kLargeSize = 1024;
constexpr int kLargePatchesPerSide = 20;
constexpr int kSeed = 421;
// The noise seed of the demo's first terrain with -seed:7 (srand(7), then rand() % 2000): it has
// many more steep faces nearly parallel to the light than kSeed's, which the caster must bin.
constexpr int kSeed7Noise = 677;

// A terrain built once; the log goes to a string meanwhile.
struct DemoScene {
    DemoScene(int size, int patchesPerSide, int noiseSeed = kSeed)
    {
        std::ostream* previous = logging::RedirectForTesting(&quiet);
        device = CreateNullDevice();
        map = std::make_unique<HeightMap>(size, size, 30.0f);
        fromImage = SUCCEEDED(map->LoadFromImage(device, "media/hm.bmp"));
        if (!fromImage)
            map = demo_terrain::ImageLikeMap(size, kSeed);
        HeightMap noise(size, size, 30.0f);
        noise.GenerateRandom(noiseSeed, 1.5f, 0.6f, 7);
        map->Combine(noise);
        terrain = std::make_unique<Terrain>();
        terrain->Attach(device, map.get(), demo_terrain::DirToLight());
        terrain->CreatePatches(patchesPerSide);
        logging::RedirectForTesting(previous);
    }
    ~DemoScene()
    {
        std::ostream* previous = logging::RedirectForTesting(&quiet);
        terrain.reset();
        map.reset();
        device->Release();
        logging::RedirectForTesting(previous);
    }

    std::ostringstream quiet;
    IDirect3DDevice9* device = nullptr;
    std::unique_ptr<HeightMap> map;
    std::unique_ptr<Terrain> terrain;
    bool fromImage = false;
};

// One for both demo-size benchmarks.
DemoScene& Scene()
{
    static DemoScene scene(kSize, kPatchesPerSide);
    return scene;
}

DemoScene& Seed7Scene()
{
    static DemoScene scene(kSize, kPatchesPerSide, kSeed7Noise);
    return scene;
}

DemoScene& LargeScene()
{
    static DemoScene scene(kLargeSize, kLargePatchesPerSide);
    return scene;
}

void BM_LightMap_Reference(benchmark::State& state)
{
    DemoScene& scene = Scene();
    for (auto _ : state) {
        std::vector<BYTE> texels = reference::LightMapRays(*scene.terrain);
        reference::Smooth(texels, kSize, kSize);
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetLabel(scene.fromImage ? "hm.bmp x noise" : "stand-in x noise");
}
BENCHMARK(BM_LightMap_Reference)->Unit(benchmark::kMillisecond);

void RunLightMap(benchmark::State& state, DemoScene& scene)
{
    std::ostringstream quiet;
    std::ostream* previous = logging::RedirectForTesting(&quiet);
    for (auto _ : state) {
        // Every point is cast, as for a new terrain or a moved sun.
        scene.terrain->ShadowMask().Forget();
        scene.terrain->CalculateLightMap();
        benchmark::DoNotOptimize(scene.terrain->LightMap());
    }
    logging::RedirectForTesting(previous);
    state.SetLabel(scene.fromImage ? "hm.bmp x noise" : "stand-in x noise");
}

void BM_LightMap(benchmark::State& state)
{
    RunLightMap(state, Scene());
}
BENCHMARK(BM_LightMap)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LightMap_Seed7(benchmark::State& state)
{
    RunLightMap(state, Seed7Scene());
}
BENCHMARK(BM_LightMap_Seed7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LightMap_1024(benchmark::State& state)
{
    RunLightMap(state, LargeScene());
}
BENCHMARK(BM_LightMap_1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
