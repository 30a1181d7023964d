// The erosion's maps as 16-bit grey samples: deposition on the height files' own scale (65535 =
// the maximum height, so a reader can add it to height.png), flow on a log scale from no water
// (0) to the most that ran through any cell (65535), as water gathers from whole valleys into
// a few channels and a linear scale would show the main river alone.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint16_t> FlowTo16Bit(const std::vector<float>& flow);
std::vector<std::uint16_t> DepositionTo16Bit(const std::vector<float>& deposition, float maxHeight);
