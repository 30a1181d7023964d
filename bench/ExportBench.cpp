// The export of the demo's world (seed 7, 256 x 256, the default texture size) as F5 runs it,
// and the frames drawn while it runs: an export must not take the window's frames away.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "RunningDemo.h"
#include "demo/Tavrune.h"

namespace {

std::string ExportParent()
{
    return (std::filesystem::temp_directory_path() / ("tavrune-export-bench-" + std::to_string(::getpid()))).string();
}

// Everything from the key to the files on disk: the snapshot, the bake and every file.
void BM_Export_256(benchmark::State& state)
{
    RunningApp<Tavrune> demo(DemoArguments());
    Frame();
    const std::string parent = ExportParent();
    for (auto _ : state) {
        demo->StartExport(parent);
        demo->FinishExport();
        state.PauseTiming();
        std::filesystem::remove_all(parent);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Export_256)->Unit(benchmark::kMillisecond)->Iterations(3);

// What starting an export holds the window up for, in one frame: the terrain's snapshot (and
// the copies the ground's bake draws from, band by band in the frames after).
void BM_ExportStart_256(benchmark::State& state)
{
    RunningApp<Tavrune> demo(DemoArguments());
    Frame();
    const std::string parent = ExportParent();
    for (auto _ : state) {
        demo->StartExport(parent);
        state.PauseTiming();
        demo->FinishExport();
        std::filesystem::remove_all(parent);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportStart_256)->Unit(benchmark::kMillisecond)->Iterations(3);

// Start-view frames with an export always running; compare with BM_Frame_StartView/1.
void BM_Frame_StartView_Exporting(benchmark::State& state)
{
    RunningApp<Tavrune> demo(DemoArguments());
    for (int k = 0; k < 30; ++k)
        Frame();  // the ground cache settles
    const std::string parent = ExportParent();
    int exports = 0;
    for (auto _ : state) {
        if (!demo->Exporting()) {
            state.PauseTiming();
            std::filesystem::remove_all(parent);
            demo->StartExport(parent);
            ++exports;
            state.ResumeTiming();
        }
        Frame();
    }
    demo->FinishExport();
    std::filesystem::remove_all(parent);
    state.counters["exports"] = exports;
}
BENCHMARK(BM_Frame_StartView_Exporting)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
