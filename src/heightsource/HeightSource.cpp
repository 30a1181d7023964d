// Choosing the reader, naming the file in every refusal, and putting a source into a map.
#include "heightsource/HeightSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "heightsource/SourceFile.h"
#include "heightsource/SourceReaders.h"

namespace {

// The largest file a format of kMaxSourceSide a side can be, with room for a PNG's chunks.
constexpr std::size_t kMaxSourceBytes = static_cast<std::size_t>(kMaxSourceSide) * kMaxSourceSide * 4 + (1u << 20);

std::string LowerExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder name: "a.b/tile" has no extension, while
    // "a/Tile.HGT" gives ".hgt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// A name fit for one line: a very long path keeps its start and its end.
std::string ShownPath(const std::string& path)
{
    constexpr std::size_t kLongest = 120;
    if (path.size() <= kLongest)
        return path;
    // 50 + 3 + 60 makes 113 characters, so a shortened path stays within kLongest.
    return path.substr(0, 50) + "..." + path.substr(path.size() - 60);
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

const char* FormatName(HeightFormat format)
{
    switch (format) {
    case HeightFormat::Png16:
        return "16-bit grey PNG";
    case HeightFormat::R32:
        return "32-bit floats";
    case HeightFormat::Raw16:
        return "16-bit RAW";
    case HeightFormat::Hgt:
        return "SRTM tile";
    case HeightFormat::Image8:
        break;
    }
    return "image";
}

}  // namespace

int SquareSide(std::size_t count)
{
    // Rounding the root and squaring it back makes the test exact. A count of 1050625 gives 1025
    // and passes; 1050624 also rounds to 1025, whose square differs, so the result is 0, meaning
    // no usable square.
    const auto side = static_cast<std::size_t>(std::llround(std::sqrt(static_cast<double>(count))));
    if (side < 2 || side > static_cast<std::size_t>(kMaxSourceSide) || side * side != count)
        return 0;
    return static_cast<int>(side);
}

void MeasureRange(const HeightGrid& grid, float& low, float& high)
{
    const auto [lo, hi] = std::minmax_element(grid.values.begin(), grid.values.end());
    // On an empty grid both iterators are the end and must not be dereferenced, so the range
    // becomes 0 to 0.
    low = lo == grid.values.end() ? 0.0f : *lo;
    high = hi == grid.values.end() ? 0.0f : *hi;
}

HeightFormat HeightFormatOf(const std::string& path)
{
    const std::string ext = LowerExtension(path);
    if (ext == ".r32")
        return HeightFormat::R32;
    if (ext == ".raw")
        return HeightFormat::Raw16;
    if (ext == ".hgt")
        return HeightFormat::Hgt;
    if (ext == ".png") {
        // The extension does not tell the bit depth, so a .png is read in full and its bytes
        // decide. One that cannot be read counts as Image8.
        Bytes bytes;
        std::string unused;
        if (ReadSourceFile(path, kMaxSourceBytes, bytes, unused) && IsPng16(bytes))
            return HeightFormat::Png16;
    }
    return HeightFormat::Image8;
}

bool IsFullPrecisionSource(const std::string& path)
{
    return HeightFormatOf(path) != HeightFormat::Image8;
}

bool ReadHeightSource(const std::string& path, HeightSource& source, std::string& problem)
{
    source = HeightSource();
    const HeightFormat format = HeightFormatOf(path);
    Bytes bytes;
    std::string reason;
    // A failed read skips the switch and keeps its own reason, so an unreadable .png is reported
    // as such and not as the wrong format.
    bool read = ReadSourceFile(path, kMaxSourceBytes, bytes, reason);
    if (read) {
        switch (format) {
        case HeightFormat::R32:
            read = ReadR32(path, bytes, source, reason);
            break;
        case HeightFormat::Raw16:
            read = ReadRaw16(bytes, source, reason);
            break;
        case HeightFormat::Hgt:
            read = ReadHgt(bytes, source, reason);
            break;
        case HeightFormat::Png16:
            read = ReadPng16(bytes, source, reason);
            break;
        case HeightFormat::Image8:
            read = false;
            reason = "not a height file read at full precision (.png of 16-bit grey, .r32, .raw, .hgt)";
            break;
        }
    }
    if (!read) {
        // Clears whatever a reader stored before it failed, so a refusal always leaves an empty
        // source.
        source = HeightSource();
        problem = ShownPath(path) + ": " + reason;
        return false;
    }
    source.summary = std::string(FormatName(format)) + ", " + std::to_string(source.grid.width) + " x " +
                     std::to_string(source.grid.height) + ", heights " + Number(source.low) + " to " +
                     Number(source.high) + " " + source.unit;
    if (format == HeightFormat::Hgt)
        source.summary += ", " + std::to_string(source.filledVoids) + " voids filled";
    return true;
}

std::string HeightUnitText(const HeightSource& source, float maxHeight)
{
    const double span = static_cast<double>(source.high) - source.low;
    // The negated comparisons also catch NaN, and a maxHeight of 0 never reaches the division
    // below. A span of 500 over a maxHeight of 100 gives "1 unit = 5" and the source's unit.
    if (!(span > 0.0) || !(maxHeight > 0.0f))
        return "flat source: every height is 0";
    return "1 unit = " + Number(span / maxHeight) + " " + source.unit;
}

// Resamples first and scales afterwards. The result holds side x side values row by row, the count
// AdoptElevations expects for a square map of that side; an empty grid or a side below 1 gives an
// empty vector.
std::vector<float> HeightsForMap(const HeightSource& source, int side, float maxHeight)
{
    const HeightGrid grid = ResampleToSquare(source.grid, side);
    std::vector<float> heights(grid.values.size(), 0.0f);
    // A flat source has no range to divide by, so its map is all zeros, as HeightUnitText says.
    if (!(source.high > source.low))
        return heights;
    // With a range of 0 .. maxHeight the factor is exactly 1 and the heights pass unchanged.
    const float factor = maxHeight / (source.high - source.low);
    // With low 100, high 300 and maxHeight 50 the factor is 0.25, so 200 becomes 25. The clamp
    // keeps rounding in the filter or the scaling from pushing a height just outside 0 ..
    // maxHeight.
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = std::clamp((grid.values[i] - source.low) * factor, 0.0f, maxHeight);
    return heights;
}
