// The height map as files other tools read: 16-bit grey samples (0 = height 0, 65535 = the
// maximum height) and raw little-endian 32-bit floats in world units, row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Heights outside [0, maxHeight] are clamped; a maximum height of 0 or less gives all zeros.
std::vector<std::uint16_t> HeightsTo16Bit(const std::vector<float>& heights, float maxHeight);
std::vector<unsigned char> R32Bytes(const std::vector<float>& heights);
// The 16-bit samples as little-endian bytes, the headerless form engines import.
std::vector<unsigned char> Raw16Bytes(const std::vector<std::uint16_t>& samples);
