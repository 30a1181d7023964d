// PNG files read through libspng, which checks every chunk and length before it trusts them. The
// pixels come out as stb gave them: 16-bit samples cut to their high byte, sub-byte grey scaled
// to 0..255, palette and tRNS applied, grey computed from RGB with stb's weights.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/ImageCodec.h"

// channels as the file stores them (a palette counts as RGB, or RGBA when a tRNS chunk is
// there); false with libspng's own words for what is wrong.
bool ProbePng(const std::vector<BYTE>& file, ImageHeader& header, std::string& problem);
// channels must be 1 or 4.
bool DecodePng(const std::vector<BYTE>& file, int channels, DecodedImage& image, std::string& problem);
