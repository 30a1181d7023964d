// The terrain lab's one settings record: everything a scene build reads that a user may change,
// from the command line or in the lab. Its defaults are the demo's fixed values, so a run with
// no option and an unopened lab builds exactly the scene it always did.
#pragma once

#include <array>
#include <optional>
#include <string>

struct SunAngles {
    double azimuth;    // degrees, 0 .. 360
    double elevation;  // degrees, 0 .. 90
};

using WorldPoint = std::array<float, 3>;

struct LabSettings {
    std::optional<unsigned> seed;  // srand's seed for the first build; the clock's when absent
    int octaves = 7;
    float persistence = 0.6f;
    float scale = 1.5f;
    float maxHeight = 30.0f;
    int mapSize = 256;
    int patches = 10;
    std::string heightImage = "media/hm.bmp";
    std::optional<SunAngles> sun;   // the host's light when absent
    std::optional<WorldPoint> eye;  // the host's start view when absent
    std::optional<WorldPoint> lookAt;
    bool groundClearance = true;  // the camera keeps above the ground under it
    std::optional<bool> levelOfDetail;  // by the map size when absent (UsesLevelOfDetail)
    bool groundCache = true;  // blend the grounds once into tiles instead of in every pixel
    // Whether the noise multiplies the height source; when absent, by the source: on for 8-bit
    // images, off for heights read at full precision, which stand as they are.
    std::optional<bool> noiseMultiply;
};

bool NoiseMultiplies(const LabSettings& settings, bool fullPrecisionSource);

// The ranges the options and the lab accept.
constexpr int kMinOctaves = 1, kMaxOctaves = 12;
constexpr double kMinPersistence = 0.0, kMaxPersistence = 1.0;
constexpr double kMinScale = 0.1, kMaxScale = 16.0;
constexpr double kMinMaxHeight = 1.0, kMaxMaxHeight = 200.0;
constexpr int kMinMapSize = 16, kMaxMapSize = 2048;
constexpr int kMinPatches = 1, kMaxPatches = 64;
constexpr double kMinAzimuth = 0.0, kMaxAzimuth = 360.0;
constexpr double kMinElevation = 0.0, kMaxElevation = 90.0;

// The patches per side a build uses: at least enough that no patch passes the mesh's vertex
// limit, at most one per grid cell along a side.
int PatchesForMap(int patches, int mapSize);

// Maps larger than this draw far patches coarser unless told otherwise; at this size and below
// every patch is drawn whole, as the demo always drew them.
constexpr int kLargestMapDrawnWhole = 256;
bool UsesLevelOfDetail(const LabSettings& settings);

// The direction towards the sun: (cos EL sin AZ, sin EL, cos EL cos AZ).
std::array<float, 3> DirectionToSun(const SunAngles& sun);
// The angles of a direction towards the sun (need not be normalised); elevation below the
// horizon reads as 0.
SunAngles SunAnglesOf(const std::array<float, 3>& towardsSun);

// The options that rebuild this state: -seed:N first (when known), then every setting that
// differs from its default, in the option table's order.
std::string LabCommandLine(const LabSettings& settings, std::optional<unsigned> seed);

// The -eye and -lookat of a camera at `eye` looking along `ahead` (any length), to a tenth of a
// unit. The look-at point is put far along the view, so that rounding it turns the view by less
// than a tenth of a degree; a point a unit ahead would turn it by several degrees.
struct CommandLineView {
    WorldPoint eye;
    WorldPoint lookAt;
};
CommandLineView ViewForCommandLine(const WorldPoint& eye, const WorldPoint& ahead);

// A number as the command line writes it: shortest form that reads back to the same float.
std::string OptionNumber(double value);
