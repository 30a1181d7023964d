// Pictures for a person checking the media: the relief lit by the demo's light with cast
// shadows, plain and multiplied by a stand-in for the demo's noise, each once in grey and once
// coloured by the blend maps. Not part of the media the demo reads.
#pragma once

#include <array>
#include <string>

#include "generate_media/Image.h"
#include "generate_media/Relief.h"

namespace media {

// Writes relief.png, relief_noise.png, grounds.png and grounds_noise.png into `folder`; false
// when a file cannot be written.
bool WritePreviews(const std::string& folder, const Relief& relief, float heightScale,
                   const std::array<float, 3>& lightDirection, const std::array<Image, 3>& blendMaps,
                   const std::array<Image, 9>& grounds);

}  // namespace media
