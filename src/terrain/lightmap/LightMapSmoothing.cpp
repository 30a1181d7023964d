// Box-cross smoothing of an 8-bit light map through a copy of the surface, so each pass reads
// only values from before it, and rows can be smoothed in any order on any thread.
#include "terrain/lightmap/LightMapSmoothing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "terrain/lightmap/LightMapConstants.h"
#include "threads/ThreadPool.h"

namespace {

// Rows of one piece of a pass handed to a thread.
constexpr int kBandRows = 64;

}  // namespace

void SmoothLightMap(BYTE* surface, int width, int height, int pitch, int passes,
                    const std::function<void(int pass)>& beforePass, ThreadPool& pool)
{
    if (!surface || width <= 0 || height <= 0 || pitch < width)
        return;
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height - 1) + static_cast<size_t>(width);
    const int interiorRows = std::max(height - 2, 0);
    const int bands = (interiorRows + kBandRows - 1) / kBandRows;
    for (int pass = 0; pass < passes; ++pass) {
        if (beforePass)
            beforePass(pass);
        std::vector<BYTE> buffer(surface, surface + bytes);
        pool.ForEach(bands, [&](int band) {
            const int first = 1 + band * kBandRows, last = std::min(first + kBandRows - 1, height - 2);
            for (int r = first; r <= last; ++r) {
                const BYTE* above = surface + static_cast<size_t>(r - 1) * pitch;
                const BYTE* row = surface + static_cast<size_t>(r) * pitch;
                const BYTE* below = surface + static_cast<size_t>(r + 1) * pitch;
                BYTE* out = buffer.data() + static_cast<size_t>(r) * pitch;
                for (int c = 1; c <= width - 2; ++c) {
                    const int sum = row[c] + row[c - 1] + row[c + 1] + above[c] + below[c];
                    out[c] = static_cast<BYTE>(sum / kSmoothingDivisor);
                }
            }
        });
        std::memcpy(surface, buffer.data(), bytes);
    }
}

void SmoothLightMap(BYTE* surface, int width, int height, int pitch, int passes,
                    const std::function<void(int pass)>& beforePass)
{
    SmoothLightMap(surface, width, height, pitch, passes, beforePass, SharedThreadPool());
}
