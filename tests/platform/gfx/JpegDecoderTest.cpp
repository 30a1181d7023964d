// JPEG files come from libjpeg-turbo: a picture decodes to what was saved, within what the
// format loses, grey and colour agree, and a damaged file is a refusal or a picture, never a
// message printed past the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gfx/ImageCodec.h"

namespace {

// Encodes a generated gradient to JPEG in memory and reads it back through ProbeImage and then
// DecodeImage. One test compares the decoded pixels with the source within fixed tolerances. The
// other cuts the encoded bytes short at many lengths and checks the outcome and the captured
// stderr. Both start from SavedJpeg, so no file on disk is needed.
constexpr int kSide = 48;

std::vector<BYTE> SmoothPicture()
{
    std::vector<BYTE> rgb(kSide * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            BYTE* texel = &rgb[(y * kSide + x) * 3];
            // With kSide at 48 the ramps stay within a byte: red and green end at 47 * 5 = 235,
            // blue runs from 81 to 175. A larger side could wrap and put hard edges into the
            // picture.
            texel[0] = static_cast<BYTE>(x * 5);
            texel[1] = static_cast<BYTE>(y * 5);
            texel[2] = static_cast<BYTE>(128 + (x - y));
        }
    return rgb;
}

std::vector<BYTE> SavedJpeg()
{
    const std::vector<BYTE> rgb = SmoothPicture();
    std::vector<BYTE> jpeg;
    EXPECT_TRUE(EncodeImage(D3DXIFF_JPG, kSide, kSide, 3, rgb.data(), kSide * 3, jpeg));
    return jpeg;
}

}  // namespace

TEST(JpegDecoder, APictureComesBackAsSavedWithinWhatTheFormatLoses)
{
    const std::vector<BYTE> jpeg = SavedJpeg(), rgb = SmoothPicture();
    ImageHeader header;
    std::string reason;
    ASSERT_TRUE(ProbeImage(jpeg, header, reason)) << reason;
    EXPECT_EQ(header.width, kSide);
    EXPECT_EQ(header.height, kSide);
    EXPECT_EQ(header.channels, 3);
    EXPECT_EQ(header.fileFormat, D3DXIFF_JPG);
    DecodedImage colour, grey;
    ASSERT_TRUE(DecodeImage(jpeg, 4, colour, reason)) << reason;
    ASSERT_TRUE(DecodeImage(jpeg, 1, grey, reason)) << reason;
    ASSERT_EQ(colour.pixels.size(), static_cast<size_t>(kSide * kSide * 4));
    ASSERT_EQ(grey.pixels.size(), static_cast<size_t>(kSide * kSide));
    int worstColour = 0, worstGrey = 0;
    for (int i = 0; i < kSide * kSide; ++i) {
        for (int c = 0; c < 3; ++c)
            worstColour = std::max(worstColour, std::abs(colour.pixels[i * 4 + c] - rgb[i * 3 + c]));
        EXPECT_EQ(colour.pixels[i * 4 + 3], 255);
        // The weights add up to 256, so the shift by 8 keeps full scale: 255 * 256 >> 8 = 255.
        // Grey is measured against the decoded colour, not the source, hence the tighter limit of
        // 2.
        const int luma = (colour.pixels[i * 4] * 77 + colour.pixels[i * 4 + 1] * 150 + colour.pixels[i * 4 + 2] * 29) >> 8;
        worstGrey = std::max(worstGrey, std::abs(grey.pixels[i] - luma));
    }
    EXPECT_LE(worstColour, 8);
    EXPECT_LE(worstGrey, 2);
}

TEST(JpegDecoder, DamagedFilesPrintNothingAndNeverFailSilently)
{
    const std::vector<BYTE> jpeg = SavedJpeg();
    for (size_t length = 2; length < jpeg.size(); length += 11) {
        const std::vector<BYTE> cut(jpeg.begin(), jpeg.begin() + static_cast<long>(length));
        testing::internal::CaptureStderr();
        ImageHeader header;
        DecodedImage image;
        std::string reason;
        // Decoding runs only after a successful probe, so reason comes from whichever step
        // refused.
        const bool probed = ProbeImage(cut, header, reason);
        const bool decoded = probed && DecodeImage(cut, 4, image, reason);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "cut at " << length;
        // rfind with position 0 can only match at the start, which makes this a prefix test.
        if (!decoded)
            EXPECT_EQ(reason.rfind("JPEG file: ", 0), 0u) << "cut at " << length << ": " << reason;
        else
            EXPECT_EQ(image.pixels.size(), static_cast<size_t>(kSide * kSide * 4)) << "cut at " << length;
    }
}
