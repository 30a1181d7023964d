// The -seed that rebuilds a scene: a scene's noise seed is the first rand() % 2000 after
// srand(seed) only for the first build of a run, so for later builds a seed is searched that
// gives the same noise seed on its first draw.
#pragma once

#include <optional>

// The smallest seed whose first rand() % 2000 is `noiseSeed`, found on a private copy of the C
// library's generator (the program's own sequence is not touched); nullopt outside 0 .. 1999.
std::optional<unsigned> SeedGivingNoiseSeed(int noiseSeed);
