// The back buffer asked for is kept to what the device draws and to the pixel bound, in its
// own shape; a size that fits is left alone.
#include <gtest/gtest.h>

#include "app/BackBufferLimit.h"

TEST(BackBufferLimit, KeepsToTheDeviceAndThePixelBoundInTheSameShape)
{
    const struct {
        const char* name;
        BackBufferSize asked;
        UINT maxWidth, maxHeight;
        BackBufferSize expected;
    } cases[] = {
        {"the demo's window", {800, 600}, 16384, 16384, {800, 600}},
        {"4K UHD", {3840, 2160}, 16384, 16384, {3840, 2160}},
        {"16384 square", {16384, 16384}, 16384, 16384, {2896, 2896}},
        {"wider than the device", {20000, 100}, 16384, 16384, {16384, 81}},
        {"taller than a small device", {1000, 8192}, 4096, 4096, {500, 4096}},
        {"no limit reported", {16384, 16384}, 0, 0, {2896, 2896}},
        {"a sliver", {1, 100000000}, 0, 0, {1, 8388608}},
    };
    for (const auto& c : cases) {
        const BackBufferSize limited = LimitBackBuffer(c.asked, c.maxWidth, c.maxHeight);
        EXPECT_EQ(limited.width, c.expected.width) << c.name;
        EXPECT_EQ(limited.height, c.expected.height) << c.name;
        EXPECT_LE(static_cast<unsigned long long>(limited.width) * limited.height, kMaxBackBufferPixels) << c.name;
    }
}
