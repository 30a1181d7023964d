// Space-bar rebuilds at the roughest corner of the lab's ranges, at 1024 and 2048: the cost a
// user meets at the far end of every slider, to be read against BM_Rebuild in the same run.
// The corner: twelve octaves at persistence 1 and scale 16 (every octave at full strength, the
// finest detail a step wide), the highest maximum height and the fewest patches the map allows,
// so that patches are as large and faces as steep as the lab can make them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "RunningDemo.h"
#include "demo/Tavrune.h"

namespace {

std::vector<std::string> WorstArguments(int mapSize)
{
    std::vector<std::string> arguments = DemoArguments();
    arguments.insert(arguments.end(), {"-mapsize:" + std::to_string(mapSize), "-patches:1", "-octaves:12",
                                       "-persistence:1", "-scale:16", "-maxheight:200"});
    return arguments;
}

void BM_Rebuild_Worst_1024(benchmark::State& state)
{
    TimeRebuilds<Tavrune>(state, WorstArguments(1024));
}
BENCHMARK(BM_Rebuild_Worst_1024)->Unit(benchmark::kSecond)->Iterations(3);

void BM_Rebuild_Worst_2048(benchmark::State& state)
{
    TimeRebuilds<Tavrune>(state, WorstArguments(2048));
}
BENCHMARK(BM_Rebuild_Worst_2048)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
