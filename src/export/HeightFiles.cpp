// 16-bit quantisation rounds to the nearest step, so a sample read back is within half a step
// (maxHeight / 131070) of the height. The .r32 bytes are laid out little-endian whatever the
// machine, as the README promises.
#include "export/HeightFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>


std::vector<std::uint16_t> HeightsTo16Bit(const std::vector<float>& heights, float maxHeight)
{
    std::vector<std::uint16_t> samples(heights.size(), 0);
    if (!(maxHeight > 0.0f))
        return samples;
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double fraction = std::clamp(static_cast<double>(heights[i]) / maxHeight, 0.0, 1.0);
        samples[i] = static_cast<std::uint16_t>(std::lround(fraction * 65535.0));
    }
    return samples;
}

std::vector<unsigned char> R32Bytes(const std::vector<float>& heights)
{
    std::vector<unsigned char> bytes(heights.size() * 4);
    for (std::size_t i = 0; i < heights.size(); ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &heights[i], sizeof(bits));
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + static_cast<std::size_t>(b)] = static_cast<unsigned char>(bits >> (8 * b));
    }
    return bytes;
}

std::vector<unsigned char> Raw16Bytes(const std::vector<std::uint16_t>& samples)
{
    std::vector<unsigned char> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        bytes[i * 2] = static_cast<unsigned char>(samples[i] & 0xFF);
        bytes[i * 2 + 1] = static_cast<unsigned char>(samples[i] >> 8);
    }
    return bytes;
}
