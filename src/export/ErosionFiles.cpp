/*
 * Turns the erosion's float maps into 16-bit samples: flow is scaled by logarithm against its own
 * largest finite value, deposition goes through the height files' conversion.
 */
#include "export/ErosionFiles.h"

#include <algorithm>
#include <cmath>

#include "export/HeightFiles.h"

std::vector<std::uint16_t> FlowTo16Bit(const std::vector<float>& flow)
{
    std::vector<std::uint16_t> samples(flow.size(), 0);
    float most = 0.0f;
    for (float f : flow)
        if (std::isfinite(f))
            most = std::max(most, f);
    // With no positive flow `top` would be zero and the division below meaningless.
    if (!(most > 0.0f))
        return samples;
    const double top = std::log1p(static_cast<double>(most));
    for (std::size_t i = 0; i < flow.size(); ++i) {
        // With a most of 99, a flow of 9 gives log 10 / log 100 = 0.5, about 32768.
        const double share = std::isfinite(flow[i]) && flow[i] > 0.0f ? std::log1p(static_cast<double>(flow[i])) / top : 0.0;
        samples[i] = static_cast<std::uint16_t>(std::lround(std::clamp(share, 0.0, 1.0) * 65535.0));
    }
    return samples;
}

std::vector<std::uint16_t> DepositionTo16Bit(const std::vector<float>& deposition, float maxHeight)
{
    return HeightsTo16Bit(deposition, maxHeight);
}
