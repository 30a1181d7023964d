// Whole frames and space-bar rebuilds of the demo, seed 7. The frames are what a user waits
// for, so everything a frame does is in: frame move, clear, grid, scene, thumbnails, HUD, panel
// and present.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "RunningDemo.h"
#include "demo/Tavrune.h"
#include "diagnostics/Utilities.h"
#include "terrain/groundcache/GroundCache.h"

namespace {

// The host alone: grid, axes, HUD text and panel, no scene.
class EmptyHost final : public App {};

void ReportPatches(benchmark::State& state, const Tavrune& demo)
{
    state.counters["patches"] = demo.session.scene.terrain ? demo.session.scene.terrain->PatchesDrawn() : 0;
    state.counters["triangles"] = demo.session.scene.terrain ? demo.session.scene.terrain->TrianglesDrawn() : 0;
}

long long TilesMade(const Tavrune& demo)
{
    const GroundCache* cache = demo.session.scene.terrain ? demo.session.scene.terrain->Cache() : nullptr;
    return cache ? cache->TilesMade() : 0;
}

void DrawFrames(benchmark::State& state, const char* name)
{
    Frame();  // shaders and texture uploads happen on the first frame
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state)
        Frame();
    ReportProcessCpu(state, cpuBefore);
    KeepLastFrame(name);
}

void BM_Frame_Empty(benchmark::State& state)
{
    RunningApp<EmptyHost> running(KitArguments());
    DrawFrames(state, "BM_Frame_Empty");
}
BENCHMARK(BM_Frame_Empty)->Unit(benchmark::kMillisecond);

// The argument of the ground-cache benchmarks is -groundcache's: /0 blends the grounds in every
// pixel, /1 reads tiles.
std::vector<std::string> GroundCacheArguments(const benchmark::State& state, int width = kWidth, int height = kHeight)
{
    std::vector<std::string> arguments = DemoArguments(false, width, height);
    arguments.push_back("-groundcache:" + std::to_string(state.range(0)));
    return arguments;
}

// A steady view, not the first frames after it came into sight: frames are drawn until the
// cache has every tile the view wants (the flight benchmark measures a cold cache).
void SettleGroundCache(const Tavrune& demo)
{
    for (int frame = 0; frame < 100; ++frame) {
        Frame();
        const GroundCache* cache = demo.session.scene.terrain ? demo.session.scene.terrain->Cache() : nullptr;
        if (!cache || cache->Settled())
            return;
    }
}

std::string Named(const char* name, const benchmark::State& state)
{
    return std::string(name) + (state.range(0) != 0 ? "_cached" : "");
}

// Tiles made a frame while the frames were timed, which a settled view keeps near 0, and the
// memory the tiles take.
void ReportTilesMade(benchmark::State& state, const Tavrune& demo, long long before)
{
    state.counters["tiles_made"] =
        benchmark::Counter(static_cast<double>(TilesMade(demo) - before), benchmark::Counter::kAvgIterations);
    const GroundCache* cache = demo.session.scene.terrain ? demo.session.scene.terrain->Cache() : nullptr;
    state.counters["tile_mb"] = cache ? static_cast<double>(cache->Book().BytesInUse()) / (1024.0 * 1024.0) : 0.0;
}

void StartView(benchmark::State& state, const char* name, int width, int height)
{
    RunningApp<Tavrune> demo(GroundCacheArguments(state, width, height), width, height);
    SettleGroundCache(*demo);
    const long long tilesBefore = TilesMade(*demo);
    DrawFrames(state, Named(name, state).c_str());
    ReportPatches(state, *demo);
    ReportTilesMade(state, *demo, tilesBefore);
}

