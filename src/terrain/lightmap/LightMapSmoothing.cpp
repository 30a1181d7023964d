// Box-cross smoothing of an 8-bit light map through a copy of the surface, so each pass reads
// only values from before it.
#include "terrain/lightmap/LightMapSmoothing.h"

#include <cstring>
#include <vector>

#include "terrain/lightmap/LightMapConstants.h"

void SmoothLightMap(BYTE* surface, int width, int height, int pitch, int passes,
                    const std::function<void(int pass)>& beforePass)
{
    if (!surface || width <= 0 || height <= 0 || pitch < width)
        return;
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height - 1) + static_cast<size_t>(width);
    for (int pass = 0; pass < passes; ++pass) {
        if (beforePass)
            beforePass(pass);
        std::vector<BYTE> buffer(surface, surface + bytes);
        for (int r = 1; r <= height - 2; ++r) {
            const BYTE* above = surface + static_cast<size_t>(r - 1) * pitch;
            const BYTE* row = surface + static_cast<size_t>(r) * pitch;
            const BYTE* below = surface + static_cast<size_t>(r + 1) * pitch;
            BYTE* out = buffer.data() + static_cast<size_t>(r) * pitch;
            for (int c = 1; c <= width - 2; ++c) {
                const int sum = row[c] + row[c - 1] + row[c + 1] + above[c] + below[c];
                out[c] = static_cast<BYTE>(sum / kSmoothingDivisor);
            }
        }
        std::memcpy(surface, buffer.data(), bytes);
    }
}
