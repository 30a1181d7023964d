// .r32: little-endian 32-bit floats, row by row. Beside our own export's terrain.json the size
// and the range (0 .. maxHeight, world units) come from it; alone, the file must be square and
// its own lowest and highest values are its range. NaN and infinite values are refused, not
// clamped: there is no height they could stand for.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "export/TerrainDescription.h"
#include "heightsource/SourceFile.h"
#include "heightsource/SourceReaders.h"

namespace {

// The size limit handed to ReadSourceFile for terrain.json: 1 MiB.
constexpr std::size_t kMaxJsonBytes = 1u << 20;

// Building the bits with shifts gives the same value on any host byte order, and memcpy moves them
// into the float without breaking the aliasing rules. Bytes 00 00 80 3F make 0x3F800000, which is
// 1.0.
float LittleEndianFloat(const unsigned char* p)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace

bool ReadR32(const std::string& path, const Bytes& bytes, HeightSource& source, std::string& reason)
{
    if (bytes.size() % 4 != 0) {
        reason = "its length (" + std::to_string(bytes.size()) + " bytes) is not a whole number of 32-bit floats";
        return false;
    }
    const std::size_t count = bytes.size() / 4;
    const std::string jsonPath = FolderOf(path) + "terrain.json";
    TerrainDescription description;
    // Mere presence decides the route: a terrain.json that cannot be read or parsed refuses the
    // height file, with no fall back to the square rule.
    const bool described = SourceFileExists(jsonPath);
    int width = 0, height = 0;
    if (described) {
        Bytes json;
        std::string why;
        if (!ReadSourceFile(jsonPath, kMaxJsonBytes, json, why) ||
            !ReadTerrainJson(std::string(json.begin(), json.end()), description, why)) {
            reason = "the terrain.json beside it: " + why;
            return false;
        }
        width = description.width;
        height = description.height;
        // Multiplied in 64 bits because the product of two ints could overflow. A 513 x 257 map
        // needs 131,841 values, so 527,364 bytes; a file of any other length is refused, which
        // keeps the row and column arithmetic true to the description.
        if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) != count) {
            reason = "the terrain.json beside it names " + std::to_string(width) + " x " + std::to_string(height) +
                     " heights (" + std::to_string(static_cast<std::uint64_t>(width) * height * 4) +
                     " bytes), the file holds " + std::to_string(bytes.size()) + " bytes";
            return false;
        }
    } else {
        // Without a description only the length is known: 4,202,500 bytes are 1,050,625 floats, a
        // side of 1025. SquareSide gives 0 for a count it cannot accept.
        width = height = SquareSide(count);
        if (width == 0) {
            reason = "its length (" + std::to_string(bytes.size()) +
                     " bytes) is not a square of 32-bit floats from 2 x 2 to " + std::to_string(kMaxSourceSide) +
                     " x " + std::to_string(kMaxSourceSide) + ", and no terrain.json is beside it";
            return false;
        }
    }
    // Filled locally and moved into the source only once every value has passed, so a bad value
    // halfway leaves source.grid untouched.
    HeightGrid grid;
    grid.width = width;
    grid.height = height;
    grid.values.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const float v = LittleEndianFloat(&bytes[i * 4]);
        // The index is turned back into a place for the message: with a width of 513, value 1030
        // is row 2, column 4, both counted from 0.
        if (!std::isfinite(v)) {
            reason = std::string("the value at row ") + std::to_string(i / width) + ", column " +
                     std::to_string(i % width) + " is " + (std::isnan(v) ? "NaN" : "infinite") +
                     " (refused: a height must be a finite number)";
            return false;
        }
        grid.values[i] = v;
    }
    source.grid = std::move(grid);
    // A described map keeps its declared range even when no value reaches it: with a maxHeight of
    // 30, a highest peak of 20 stays at 20.
    if (described) {
        source.low = 0.0f;
        source.high = description.maxHeight;
        source.unit = "world units";
    } else {
        // MeasureRange needs finite values, which the loop has ensured, and reads source.grid
        // because the local grid has been moved from.
        MeasureRange(source.grid, source.low, source.high);
        source.unit = "source units";
    }
    return true;
}
