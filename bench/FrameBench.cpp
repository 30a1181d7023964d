// Whole frames and space-bar rebuilds of the demo, seed 7. The frames are what a user waits
// for, so everything a frame does is in: frame move, clear, grid, scene, thumbnails, HUD, panel
// and present.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "RunningDemo.h"
#include "demo/Tavrune.h"
#include "diagnostics/Utilities.h"

namespace {

// The host alone: grid, axes, HUD text and panel, no scene.
class EmptyHost final : public App {};

void PressSpace()
{
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_SPACE, 1);
    SendMessage(DXUTGetHWND(), WM_KEYUP, VK_SPACE, 0xC0000001);
}

void ReportPatches(benchmark::State& state, const Tavrune& demo)
{
    state.counters["patches"] = demo.terrain ? demo.terrain->patchesDrawn : 0;
    state.counters["triangles"] = demo.terrain ? demo.terrain->trianglesDrawn : 0;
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

void BM_Frame_StartView(benchmark::State& state)
{
    RunningApp<Tavrune> demo(DemoArguments());
    DrawFrames(state, "BM_Frame_StartView");
    ReportPatches(state, *demo);
}
BENCHMARK(BM_Frame_StartView)->Unit(benchmark::kMillisecond);

void BM_Frame_Overview(benchmark::State& state)
{
    RunningApp<Tavrune> demo(DemoArguments());
    // High above the terrain's near edge, looking at its centre: the whole terrain is in view.
    // A user's flight stays inside a smaller box, so the benchmark lifts that limit.
    D3DXVECTOR3 eye(0.0f, 230.0f, -330.0f);
    D3DXVECTOR3 lookAt(0.0f, 0.0f, 0.0f);
    demo->camera.SetClipToBoundary(false, nullptr, nullptr);
    demo->camera.SetViewParams(&eye, &lookAt);
    DrawFrames(state, "BM_Frame_Overview");
    ReportPatches(state, *demo);
    if (demo->terrain && demo->terrain->patchesDrawn < 90)
        state.SkipWithError("the overview draws fewer than 90 patches");
}
BENCHMARK(BM_Frame_Overview)->Unit(benchmark::kMillisecond);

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
    if (demo->terrain && demo->terrain->patchesDrawn < 1500)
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

void Rebuilds(benchmark::State& state, const std::vector<std::string>& arguments)
{
    RunningApp<Tavrune> demo(arguments);
    Frame();
    for (auto _ : state) {
        state.PauseTiming();
        std::srand(kSeed);  // every rebuild builds the same world
        state.ResumeTiming();
        PressSpace();
        Frame();
    }
}

void BM_Rebuild(benchmark::State& state)
{
    Rebuilds(state, DemoArguments());
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kSecond)->Iterations(5);

void BM_Rebuild_Vsync60(benchmark::State& state)
{
    Rebuilds(state, DemoArguments(true));
}
BENCHMARK(BM_Rebuild_Vsync60)->Unit(benchmark::kSecond)->Iterations(5);

// The largest world: 2048 x 2048 grid points in 40 x 40 patches.
void BM_Rebuild_2048(benchmark::State& state)
{
    std::vector<std::string> arguments = DemoArguments();
    arguments.insert(arguments.end(), {"-mapsize:2048", "-patches:40"});
    Rebuilds(state, arguments);
}
BENCHMARK(BM_Rebuild_2048)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
