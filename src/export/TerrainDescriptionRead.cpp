// terrain.json read back for loading an export folder: every number is checked for its kind and
// range before it is used, since the file may have been edited by hand or by another tool.
#include "export/TerrainDescription.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::json;

// Where the value at `path` (a dotted name) is missing or of the wrong kind, `reason` says so.
class Reader {
public:
    // Keeps references only: both the parsed document and the reason string must outlive the
    // reader.
    Reader(const Json& root, std::string& reason) : root(root), reason(reason) {}

    // Gives null both for a missing group or key and for a group that is not an object, without
    // touching the reason, so it also serves to test for optional keys. The pointer leads into
    // `root`.
    const Json* Find(const char* group, const char* name) const
    {
        const auto g = root.find(group);
        if (g == root.end() || !g->is_object())
            return nullptr;
        const auto v = g->find(name);
        return v == g->end() ? nullptr : &*v;
    }

    bool Int(const char* group, const char* name, long long min, long long max, long long& out) const
    {
        const Json* v = Find(group, name);
        if (!v || !v->is_number_integer())
            return Fail(group, name, "is missing or not a whole number");
        // An unsigned value too big for long long would wrap when converted: 18446744073709551615
        // would turn into -1 and pass as a noiseSeed. Anything above `max` becomes max + 1
        // instead, which the range test below refuses; `max` must therefore be below the largest
        // long long.
        out = v->is_number_unsigned() && v->get<unsigned long long>() > static_cast<unsigned long long>(max)
                  ? max + 1
                  : v->get<long long>();
        if (out < min || out > max)
            return Fail(group, name, "is " + v->dump() + ", outside " + std::to_string(min) + " .. " + std::to_string(max));
        return true;
    }

    bool Float(const char* group, const char* name, float& out) const
    {
        const Json* v = Find(group, name);
        if (!v || !v->is_number())
            return Fail(group, name, "is missing or not a number");
        const double value = v->get<double>();
        // Checked while still a double, because converting a value beyond float's range, such as
        // 1e300, is undefined.
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
            return Fail(group, name, "is not a finite number");
        out = static_cast<float>(value);
        return true;
    }

    bool Triple(const char* group, const char* name, std::array<float, 3>& out) const
    {
        const Json* v = Find(group, name);
        if (!v || !v->is_array() || v->size() != 3)
            return Fail(group, name, "is missing or not three numbers");
        for (std::size_t k = 0; k < 3; ++k) {
            if (!(*v)[k].is_number() || !std::isfinite((*v)[k].get<double>()))
                return Fail(group, name, "is not three finite numbers");
            out[k] = static_cast<float>((*v)[k].get<double>());
        }
        return true;
    }

    bool Text(const char* group, const char* name, std::string& out) const
    {
        // A null group means a key at the top level. The contains test has to come first, since
        // operator[] on a const object requires the key to exist.
        const Json* v = group ? Find(group, name) : (root.contains(name) ? &root[name] : nullptr);
        if (!v || !v->is_string())
            return Fail(group, name, "is missing or not text");
        out = v->get<std::string>();
        return true;
    }

    // Returns false so that a check can report and leave in one statement. The reason reads like
    // "grid.width is missing or not a whole number", or starts with the bare key when the group is
    // null.
    bool Fail(const char* group, const char* name, const std::string& what) const
    {
        reason = (group ? std::string(group) + "." : std::string()) + name + " " + what;
        return false;
    }

private:
    const Json& root;
    std::string& reason;
};

}  // namespace

bool ReadTerrainJson(const std::string& text, TerrainDescription& d, std::string& reason)
{
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test catches.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        reason = "not a JSON object";
        return false;
    }
    const Reader read(root, reason);
    // Filled apart from `d`, which is assigned only at the end, so a refused file leaves the
    // caller's description unchanged.
    TerrainDescription out;
    long long width = 0, height = 0, seed = 0, noiseSeed = 0, octaves = 0, patches = 0, textureSize = 0;
    // The chain stops at the first value refused, so `reason` describes that one. The whole
    // numbers land in long long first; the ranges given here are what make the narrowing casts
    // further down lossless, 4294967295 for the unsigned seed being one.
    if (!read.Int("grid", "width", 2, kMaxDescribedSide, width) ||
        !read.Int("grid", "height", 2, kMaxDescribedSide, height) || !read.Float("grid", "maxHeight", out.maxHeight) ||
        !read.Float("grid", "unitsPerGridStep", out.unitsPerGridStep) || !read.Triple("grid", "origin", out.gridOrigin) ||
        !read.Triple("sun", "directionToSun", out.directionToSun) ||
        !read.Int("generator", "seed", 0, 4294967295LL, seed) ||
        !read.Int("generator", "noiseSeed", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), noiseSeed) ||
        !read.Float("generator", "noiseScale", out.noiseScale) ||
        !read.Float("generator", "persistence", out.persistence) ||
        !read.Int("generator", "octaves", 0, 1000, octaves) ||
        !read.Int("generator", "patchesPerSide", 0, 1 << 16, patches) ||
        !read.Text("generator", "heightImage", out.heightImage) || !read.Text(nullptr, "commandLine", out.commandLine) ||
        !read.Int("mesh", "baseColorTextureSize", 0, 1 << 16, textureSize))
        return false;
    // Tested on the float, so a positive number too small for one, such as 1e-60, has already
    // become 0 and is refused as well.
    if (!(out.maxHeight > 0.0f))
        return read.Fail("grid", "maxHeight", "is not above 0");
    // Older folders lack the exact cast direction; the unit vector is the nearest light.
    out.castTowardsSun = out.directionToSun;
    // Find separates absent from malformed: without the key the fallback above stands, but a key
    // that is present must hold three finite numbers or the load fails.
    if (read.Find("sun", "castTowardsSun") && !read.Triple("sun", "castTowardsSun", out.castTowardsSun))
        return false;
    if (read.Find("grid", "heightUnit") && !read.Text("grid", "heightUnit", out.heightUnit))
        return false;
    // The result is ignored because the creation time is optional. When it is missing, Text still
    // writes a reason, which the clear before the final return removes.
    read.Text(nullptr, "created", out.created);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.seed = static_cast<unsigned>(seed);
    out.noiseSeed = static_cast<int>(noiseSeed);
    out.octaves = static_cast<int>(octaves);
    out.patchesPerSide = static_cast<int>(patches);
    out.textureSize = static_cast<int>(textureSize);
    d = out;
    reason.clear();
    return true;
}
