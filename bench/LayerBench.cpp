// A new base under hand work: the space bar at 1024 x 1024 with a sculpt and a paint layer to lay
// over every build, against the same build with no layer (compare the pair in one run).
#include <benchmark/benchmark.h>

#include "RunningDemo.h"
#include "demo/Tavrune.h"

namespace {

std::vector<std::string> Arguments1024()
{
    std::vector<std::string> arguments = DemoArguments();
    arguments.insert(arguments.end(), {"-mapsize:1024", "-patches:20"});
    return arguments;
}

// A stroke of a few frames held at `ground`.
void Stroke(TerrainEditor& editor, BrushMode mode, const D3DXVECTOR3& ground)
{
    editor.SetBrushMode(true);
    editor.settings.mode = mode;
    editor.settings.radius = 40.0f;
    editor.settings.ground = 3;
    for (int frame = 0; frame < 10; ++frame)
        editor.Update(frame * 0.1, 0.1f, ground, true, false);
    editor.Update(1.1, 0.1f, ground, false, false);
}

void BM_Rebuild_1024(benchmark::State& state)
{
    TimeRebuilds<Tavrune>(state, Arguments1024());
}
BENCHMARK(BM_Rebuild_1024)->Unit(benchmark::kSecond)->Iterations(3);

void BM_Rebake_Base_1024(benchmark::State& state)
{
    RunningApp<Tavrune> demo(Arguments1024());
    Frame();
    Stroke(demo->editing.Editor(), BrushMode::Raise, D3DXVECTOR3(-200.0f, 0.0f, 100.0f));
    Stroke(demo->editing.Editor(), BrushMode::Paint, D3DXVECTOR3(150.0f, 0.0f, -120.0f));
    PressSpace();  // the strokes go into the stack
    Frame();
    if (demo->session.layers.layers.size() != 2) {
        state.SkipWithError("the strokes did not make a sculpt and a paint layer");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::srand(kSeed);
        state.ResumeTiming();
        PressSpace();
        Frame();
    }
}
BENCHMARK(BM_Rebake_Base_1024)->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
