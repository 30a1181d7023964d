// JPEG files read through libjpeg-turbo, the decoder nearly every other program uses, so a
// picture looks here as it does elsewhere. Warnings about damaged data are not printed; the
// library recovers from them as it does for every other program.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/ImageCodec.h"

// channels as stb counted them: 1 for grey, 3 for anything in colour; false with the library's
// own words for what is wrong.
bool ProbeJpeg(const std::vector<BYTE>& file, ImageHeader& header, std::string& problem);
// channels must be 1 or 4. CMYK and YCCK files come out as RGB, ink times black.
bool DecodeJpeg(const std::vector<BYTE>& file, int channels, DecodedImage& image, std::string& problem);
