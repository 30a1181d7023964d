// The nine tileable ground textures the terrain is splatted with, in the order of the blend-map
// channels: sand, grass, dry grass, moss, dirt, gravel, rock, cliff, snow. Writing them to disk
// is left to the caller.
#pragma once

#include "generate_media/Image.h"

namespace media {

constexpr int kGroundCount = 9;

const char* GroundName(int index);
// An RGB image `size` pixels square that repeats seamlessly in both directions.
Image MakeGroundTexture(int index, int size);

}  // namespace media
