// The landscape behind media/hm.bmp: a curved mountain ridge, scattered hills, a river valley
// and rolling ground, as heights in [0, 1] on a square grid. Turning it into a file and
// deciding which ground grows where is left to the callers.
#pragma once

#include <vector>

namespace media {

struct Relief {
    int size = 0;
    std::vector<float> height;       // [z * size + x], 0 lowest, 1 highest

    float HeightAt(int x, int z) const { return height[static_cast<std::size_t>(z) * size + x]; }
};

Relief MakeRelief(int size);

// Heights quantised the way the 8-bit file stores them, so later steps see what the demo sees.
Relief Quantised(Relief relief);

}  // namespace media
