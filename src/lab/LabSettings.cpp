// Patch counts within the mesh limit, the sun's angles and direction, and the command line that
// rebuilds a lab state.
#include "lab/LabSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "terrain/Patch.h"

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// The most cells a patch can span along a side and stay within the vertex limit.
int MaxCellsPerPatch()
{
    // A patch of n cells has n + 1 vertices along a side, so the loop asks whether one more cell,
    // cells + 2 vertices, would still fit. A limit of 100 vertices would give 9 cells: 10 * 10
    // fits and 11 * 11 does not. The product is taken in long long so that it cannot overflow int.
    int cells = 1;
    while (static_cast<long long>(cells + 2) * (cells + 2) <= kMaxPatchVertices)
        ++cells;
    return cells;
}

// Written without spaces, because LabCommandLine separates its options with them.
std::string PointText(const WorldPoint& point)
{
    return OptionNumber(point[0]) + "," + OptionNumber(point[1]) + "," + OptionNumber(point[2]);
}

}  // namespace

int PatchesForMap(int patches, int mapSize)
{
    // A map of 256 points has 255 cells along a side. At least one cell is assumed, so that fewest
    // is at least 1.
    const int cells = std::max(1, mapSize - 1);
    // Division rounded up: were the limit 100 cells a patch, 255 cells would need (255 + 99) / 100
    // = 3 patches.
    const int fewest = (cells + MaxCellsPerPatch() - 1) / MaxCellsPerPatch();
    return std::clamp(patches, fewest, std::max(fewest, cells));
}

bool NoiseMultiplies(const LabSettings& settings, bool fullPrecisionSource)
{
    return settings.noiseMultiply.value_or(!fullPrecisionSource);
}

bool UsesLevelOfDetail(const LabSettings& settings)
{
    return settings.levelOfDetail.value_or(settings.mapSize > kLargestMapDrawnWhole);
}

std::array<float, 3> DirectionToSun(const SunAngles& sun)
{
    // Azimuth 0 points along +z and 90 along +x; an elevation of 90 points straight up.
    const double az = sun.azimuth * kDegrees;
    const double el = sun.elevation * kDegrees;
    return {static_cast<float>(std::cos(el) * std::sin(az)), static_cast<float>(std::sin(el)),
            static_cast<float>(std::cos(el) * std::cos(az))};
}

SunAngles SunAnglesOf(const std::array<float, 3>& towardsSun)
{
    const double x = towardsSun[0], y = towardsSun[1], z = towardsSun[2];
    // Only ratios reach atan2, so the vector's length cancels out.
    const double flat = std::hypot(x, z);
    double azimuth = std::atan2(x, z) / kDegrees;
    // atan2 gives -180 .. 180, the settings use 0 .. 360: the direction (-1, 0, 0) comes out as
    // -90 and becomes 270.
    if (azimuth < 0.0)
        azimuth += 360.0;
    const double elevation = std::max(0.0, std::atan2(y, flat) / kDegrees);
    return {azimuth, elevation};
}

std::string OptionNumber(double value)
{
    char text[48];
    // Adds decimals until the text reads back as the same float. 0.6f arrives as a double slightly
    // above 0.6: "1" fails, "0.6" matches. Comparing as doubles would drag out the float's excess
    // digits.
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(text, sizeof(text), "%.*f", decimals, value);
        if (static_cast<float>(std::strtod(text, nullptr)) == static_cast<float>(value))
            break;
    }
    return text;
}

CommandLineView ViewForCommandLine(const WorldPoint& eye, const WorldPoint& ahead)
{
    constexpr float kLookAtDistance = 100.0f;
    // Adding zero turns -0 into 0, which the command line then writes without a sign.
    const auto tenth = [](float v) { return static_cast<float>(std::round(v * 10.0f) / 10.0f) + 0.0f; };
    const float length = std::sqrt(ahead[0] * ahead[0] + ahead[1] * ahead[1] + ahead[2] * ahead[2]);
    // A zero direction gets reach 0, which puts the look-at point on the eye instead of dividing
    // by zero.
    const float reach = length > 0.0f ? kLookAtDistance / length : 0.0f;
    CommandLineView view{};
    for (int k = 0; k < 3; ++k) {
        view.eye[k] = tenth(eye[k]);
        // Measured from the unrounded eye, so that the two roundings do not add up. With eye 12.34
        // and an ahead of length 2 whose component is 1, reach is 50 and 62.34 is written as 62.3.
        view.lookAt[k] = tenth(eye[k] + ahead[k] * reach);
    }
    return view;
}

std::string LabCommandLine(const LabSettings& s, std::optional<unsigned> seed)
{
    const LabSettings defaults;
    std::string line;
    const auto add = [&line](const std::string& option) {
        if (!line.empty())
            line += ' ';
        line += option;
    };
    // The seed comes from the caller, not from s.seed, which may differ from it.
    if (seed)
        add("-seed:" + std::to_string(*seed));
    if (s.octaves != defaults.octaves)
        add("-octaves:" + std::to_string(s.octaves));
    if (s.persistence != defaults.persistence)
        add("-persistence:" + OptionNumber(s.persistence));
    if (s.scale != defaults.scale)
        add("-scale:" + OptionNumber(s.scale));
    if (s.maxHeight != defaults.maxHeight)
        add("-maxheight:" + OptionNumber(s.maxHeight));
    if (s.mapSize != defaults.mapSize)
        add("-mapsize:" + std::to_string(s.mapSize));
    // Written as asked for, not as PatchesForMap adjusts it; the rebuild adjusts it again.
    if (s.patches != defaults.patches)
        add("-patches:" + std::to_string(s.patches));
    if (s.heightImage != defaults.heightImage)
        add("-heightimage:" + s.heightImage);
    if (s.sun)
        add("-sun:" + OptionNumber(s.sun->azimuth) + "," + OptionNumber(s.sun->elevation));
    if (s.eye)
        add("-eye:" + PointText(*s.eye));
    if (s.lookAt)
        add("-lookat:" + PointText(*s.lookAt));
    if (s.groundClearance != defaults.groundClearance)
        add(std::string("-clearance:") + (s.groundClearance ? "1" : "0"));
    // Compared with what the map size alone would choose: at 512 points a forced "on" changes
    // nothing and is left out, while "off" gives -lod:0.
    LabSettings byMapSize;
    byMapSize.mapSize = s.mapSize;
    if (UsesLevelOfDetail(s) != UsesLevelOfDetail(byMapSize))
        add(std::string("-lod:") + (UsesLevelOfDetail(s) ? "1" : "0"));
    if (s.groundCache != defaults.groundCache)
        add(std::string("-groundcache:") + (s.groundCache ? "1" : "0"));
    // Written whenever it is set, as its default depends on the height source, which is not known
    // here.
    if (s.noiseMultiply)
        add(std::string("-noise:") + (*s.noiseMultiply ? "multiply" : "off"));
    return line;
}
