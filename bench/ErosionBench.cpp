// The erosion at the lab's default settings (kLabErosionIterations steps, which carve valleys
// visibly) on the demo's terrain of -seed:7, at 256 x 256 and at 1024 x 1024, and one update of
// the lab's progressive erosion at 256 (its steps, the heights put back into the map, the patch
// meshes made again). The argument is the threads of the pool it runs on: 1, 2 and, on a larger
// machine, every hardware thread; the figures are wall-clock time. Compare them with
// BM_LightMap_Reference in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "diagnostics/Logger.h"
#include "erosion/ErosionRun.h"
#include "erosion/HeightMapErosion.h"
#include "platform/gfx/NullDevice.h"
#include "terrain/DemoTerrains.h"
#include "terrain/Terrain.h"
#include "threads/ThreadPool.h"

namespace {

// The noise seed of the demo's first terrain with -seed:7.
constexpr int kSeed7Noise = 677;

std::unique_ptr<HeightMap> Seed7Map(IDirect3DDevice9* device, int size)
{
    auto map = std::make_unique<HeightMap>(size, size, 30.0f);
    if (FAILED(map->LoadFromImage(device, "media/hm.bmp")))
        map = demo_terrain::ImageLikeMap(size, kSeed7Noise);
    HeightMap noise(size, size, 30.0f);
    noise.GenerateRandom(kSeed7Noise, 1.5f, 0.6f, 7);
    map->Combine(noise);
    return map;
}

ErosionSettings LabDefaults()
{
    ErosionSettings settings;
    settings.iterations = kLabErosionIterations;
    return settings;
}

void ErodeWholeRun(benchmark::State& state, int size)
{
    std::ostringstream quiet;
    std::ostream* previous = logging::RedirectForTesting(&quiet);
    IDirect3DDevice9* device = CreateNullDevice();
    const std::unique_ptr<HeightMap> map = Seed7Map(device, size);
    ThreadPool pool(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        ErosionRun run(map->heights, size, size, LabDefaults());
        run.Advance(kLabErosionIterations, pool);
        benchmark::DoNotOptimize(run.Ground().data());
    }
    state.counters["threads"] = static_cast<double>(pool.Threads());
    device->Release();
    logging::RedirectForTesting(previous);
}

void BM_Erosion_256(benchmark::State& state)
{
    ErodeWholeRun(state, 256);
}

void BM_Erosion_1024(benchmark::State& state)
{
    ErodeWholeRun(state, 1024);
}

void BM_ErosionProgressiveUpdate_256(benchmark::State& state)
{
    std::ostringstream quiet;
    std::ostream* previous = logging::RedirectForTesting(&quiet);
    IDirect3DDevice9* device = CreateNullDevice();
    const std::unique_ptr<HeightMap> map = Seed7Map(device, 256);
    Terrain terrain;
    terrain.Attach(device, map.get(), demo_terrain::DirToLight());
    ThreadPool pool(static_cast<unsigned>(state.range(0)));
    auto run = std::make_unique<ErosionRun>(map->heights, 256, 256, LabDefaults());
    for (auto _ : state) {
        if (run->Finished()) {
            state.PauseTiming();
            run = std::make_unique<ErosionRun>(map->heights, 256, 256, LabDefaults());
            state.ResumeTiming();
        }
        run->Advance(kErosionStepsPerUpdate, pool);
        CopyErodedGround(*map, *run);
        terrain.CreatePatches(10);
    }
    terrain.Attach(device, nullptr, terrain.DirToLight());
    terrain.Release();
    device->Release();
    logging::RedirectForTesting(previous);
}

void ThreadCounts(benchmark::internal::Benchmark* b)
{
    const int all = static_cast<int>(SharedThreadPool().Threads());
    b->Arg(1)->Arg(2);
    if (all > 2)
        b->Arg(all);
    b->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Erosion_256)->Apply(ThreadCounts);
BENCHMARK(BM_Erosion_1024)->Apply(ThreadCounts)->Iterations(1);
BENCHMARK(BM_ErosionProgressiveUpdate_256)->Apply(ThreadCounts);
