// Rows for whole numbers come from the kit; decimals, angle pairs and points are read here: each
// part must be a finite number filling its place, in range, or the whole option is refused.
#include "lab/LabOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// Numbers separated by commas, exactly `count` of them; false for anything else.
bool ReadNumbers(const std::string& text, std::size_t count, std::vector<double>& numbers)
{
    // For "10,45" the first comma is at 2, giving "10" and a new start of 3; no further comma is
    // found, so "45" is the last part and the loop ends with two numbers.
    numbers.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // strtod would skip leading blanks, so they are refused here. The empty test catches
        // "1,,2", a trailing comma and an empty text.
        if (part.empty() || std::isspace(static_cast<unsigned char>(part[0])))
            return false;
        // strtod sets errno on a range error but does not clear it on success, so an old value
        // would refuse a good number.
        errno = 0;
        char* end = nullptr;
        const double value = std::strtod(part.c_str(), &end);
        // Three separate refusals: errno for a number out of double's range such as 1e999, the end
        // pointer for trailing text as in "12m", and isfinite for "inf" and "nan", which strtod
        // accepts without an error.
        if (errno != 0 || end != part.c_str() + part.size() || !std::isfinite(value))
            return false;
        numbers.push_back(value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // The count is checked only after the whole text is read, so on false the vector may hold some
    // numbers; the callers here drop it.
    return numbers.size() == count;
}

// Makes a row whose function returns an empty string when it took the value and otherwise the text
// of what it expects. The limits and store are captured by value because the function runs after
// this one has returned.
CommandLineOption DecimalOption(std::string name, std::string meaning, double min, double max,
                                std::function<void(float)> store)
{
    return {std::move(name), "F", std::move(meaning), [min, max, store = std::move(store)](const std::string& text) {
                std::vector<double> numbers;
                // Both limits are themselves allowed, and the test is made on the double, before
                // the value is narrowed to float. ReadNumbers has already refused NaN, which would
                // pass both comparisons.
                if (!ReadNumbers(text, 1, numbers) || numbers[0] < min || numbers[0] > max)
                    return "expects a number from " + OptionNumber(min) + " to " + OptionNumber(max);
                store(static_cast<float>(numbers[0]));
                return std::string();
            }};
}

// Takes three finite numbers in the order X, Y, Z with no range of its own: "0,12.5,-40" stores x
// 0, y 12.5 and z -40, while "0,12.5" is refused and stores nothing.
CommandLineOption PointOption(std::string name, std::string meaning, std::function<void(const WorldPoint&)> store)
{
    return {std::move(name), "X,Y,Z", std::move(meaning), [store = std::move(store)](const std::string& text) {
                std::vector<double> numbers;
                if (!ReadNumbers(text, 3, numbers))
                    return std::string("expects three numbers X,Y,Z");
                store({static_cast<float>(numbers[0]), static_cast<float>(numbers[1]), static_cast<float>(numbers[2])});
                return std::string();
            }};
}

CommandLineOption SunOption(std::function<void(const SunAngles&)> store)
{
    return {"-sun", "AZ,EL", "the sun's azimuth and elevation in degrees (default: the demo's light)",
            [store = std::move(store)](const std::string& text) {
                std::vector<double> numbers;
                // Both angles are judged before either is stored, so a bad elevation cannot leave
                // a new azimuth behind. The order of the tests matters: the indexes are valid only
                // once ReadNumbers has found exactly two numbers.
                if (!ReadNumbers(text, 2, numbers) || numbers[0] < kMinAzimuth || numbers[0] > kMaxAzimuth ||
                    numbers[1] < kMinElevation || numbers[1] > kMaxElevation)
                    return "expects AZ,EL in degrees: an azimuth from " + OptionNumber(kMinAzimuth) + " to " +
                           OptionNumber(kMaxAzimuth) + ", an elevation from " + OptionNumber(kMinElevation) + " to " +
                           OptionNumber(kMaxElevation);
                store({numbers[0], numbers[1]});
                return std::string();
            }};
}

CommandLineOption NoiseOption(std::function<void(bool)> store)
{
    return {"-noise", "multiply|off",
            "whether the noise multiplies the heights (default: multiply for 8-bit images, off for 16-bit and raw heights)",
            [store = std::move(store)](const std::string& text) {
                // The match is exact, capitals included. Once past it the text is one of two
                // words, so the single comparison below is enough to tell them apart.
                if (text != "multiply" && text != "off")
                    return std::string("expects multiply or off");
                store(text == "multiply");
                return std::string();
            }};
}

}  // namespace

// Each row's function holds a reference to `into`, so the settings must outlive the returned table
// and stay at the same address. Building the table stores nothing; a field changes only when its
// row's function accepts a value, so options not given leave their fields as they were.
std::vector<CommandLineOption> LabOptionTable(LabSettings& into)
{
    // The seed's upper limit is the largest 32-bit unsigned value, so the cast from long long
    // keeps every seed in range as typed. The switches written as 0 or 1 are read as whole numbers
    // and become bools by comparing with 0. A new row needs its limits to fit the type it casts
    // to.
    return {
        NumberOption("-seed", "seed the random numbers with N instead of the clock, so a run is reproducible", 0,
                     4294967295LL, [&into](long long n) { into.seed = static_cast<unsigned>(n); }),
        NumberOption("-octaves", "octaves of noise (default 7)", kMinOctaves, kMaxOctaves,
                     [&into](long long n) { into.octaves = static_cast<int>(n); }),
        DecimalOption("-persistence", "how much each octave keeps of the one before (default 0.6)", kMinPersistence,
                      kMaxPersistence, [&into](float f) { into.persistence = f; }),
        DecimalOption("-scale", "the noise's scale (default 1.5)", kMinScale, kMaxScale,
                      [&into](float f) { into.scale = f; }),
        DecimalOption("-maxheight", "the highest the ground can rise (default 30)", kMinMaxHeight, kMaxMaxHeight,
                      [&into](float f) { into.maxHeight = f; }),
        NumberOption("-mapsize", "grid points along each side of the square map (default 256)", kMinMapSize,
                     kMaxMapSize, [&into](long long n) { into.mapSize = static_cast<int>(n); }),
        NumberOption("-patches", "patches along each side (default 10; raised where a patch would be too big)",
                     kMinPatches, kMaxPatches, [&into](long long n) { into.patches = static_cast<int>(n); }),
        TextOption("-heightimage", "FILE", "an image file", "the grey image the noise multiplies (default media/hm.bmp)",
                   [&into](const std::string& file) { into.heightImage = file; }),
        SunOption([&into](const SunAngles& sun) { into.sun = sun; }),
        PointOption("-eye", "where the camera starts", [&into](const WorldPoint& p) { into.eye = p; }),
        PointOption("-lookat", "the point the camera starts looking at", [&into](const WorldPoint& p) { into.lookAt = p; }),
        NumberOption("-clearance", "the camera keeps 1.5 units above the ground under it: off (0) or on (1, default)", 0,
                     1, [&into](long long n) { into.groundClearance = n != 0; }),
        NumberOption("-lod", "1 draws far patches coarser, 0 every patch whole (default: 1 for maps larger than 256)",
                     0, 1, [&into](long long n) { into.levelOfDetail = n != 0; }),
        NumberOption("-groundcache", "1 blends the grounds once into tiles near the camera (default), 0 in every pixel",
                     0, 1, [&into](long long n) { into.groundCache = n != 0; }),
        NoiseOption([&into](bool multiply) { into.noiseMultiply = multiply; }),
    };
}
