// The stand-in noise only imitates the demo's (broad, with flat areas at 0 and 1); it is here
// to show whether the relief keeps real slopes and shadows after the multiplication.
#include "generate_media/Preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "generate_media/Noise.h"

namespace media {
namespace {

// Lights a height grid and writes the result as pictures. WritePreviews reduces each ground
// texture to its mean colour, scales the heights, makes a second copy damped by noise, and passes
// both to WritePair. That takes one shade per grid point from Lighting and uses it for a grey
// picture and for one tinted by the blend maps.
Colour MeanColour(const Image& image)
{
    double sum[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < image.bytes.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            sum[c] += image.bytes[i + c];
    // Dividing by 255 as well as by the pixel count brings the mean into 0 to 1. The image must
    // have three channels and at least one pixel.
    const double count = static_cast<double>(image.bytes.size() / 3) * 255.0;
    return {static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count), static_cast<float>(sum[2] / count)};
}

std::vector<float> Lighting(const std::vector<float>& heights, int n, const std::array<float, 3>& light)
{
    const float length = std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
    // The light vector is the way the light travels, so it is negated to point towards the source.
    // It must not be vertical, since the march below divides by its horizontal length.
    const float tx = -light[0] / length, ty = -light[1] / length, tz = -light[2] / length;
    const float horizontal = std::sqrt(tx * tx + tz * tz);
    auto at = [&](int x, int z) { return heights[static_cast<std::size_t>(std::clamp(z, 0, n - 1)) * n + std::clamp(x, 0, n - 1)]; };
    std::vector<float> shade(heights.size());
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            // Central difference over two cells. At the border the clamped lookup repeats the edge
            // height, which halves the slope there.
            const float dx = (at(x + 1, z) - at(x - 1, z)) * 0.5f;
            const float dz = (at(x, z + 1) - at(x, z - 1)) * 0.5f;
            // Dot product of the surface normal (-dx, 1, -dz), scaled to unit length, with the
            // direction to the light; slopes facing away give 0.
            const float lambert = std::max(0.0f, (-dx * tx + ty - dz * tz) / std::sqrt(dx * dx + 1.0f + dz * dz));
            bool shadowed = false;
            // Walks towards the light in half-cell steps until higher ground blocks the ray or the
            // ray leaves the grid, which counts as lit. For light (-1, -1, 0) the ray climbs one
            // unit a cell, so ground three cells away must stand more than 3.01 above this point
            // to shade it.
            for (float t = 1.0f; t < 400.0f && !shadowed; t += 0.5f) {
                const float px = static_cast<float>(x) + tx / horizontal * t;
                const float pz = static_cast<float>(z) + tz / horizontal * t;
                if (px < 0.0f || pz < 0.0f || px > static_cast<float>(n - 1) || pz > static_cast<float>(n - 1))
                    break;
                const float rayHeight = at(x, z) + 0.01f + ty / horizontal * t;
                shadowed = at(static_cast<int>(px), static_cast<int>(pz)) > rayHeight;
            }
            // Ambient light keeps unlit slopes visible: the darkest result is 0.35 * 0.5 = 0.175,
            // the brightest 1.
            shade[static_cast<std::size_t>(z) * n + x] = (0.35f + 0.65f * lambert) * (shadowed ? 0.5f : 1.0f);
        }
    }
    return shade;
}

bool WritePair(const std::string& folder, const std::string& stem, const std::vector<float>& heights, int n,
               const std::array<float, 3>& light, const std::array<Image, 3>& blendMaps,
               const std::array<Colour, 9>& groundColours)
{
    const std::vector<float> shade = Lighting(heights, n, light);
    Image grey(n, n, 3), coloured(n, n, 3);
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const float s = shade[static_cast<std::size_t>(z) * n + x];
            grey.Set(x, z, Colour{s, s, s});
            Colour c;
            // Ground i sits in channel i % 3 of map i / 3, so ground 7 is the second channel of
            // the third map. The maps must cover n by n pixels.
            for (int i = 0; i < 9; ++i)
                c = c + groundColours[i] * (static_cast<float>(blendMaps[i / 3].At(x, z)[i % 3]) / 255.0f);
            coloured.Set(x, z, c * (s * 1.3f));
        }
    }
    return WritePng(folder + "/relief" + stem + ".png", grey) && WritePng(folder + "/grounds" + stem + ".png", coloured);
}

}  // namespace

bool WritePreviews(const std::string& folder, const Relief& relief, float heightScale,
                   const std::array<float, 3>& lightDirection, const std::array<Image, 3>& blendMaps,
                   const std::array<Image, 9>& grounds)
{
    const int n = relief.size;
    std::array<Colour, 9> groundColours;
    for (int i = 0; i < 9; ++i)
        groundColours[i] = MeanColour(grounds[i]);
    std::vector<float> plain(relief.height.size()), noisy(relief.height.size());
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const std::size_t i = static_cast<std::size_t>(z) * n + x;
            const float u = static_cast<float>(x) / static_cast<float>(n), v = static_cast<float>(z) / static_cast<float>(n);
            // Stretches the noise about its middle: 0.6 becomes 0.74, and 0.75 becomes 1.1, which
            // is clamped to 1.
            const float factor = std::clamp(0.5f + 2.4f * (Fractal(u, v, 2, 7, 0.6f, 4242u) - 0.5f), 0.0f, 1.0f);
            plain[i] = relief.height[i] * heightScale;
            noisy[i] = plain[i] * factor;
        }
    }
    return WritePair(folder, "", plain, n, lightDirection, blendMaps, groundColours) &&
           WritePair(folder, "_noise", noisy, n, lightDirection, blendMaps, groundColours);
}

}  // namespace media
