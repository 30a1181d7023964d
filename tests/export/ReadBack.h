// Reading export files back with the libraries that wrote them: libspng for PNG files.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <spng.h>

namespace export_test {

// Loads a file whole and decodes it with libspng, so that tests can compare stored samples with
// the data they came from. DecodePng takes its bytes from ReadBytes, and Samples16 reinterprets a
// decoded 16-bit image. A file that cannot be opened gives no bytes, which ends as ok == false.
inline std::vector<unsigned char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct DecodedPng {
    spng_ihdr header{};
    std::vector<unsigned char> data;  // as stored: 16-bit samples in the machine's byte order
    bool ok = false;
};

inline DecodedPng DecodePng(const std::string& path)
{
    DecodedPng png;
    const std::vector<unsigned char> bytes = ReadBytes(path);
    spng_ctx* context = spng_ctx_new(0);
    std::size_t size = 0;
    // The context reads from bytes without copying it, so the vector has to outlive the decoding.
    if (spng_set_png_buffer(context, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(context, &png.header) == 0 &&
        spng_decoded_image_size(context, SPNG_FMT_PNG, &size) == 0) {
        png.data.resize(size);
        png.ok = spng_decode_image(context, png.data.data(), size, SPNG_FMT_PNG, 0) == 0;
    }
    spng_ctx_free(context);
    return png;
}

inline std::vector<std::uint16_t> Samples16(const DecodedPng& png)
{
    std::vector<std::uint16_t> samples(png.data.size() / 2);
    std::memcpy(samples.data(), png.data.data(), samples.size() * 2);
    return samples;
}

}  // namespace export_test
