// Small height files written by the tests themselves: every format in a scratch folder of the
// running test's own.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace source_test {

using Bytes = std::vector<unsigned char>;

// The path joins the process id to the running test's name, so test processes running side by side
// get separate folders. Call it only from inside a running test, because current_test_info() is
// null elsewhere. A second call in the same test empties the folder that the first one returned.
inline std::filesystem::path ScratchFolder()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("tavrune-heightsource-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // create_directories alone would keep files left by an earlier process that had the same id.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before a reader gets its path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

inline Bytes FloatsLE(const std::vector<float>& values)
{
    // Bytes are taken by shifting the value, not by reading its memory, so the low byte comes
    // first on any host: 1.0f is 0x3F800000 and gives 00 00 80 3F.
    Bytes bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint32_t bits;
        // The copy keeps the bit pattern; a cast to an integer would convert the number and drop
        // its fraction.
        std::memcpy(&bits, &values[i], 4);
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>(bits >> (8 * b));
    }
    return bytes;
}

// Only the low 16 bits of each value are kept, low byte first: 32768 gives 00 80.
inline Bytes Samples16LE(const std::vector<int>& values)
{
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
        bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    return bytes;
}

// High byte first. A negative value keeps its two's complement bits, so the void mark -32768
// becomes 80 00.
inline Bytes Samples16BE(const std::vector<int>& values)
{
    Bytes bytes;
    for (int v : values) {
        bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    }
    return bytes;
}

// An SRTM tile of 1201 x 1201 whose metres are `metres(x, y)`; -32768 marks a void.
template <typename Metres>
Bytes HgtTile(Metres metres)
{
    // Rows follow one another from y = 0 with x running fastest, which makes 1,442,401 samples and
    // a file of 2,884,802 bytes.
    std::vector<int> values(1201 * 1201);
    for (int y = 0; y < 1201; ++y)
        for (int x = 0; x < 1201; ++x)
            values[y * 1201 + x] = metres(x, y);
    return Samples16BE(values);
}

// terrain.json as the export writes it, for a grid of `width` x `height` up to `maxHeight`.
inline std::string TerrainJson(const std::string& width, const std::string& height, const std::string& maxHeight)
{
    // The three arguments are spliced in without quotes, so "4" becomes the JSON number 4.
    return std::string("{\"format\": \"Tavrune terrain export 1\", \"created\": \"x\", \"commandLine\": \"-seed:1\",\n") +
           "\"grid\": {\"width\": " + width + ", \"height\": " + height + ", \"maxHeight\": " + maxHeight +
           ", \"unitsPerGridStep\": 1, \"origin\": [-1, 0, -1]},\n"
           "\"sun\": {\"directionToSun\": [0.5, 0.5, 0.7071]},\n"
           "\"generator\": {\"seed\": 1, \"noiseSeed\": 2, \"noiseScale\": 1.5, \"persistence\": 0.6, \"octaves\": 7,"
           " \"heightImage\": \"media/hm.bmp\", \"patchesPerSide\": 1},\n"
           "\"mesh\": {\"file\": \"terrain.glb\", \"baseColorTextureSize\": 16}}\n";
}

}  // namespace source_test