void BM_Frame_StartView(benchmark::State& state)
{
    StartView(state, "BM_Frame_StartView", kWidth, kHeight);
}
BENCHMARK(BM_Frame_StartView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Frame_StartView_1280x720(benchmark::State& state)
{
    StartView(state, "BM_Frame_StartView_1280x720", 1280, 720);
}
BENCHMARK(BM_Frame_StartView_1280x720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Frame_StartView_1920x1080(benchmark::State& state)
{
    StartView(state, "BM_Frame_StartView_1920x1080", 1920, 1080);
}
BENCHMARK(BM_Frame_StartView_1920x1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Frame_Overview(benchmark::State& state)
{
    RunningApp<Tavrune> demo(GroundCacheArguments(state));
    // High above the terrain's near edge, looking at its centre: the whole terrain is in view.
    // A user's flight stays inside a smaller box, so the benchmark lifts that limit.
    D3DXVECTOR3 eye(0.0f, 230.0f, -330.0f);
    D3DXVECTOR3 lookAt(0.0f, 0.0f, 0.0f);
    demo->camera.SetClipToBoundary(false, nullptr, nullptr);
    demo->camera.SetViewParams(&eye, &lookAt);
    SettleGroundCache(*demo);
    const long long tilesBefore = TilesMade(*demo);
    DrawFrames(state, Named("BM_Frame_Overview", state).c_str());
    ReportPatches(state, *demo);
    ReportTilesMade(state, *demo, tilesBefore);
    if (demo->session.scene.terrain && demo->session.scene.terrain->PatchesDrawn() < 90)
        state.SkipWithError("the overview draws fewer than 90 patches");
}
BENCHMARK(BM_Frame_Overview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 240 frames (four seconds at 60 a second) at the default camera speed of 50 units a second,
// from the start view diagonally over the hills and down towards the far corner's valley,
// starting with no tile made. An iteration is the whole flight; the counters are the median and
// the 95th percentile of its frames.
void BM_Frame_Flight(benchmark::State& state)
{
    constexpr int kFrames = 240;
    constexpr float kUnitsPerFrame = 50.0f / 60.0f;
    const D3DXVECTOR3 start(-20.0f, 20.0f, -20.0f);
    const D3DXVECTOR3 along(0.7071f, 0.0f, 0.7071f);
    std::vector<double> milliseconds;
    RunningApp<Tavrune> demo(GroundCacheArguments(state));
    demo->camera.SetClipToBoundary(false, nullptr, nullptr);
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            const float travelled = kUnitsPerFrame * static_cast<float>(frame);
            D3DXVECTOR3 eye = start + along * travelled;
            eye.y = 20.0f - 12.0f * static_cast<float>(frame) / kFrames;
            D3DXVECTOR3 lookAt = eye + along * 40.0f;
            lookAt.y = eye.y - 12.0f;
            demo->camera.SetViewParams(&eye, &lookAt);
            const auto begun = std::chrono::steady_clock::now();
            Frame();
            milliseconds.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
        }
    }
    KeepLastFrame(Named("BM_Frame_Flight", state).c_str());
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p95_ms"] = milliseconds[milliseconds.size() * 95 / 100];
}
BENCHMARK(BM_Frame_Flight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The largest map, 40 patches a side (1600 patches, 8.4 million triangles), seen whole from
// high above its near edge; the argument is -lod's, so one run compares both ways of drawing.
void BM_Frame_Overview_2048(benchmark::State& state)
{
    std::vector<std::string> arguments = DemoArguments();
    arguments.insert(arguments.end(), {"-mapsize:2048", "-patches:40", "-lod:" + std::to_string(state.range(0))});
    RunningApp<Tavrune> demo(arguments);
    D3DXVECTOR3 eye(0.0f, 1840.0f, -2640.0f);
    D3DXVECTOR3 lookAt(0.0f, 0.0f, 0.0f);
    demo->camera.SetClipToBoundary(false, nullptr, nullptr);
    demo->camera.SetViewParams(&eye, &lookAt);
    DrawFrames(state, state.range(0) != 0 ? "BM_Frame_Overview_2048_lod" : "BM_Frame_Overview_2048");
    ReportPatches(state, *demo);
    if (demo->session.scene.terrain && demo->session.scene.terrain->PatchesDrawn() < 1500)
        state.SkipWithError("the overview draws fewer than 1500 patches");
}
BENCHMARK(BM_Frame_Overview_2048)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

// One frame of the progress indicator, of which a rebuild shows a few hundred. Each moves the
// bar, since a frame that would look the same as the one shown is not drawn again.
void BM_ProgressFrame(benchmark::State& state)
{
    RunningApp<EmptyHost> running(KitArguments());
    ShowProgress("Calculating Lightmap", 0.5f);
    const double cpuBefore = ProcessCpuMilliseconds();
    float fraction = 0.25f;
    for (auto _ : state) {
        ShowProgress("Calculating Lightmap", fraction);
        fraction = 1.0f - fraction;
    }
    ReportProcessCpu(state, cpuBefore);
}
BENCHMARK(BM_ProgressFrame)->Unit(benchmark::kMillisecond);

void BM_Rebuild(benchmark::State& state)
{
    TimeRebuilds<Tavrune>(state, DemoArguments());
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kSecond)->Iterations(5);

void BM_Rebuild_Vsync60(benchmark::State& state)
{
    TimeRebuilds<Tavrune>(state, DemoArguments(true));
}
BENCHMARK(BM_Rebuild_Vsync60)->Unit(benchmark::kSecond)->Iterations(5);

// The largest world: 2048 x 2048 grid points in 40 x 40 patches.
void BM_Rebuild_2048(benchmark::State& state)
{
    std::vector<std::string> arguments = DemoArguments();
    arguments.insert(arguments.end(), {"-mapsize:2048", "-patches:40"});
    TimeRebuilds<Tavrune>(state, arguments);
}
BENCHMARK(BM_Rebuild_2048)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
