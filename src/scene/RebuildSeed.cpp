// glibc's rand() is random() on a 128-byte TYPE_3 state; random_r on a state of the same size
// seeded the same way draws the same numbers without disturbing the global one.
#include "scene/RebuildSeed.h"

#include <cstdlib>

std::optional<unsigned> SeedGivingNoiseSeed(int noiseSeed)
{
    if (noiseSeed < 0 || noiseSeed >= 2000)
        return std::nullopt;
    char state[128];
    random_data data{};
    // Every noise seed turns up within a few thousand seeds; the bound only guards the loop.
    for (unsigned seed = 0; seed < 10000000u; ++seed) {
        data = random_data{};
        if (initstate_r(seed, state, sizeof(state), &data) != 0)
            return std::nullopt;
        int32_t first = 0;
        random_r(&data, &first);
        if (first % 2000 == noiseSeed)
            return seed;
    }
    return std::nullopt;
}
