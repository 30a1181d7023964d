// The demo started on the real device as the program starts it (SDL's offscreen driver, Mesa's
// software rasterizer, 800 x 600), for benchmarks that drive it a frame at a time. Run from the
// repository root, where the demo finds media/ and Terrain.fx.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/gfx/FrameCapture.h"

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 600;
inline constexpr unsigned kSeed = 7;

// One application started as the demo starts it, driven a frame at a time; shut down with the
// benchmark that made it. The application is made after the command line is in place, since
// the demo reads its options when it is constructed.
template <typename Application>
class RunningApp {
public:
    explicit RunningApp(const std::vector<std::string>& arguments, int width = kWidth, int height = kHeight)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        DXUTSetCommandLineForTesting(arguments);
        app = new Application();
        App::Start(width, height, L"Tavrune Demo", app);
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

inline void Frame()
{
    DXUTRender3DEnvironment();
}

inline std::vector<std::string> KitArguments(bool pacedLikeA60HzDisplay = false, int width = kWidth,
                                             int height = kHeight)
{
    // Offscreen, a run without -quitafterframe ends by itself after a few frames.
    return {"-width:" + std::to_string(width), "-height:" + std::to_string(height), "-quitafterframe:2000000000",
            pacedLikeA60HzDisplay ? "-forcevsync:1" : "-forcevsync:0"};
}

inline std::vector<std::string> DemoArguments(bool pacedLikeA60HzDisplay = false, int width = kWidth,
                                              int height = kHeight)
{
    std::vector<std::string> arguments = KitArguments(pacedLikeA60HzDisplay, width, height);
    arguments.push_back("-seed:" + std::to_string(kSeed));
    return arguments;
}

// With TAVRUNE_BENCH_SHOTS=DIR, the last frame of each benchmark is kept as DIR/<name>.png, so
// that a speed change can be checked for what it does to the picture.
inline void KeepLastFrame(const char* name)
{
    const char* folder = std::getenv("TAVRUNE_BENCH_SHOTS");
    if (folder && *folder)
        SaveBackBufferToPNG(DXUTGetD3D9Device(), (std::string(folder) + "/" + name + ".png").c_str());
}

// CPU time of every thread of the process (the rasterizer's among them), in milliseconds. On a
// shared machine it drifts far less than wall time, so it is reported beside it per frame.
inline double ProcessCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// The "cpu_ms" counter: the process's CPU time since `cpuBefore` per iteration of `state`.
inline void ReportProcessCpu(benchmark::State& state, double cpuBefore)
{
    state.counters["cpu_ms"] = (ProcessCpuMilliseconds() - cpuBefore) / static_cast<double>(state.iterations());
}

// The space bar as the window hears it: a press and its release.
inline void PressSpace()
{
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_SPACE, 1);
    SendMessage(DXUTGetHWND(), WM_KEYUP, VK_SPACE, 0xC0000001);
}

// Space-bar rebuilds of the application started with `arguments`, each of the same world, each
// timed with the frame that shows it.
template <typename Application>
void TimeRebuilds(benchmark::State& state, const std::vector<std::string>& arguments)
{
    RunningApp<Application> app(arguments);
    Frame();
    for (auto _ : state) {
        state.PauseTiming();
        std::srand(kSeed);  // every rebuild builds the same world
        state.ResumeTiming();
        PressSpace();
        Frame();
    }
}

// The left button as the window hears it: held during moves, none after the release.
inline void SendLeftMouse(UINT message, int x, int y)
{
    SendMessage(DXUTGetHWND(), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
}

// Times steps of a hand with the left button held: each step moves the pointer and draws one
// frame. `stillHeld` is asked after the last step; the button is let go in any case.
template <typename Hand, typename StillHeld>
void TimeHeldSteps(benchmark::State& state, Hand& hand, StillHeld&& stillHeld, const char* notHeld)
{
    hand.Press();
    Frame();
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state) {
        hand.Move();
        Frame();
    }
    ReportProcessCpu(state, cpuBefore);
    if (!stillHeld())
        state.SkipWithError(notHeld);
    hand.Release();
    Frame();
}
