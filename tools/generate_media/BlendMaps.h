// Where each ground texture shows: nine weights per grid point from the relief's height, slope,
// facing and ridge, packed into three RGB images (image k, channel c = ground 3k + c). Every
// texel's nine bytes add up to exactly 255. Writing the images is left to the caller.
#pragma once

#include <array>
#include <cstdint>

#include "generate_media/GroundTextures.h"
#include "generate_media/Relief.h"

namespace media {

using GroundWeights = std::array<float, kGroundCount>;
using GroundBytes = std::array<std::uint8_t, kGroundCount>;

// Bytes proportional to the weights that add up to 255: each weight's share is rounded down,
// and the bytes still missing go to the largest remainders (the lower ground first on a tie).
// All-zero or negative weights give everything to ground 1 (grass).
GroundBytes QuantiseWeights(const GroundWeights& weights);

// `heightScale` is the world height of relief 1, `lightDirection` the direction light travels.
std::array<Image, 3> MakeBlendMaps(const Relief& relief, float heightScale, const std::array<float, 3>& lightDirection);

}  // namespace media
