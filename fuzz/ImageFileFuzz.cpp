// libFuzzer harness for the image loader's file code over every format it reads: any bytes must
// give either a refusal that says why or, through the same steps as the texture loader, an image
// of the size its header gave; never a crash, a hang or undefined behaviour.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/ImageCodec.h"

namespace {

// The loader takes up to D3DX_MAX_IMAGE_TEXELS; the harness decodes smaller images only, so each
// run stays quick and within libFuzzer's memory limit.
constexpr std::uint64_t kMaxDecodedTexels = 1u << 20;
// The resizer's set-up grows with each side times its half; longer sides make slow runs, not
// new paths.
constexpr int kMaxResizedSide = 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<BYTE> file(data, data + size);
    ImageHeader header;
    std::string reason;
    if (!ProbeImage(file, header, reason)) {
        if (reason.empty())
            std::abort();
        return 0;
    }
    if (header.width <= 0 || header.height <= 0)
        std::abort();
    const std::uint64_t texels = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
    if (texels > kMaxDecodedTexels)
        return 0;
    for (const int channels : {1, 4}) {
        DecodedImage image;
        reason.clear();
        if (!DecodeImage(file, channels, image, reason)) {
            if (reason.empty())
                std::abort();
            continue;
        }
        if (image.width != header.width || image.height != header.height || image.channels != channels ||
            image.pixels.size() != texels * static_cast<std::uint64_t>(channels))
            std::abort();
        if (image.width > kMaxResizedSide || image.height > kMaxResizedSide)
            continue;
        // The next level of a mip chain, as the loader makes it.
        const int halfWidth = std::max(image.width / 2, 1), halfHeight = std::max(image.height / 2, 1);
        const ResizeFilter filter = static_cast<ResizeFilter>(size % 3);
        const DecodedImage half = ResizeImage(image, halfWidth, halfHeight, filter);
        if (half.pixels.size() != static_cast<std::size_t>(halfWidth) * halfHeight * channels)
            std::abort();
    }
    return 0;
}
