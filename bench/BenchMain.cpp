// The benchmarks start as the program does, with the allocator's huge pages, so that they time
// what a user's run does.
#include <benchmark/benchmark.h>

#include "platform/system/HugePageMalloc.h"

int main(int argc, char** argv)
{
    RestartWithHugePageMalloc(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
