// libFuzzer harness for the height readers read at full precision and terrain.json. The first
// byte picks the reader, the rest is the file: any bytes must give a refusal that says why, or
// a grid of the size the file gave whose heights, put into a map, lie in 0 .. maximum height.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/TerrainDescription.h"
#include "heightsource/SourceReaders.h"

namespace {

constexpr int kMapSide = 33;
constexpr float kMaxHeight = 30.0f;
constexpr std::size_t kHgtBytes = 1201u * 1201u * 2u;

// An elevation tile has one length; the input is repeated to it, so its void patterns vary.
Bytes AsTile(const Bytes& bytes)
{
    Bytes tile(kHgtBytes, 0x80);
    if (!bytes.empty())
        for (std::size_t i = 0; i < tile.size(); ++i)
            tile[i] = bytes[i % bytes.size()];
    return tile;
}

void CheckSource(const HeightSource& source)
{
    const HeightGrid& grid = source.grid;
    if (grid.width < 2 || grid.height < 2 || grid.width > kMaxSourceSide || grid.height > kMaxSourceSide ||
        grid.values.size() != static_cast<std::size_t>(grid.width) * grid.height)
        std::abort();
    for (const float h : HeightsForMap(source, kMapSide, kMaxHeight))
        if (!(h >= 0.0f && h <= kMaxHeight))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Bytes file(data + 1, data + size);
    HeightSource source;
    std::string reason;
    bool read = false;
    switch (data[0] % 5) {
    case 0:
        // No terrain.json lies beside a file of this name.
        read = ReadR32("/nonexistent/fuzz.r32", file, source, reason);
        break;
    case 1:
        read = ReadRaw16(file, source, reason);
        break;
    case 2:
        read = ReadHgt(AsTile(file), source, reason);
        break;
    case 3:
        read = ReadPng16(file, source, reason);
        break;
    default: {
        TerrainDescription description;
        if (ReadTerrainJson(std::string(file.begin(), file.end()), description, reason)) {
            if (description.width < 2 || description.width > kMaxDescribedSide || description.height < 2 ||
                description.height > kMaxDescribedSide || !(description.maxHeight > 0.0f) ||
                !std::isfinite(description.maxHeight))
                std::abort();
        } else if (reason.empty()) {
            std::abort();
        }
        return 0;
    }
    }
    if (!read) {
        if (reason.empty())
            std::abort();
        return 0;
    }
    CheckSource(source);
    return 0;
}
