// Whole frames and space-bar rebuilds on the real device: SDL's offscreen driver and Mesa's
// software rasterizer, 800 x 600, seed 7. Run from the repository root, where the demo finds
// media/ and Terrain.fx. The frames are what a user waits for, so everything a frame does is in:
// frame move, clear, grid, scene, thumbnails, HUD, panel and present.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/App.h"
#include "demo/Tavrune.h"
#include "diagnostics/Utilities.h"
#include "platform/gfx/FrameCapture.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr unsigned kSeed = 7;

// The host alone: grid, axes, HUD text and panel, no scene.
class EmptyHost final : public App {};

// One application started as the demo starts it, driven a frame at a time; shut down with the
// benchmark that made it. The application is made after the command line is in place, since
// the demo reads its options when it is constructed.
template <typename Application>
class RunningApp {
public:
    explicit RunningApp(const std::vector<std::string>& arguments)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        DXUTSetCommandLineForTesting(arguments);
        app = new Application();
        App::Start(kWidth, kHeight, L"Tavrune Demo", app);
    }

    ~RunningApp()
    {
        DXUTShutdown();
        // The framework deletes the application only when its window was closed.
        if (theApp == app)
            delete app;
        theApp = nullptr;
    }

    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    Application& operator*() const { return *app; }
    Application* operator->() const { return app; }

private:
    Application* app = nullptr;
};

void Frame()
{
    DXUTRender3DEnvironment();
}

void PressSpace()
{
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_SPACE, 1);
    SendMessage(DXUTGetHWND(), WM_KEYUP, VK_SPACE, 0xC0000001);
}

std::vector<std::string> KitArguments(bool pacedLikeA60HzDisplay = false)
{
    // Offscreen, a run without -quitafterframe ends by itself after a few frames.
    return {"-width:" + std::to_string(kWidth), "-height:" + std::to_string(kHeight), "-quitafterframe:2000000000",
            pacedLikeA60HzDisplay ? "-forcevsync:1" : "-forcevsync:0"};
}

std::vector<std::string> DemoArguments(bool pacedLikeA60HzDisplay = false)
{
    std::vector<std::string> arguments = KitArguments(pacedLikeA60HzDisplay);
    arguments.push_back("-seed:" + std::to_string(kSeed));
    return arguments;
}

void ReportPatches(benchmark::State& state, const Tavrune& demo)
{
    state.counters["patches"] = demo.terrain ? demo.terrain->patchesDrawn : 0;
    state.counters["triangles"] = demo.terrain ? demo.terrain->trianglesDrawn : 0;
}

// With TAVRUNE_BENCH_SHOTS=DIR, the last frame of each benchmark is kept as DIR/<name>.png, so
// that a speed change can be checked for what it does to the picture.
void KeepLastFrame(const char* name)
{
    const char* folder = std::getenv("TAVRUNE_BENCH_SHOTS");
    if (folder && *folder)
        SaveBackBufferToPNG(DXUTGetD3D9Device(), (std::string(folder) + "/" + name + ".png").c_str());
}

// CPU time of every thread of the process (the rasterizer's among them), in milliseconds. On a
// shared machine it drifts far less than wall time, so it is reported beside it per frame.
double ProcessCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void DrawFrames(benchmark::State& state, const char* name)
{
    Frame();  // shaders and texture uploads happen on the first frame
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state)
        Frame();
    state.counters["cpu_ms"] = (ProcessCpuMilliseconds() - cpuBefore) / static_cast<double>(state.iterations());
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

// One frame of the progress indicator, of which a rebuild shows a few hundred.
void BM_ProgressFrame(benchmark::State& state)
{
    RunningApp<EmptyHost> running(KitArguments());
    ShowProgress("Calculating Lightmap", 0.5f);
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state)
        ShowProgress("Calculating Lightmap", 0.5f);
    state.counters["cpu_ms"] = (ProcessCpuMilliseconds() - cpuBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProgressFrame)->Unit(benchmark::kMillisecond);

void Rebuilds(benchmark::State& state, bool pacedLikeA60HzDisplay)
{
    RunningApp<Tavrune> demo(DemoArguments(pacedLikeA60HzDisplay));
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
    Rebuilds(state, false);
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kSecond)->Iterations(5);

void BM_Rebuild_Vsync60(benchmark::State& state)
{
    Rebuilds(state, true);
}
BENCHMARK(BM_Rebuild_Vsync60)->Unit(benchmark::kSecond)->Iterations(5);

}  // namespace
