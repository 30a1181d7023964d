// Brushing the terrain with the mouse as a hand does: in brush mode the left button held over
// the ground at the middle of the start view, the pointer moving a pixel a frame. One step is
// the brush's work for a frame and the frame that shows it; compare with BM_Frame_StartView/1
// in the same run. Letting go casts the exact light map (compare BM_StrokeEnd_1024 with
// BM_LightMap_1024); undoing a 200-step stroke puts its tiles back (compare with a frame).
#include <benchmark/benchmark.h>

#include <chrono>

#include "RunningDemo.h"
#include "demo/Tavrune.h"

namespace {

std::vector<std::string> BrushArguments(int mapSize, int patches)
{
    std::vector<std::string> arguments = DemoArguments();
    arguments.push_back("-mapsize:" + std::to_string(mapSize));
    arguments.push_back("-patches:" + std::to_string(patches));
    return arguments;
}

// The pointer over the middle of the view, swaying a few pixels either way.
class BrushHand {
public:
    explicit BrushHand(Tavrune& demo)
    {
        demo.editing.Editor().SetBrushMode(true);
        demo.editing.Editor().settings.mode = BrushMode::Raise;
        demo.editing.Editor().settings.radius = 10.0f;
        demo.editing.Editor().settings.strength = 0.2f;
        SendLeftMouse(WM_MOUSEMOVE, x, y);
        Frame();
    }
    void Press() { SendLeftMouse(WM_LBUTTONDOWN, x, y); }
    void Move()
    {
        if (x + step < kWidth / 2 - 20 || x + step > kWidth / 2 + 20)
            step = -step;
        x += step;
        SendLeftMouse(WM_MOUSEMOVE, x, y);
    }
    void Release() { SendLeftMouse(WM_LBUTTONUP, x, y); }

private:
    int x = kWidth / 2, y = kHeight / 2 + 60, step = 1;
};

void BrushSteps(benchmark::State& state, int mapSize, int patches)
{
    RunningApp<Tavrune> demo(BrushArguments(mapSize, patches));
    BrushHand hand(*demo);
    if (!demo->editing.GroundUnderCursor()) {
        state.SkipWithError("no ground under the pointer");
        return;
    }
    TimeHeldSteps(state, hand, [&] { return demo->editing.Editor().InStroke(); }, "no stroke was made");
}

void BM_BrushStep_256(benchmark::State& state)
{
    BrushSteps(state, 256, 10);
}
BENCHMARK(BM_BrushStep_256)->Unit(benchmark::kMillisecond);

void BM_BrushStep_1024(benchmark::State& state)
{
    BrushSteps(state, 1024, 20);
}
BENCHMARK(BM_BrushStep_1024)->Unit(benchmark::kMillisecond);

// The same view of the 1024 map with the pointer resting and no button held: what a step costs
// without the brush, since a frame of this map draws four times the triangles of the 256 one.
void BM_Frame_StartView_1024(benchmark::State& state)
{
    RunningApp<Tavrune> demo(BrushArguments(1024, 20));
    BrushHand hand(*demo);
    const double cpuBefore = ProcessCpuMilliseconds();
    for (auto _ : state) {
        hand.Move();
        Frame();
    }
    ReportProcessCpu(state, cpuBefore);
}
BENCHMARK(BM_Frame_StartView_1024)->Unit(benchmark::kMillisecond);

// From the button let go to the frame that shows the stroke's exact light map.
void BM_StrokeEnd_1024(benchmark::State& state)
{
    RunningApp<Tavrune> demo(BrushArguments(1024, 20));
    BrushHand hand(*demo);
    for (auto _ : state) {
        state.PauseTiming();
        hand.Press();
        hand.Move();
        Frame();
        hand.Move();
        Frame();
        state.ResumeTiming();
        hand.Release();
        Frame();
    }
    if (demo->editing.Editor().History().UndoDepth() == 0)
        state.SkipWithError("no stroke was filed");
}
BENCHMARK(BM_StrokeEnd_1024)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ctrl+Z after a stroke of 200 frames: the time is the undo's own (heights, blend maps and light
// map put back, patches refreshed, thumbnails re-made); "shown_ms" adds the frame that shows the
// ground as it was, which also re-makes the ground-cache tiles the stroke had re-made.
void BM_Undo_200(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    RunningApp<Tavrune> demo(BrushArguments(256, 10));
    BrushHand hand(*demo);
    double shownMilliseconds = 0.0;
    for (auto _ : state) {
        hand.Press();
        for (int step = 0; step < 200; ++step) {
            hand.Move();
            Frame();
        }
        hand.Release();
        Frame();
        const Clock::time_point begun = Clock::now();
        demo->editing.Undo();
        const Clock::time_point undone = Clock::now();
        Frame();
        state.SetIterationTime(std::chrono::duration<double>(undone - begun).count());
        shownMilliseconds += std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
    }
    state.counters["shown_ms"] = shownMilliseconds / static_cast<double>(state.iterations());
    if (demo->editing.Editor().History().CanUndo() || !demo->editing.Editor().History().CanRedo())
        state.SkipWithError("the stroke was not undone");
}
BENCHMARK(BM_Undo_200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
