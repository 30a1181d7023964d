// Shrinking by one factor keeps the picture's shape; the pixel bound is met by a square root,
// rounded down, then checked in integers.
#include "app/BackBufferLimit.h"

#include <algorithm>
#include <cmath>

namespace {

BackBufferSize Scaled(BackBufferSize size, double factor)
{
    return {std::max<UINT>(1, static_cast<UINT>(std::floor(size.width * factor))),
            std::max<UINT>(1, static_cast<UINT>(std::floor(size.height * factor)))};
}

unsigned long long Pixels(BackBufferSize size)
{
    return static_cast<unsigned long long>(size.width) * size.height;
}

}  // namespace

BackBufferSize LimitBackBuffer(BackBufferSize size, UINT maxWidth, UINT maxHeight)
{
    if (size.width == 0 || size.height == 0)
        return size;
    double factor = 1.0;
    if (maxWidth > 0 && size.width > maxWidth)
        factor = std::min(factor, static_cast<double>(maxWidth) / size.width);
    if (maxHeight > 0 && size.height > maxHeight)
        factor = std::min(factor, static_cast<double>(maxHeight) / size.height);
    if (static_cast<double>(Pixels(size)) * factor * factor > static_cast<double>(kMaxBackBufferPixels))
        factor = std::min(factor, std::sqrt(static_cast<double>(kMaxBackBufferPixels) / static_cast<double>(Pixels(size))));
    if (factor >= 1.0)
        return size;
    BackBufferSize limited = Scaled(size, factor);
    limited.width = maxWidth > 0 ? std::min(limited.width, maxWidth) : limited.width;
    limited.height = maxHeight > 0 ? std::min(limited.height, maxHeight) : limited.height;
    // A side of one pixel cannot shrink with the other; the long side takes what is left.
    if (Pixels(limited) > kMaxBackBufferPixels) {
        if (limited.width >= limited.height)
            limited.width = static_cast<UINT>(kMaxBackBufferPixels / limited.height);
        else
            limited.height = static_cast<UINT>(kMaxBackBufferPixels / limited.width);
    }
    return limited;
}
