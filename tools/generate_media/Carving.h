// The relief carved by the program's own erosion, and its blend maps painted by the program's
// grounds-from-the-terrain rules, so that the demo's own media show a carved landscape whose
// grounds follow its shape.
#pragma once

#include <array>

#include "erosion/ErosionMaps.h"
#include "generate_media/Image.h"
#include "generate_media/Relief.h"

namespace media {

struct CarvedRelief {
    Relief relief;        // heights in [0, 1], quantised as the 8-bit file stores them
    ErosionMaps erosion;  // where the water ran and laid soil down
};

// Erodes the relief at `heightScale` world units for height 1 with the lab's default settings.
CarvedRelief Carve(const Relief& relief, float heightScale);

// Blend maps from the carved relief's heights and erosion maps, lit from `lightDirection` (the
// direction light travels).
std::array<Image, 3> PaintGrounds(const CarvedRelief& carved, float heightScale,
                                  const std::array<float, 3>& lightDirection);

}  // namespace media
