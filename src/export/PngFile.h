// PNG encoding through libspng: 8-bit grey, RGB and RGBA images, and 16-bit grey height maps.
// Encoding happens in memory so the same bytes can go to a file or into a glTF buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/Image8.h"

// False with a readable reason in `error` when libspng refuses the image.
bool EncodePng(const Image8& image, std::vector<unsigned char>& png, std::string& error);
// `samples`: width x height values, rows top to bottom.
bool EncodeGrey16Png(int width, int height, const std::vector<std::uint16_t>& samples, std::vector<unsigned char>& png,
                     std::string& error);
