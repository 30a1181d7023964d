// Shared set-up for the terrain tests: a CPU-only device, height maps from a formula, a terrain
// cut without media, texture read-back, and capture of log lines and progress reports.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "diagnostics/Logger.h"
#include "diagnostics/ProgressObserver.h"
#include "heightfield/HeightMap.h"
#include "platform/gfx/NullDevice.h"
#include "terrain/Terrain.h"

namespace terrain_test {

struct DeviceReleaser {
    void operator()(IDirect3DDevice9* device) const
    {
        if (device)
            device->Release();
    }
};
using DevicePtr = std::unique_ptr<IDirect3DDevice9, DeviceReleaser>;

inline DevicePtr MakeNullDevice()
{
    return DevicePtr(CreateNullDevice());
}

// A map whose heights come from `height(x, z)`, with highest and lowest measured.
inline std::unique_ptr<HeightMap> MakeHeightMap(int width, int depth, const std::function<float(int, int)>& height,
                                                float maxHeight = 30.0f)
{
    auto map = std::make_unique<HeightMap>(width, depth, maxHeight);
    float lowest = maxHeight;
    float highest = 0.0f;
    for (int z = 0; z < depth; ++z) {
        for (int x = 0; x < width; ++x) {
            const float h = height(x, z);
            map->heights[z * width + x] = h;
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }
    map->lowest = lowest;
    map->highest = highest;
    return map;
}

inline std::unique_ptr<HeightMap> MakeFlatMap(int width, int depth, float height = 0.0f)
{
    return MakeHeightMap(width, depth, [height](int, int) { return height; });
}

// A terrain cut into patches the way Init does it, without loading any media.
inline void CutTerrain(Terrain& terrain, IDirect3DDevice9* device, HeightMap* map, const D3DXVECTOR3& dirToLight,
                       int patchesPerSide)
{
    terrain.Attach(device, map, dirToLight);
    terrain.CreatePatches(patchesPerSide);
}

// Level 0 of an 8-bit texture, row by row without pitch padding.
inline std::vector<BYTE> ReadTexels(IDirect3DTexture9* texture, int width, int height, int bytesPerTexel)
{
    std::vector<BYTE> texels;
    D3DLOCKED_RECT locked{};
    if (!texture || FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return texels;
    const auto* bits = static_cast<const BYTE*>(locked.pBits);
    for (int r = 0; r < height; ++r)
        texels.insert(texels.end(), bits + r * locked.Pitch, bits + r * locked.Pitch + width * bytesPerTexel);
    texture->UnlockRect(0);
    return texels;
}

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture() : previous(logging::RedirectForTesting(&stream)) {}
    ~LogCapture() { logging::RedirectForTesting(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(stream.str());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The lines whose message (after "] : ") is exactly `message`.
    std::vector<std::string> LinesWithMessage(const std::string& message) const
    {
        std::vector<std::string> found;
        for (const std::string& line : Lines()) {
            const size_t at = line.find("] : ");
            if (at != std::string::npos && line.substr(at + 4) == message)
                found.push_back(line);
        }
        return found;
    }

private:
    std::ostringstream stream;
    std::ostream* previous;
};

// Collects every progress report while it lives.
class ProgressCapture {
public:
    ProgressCapture()
    {
        SetProgressObserverForTesting(
            [this](const std::string& message, float fraction) { reports.emplace_back(message, fraction); });
    }
    ~ProgressCapture() { SetProgressObserverForTesting(nullptr); }
    ProgressCapture(const ProgressCapture&) = delete;
    ProgressCapture& operator=(const ProgressCapture&) = delete;

    std::vector<float> FractionsOf(const std::string& message) const
    {
        std::vector<float> fractions;
        for (const auto& [text, fraction] : reports)
            if (text == message)
                fractions.push_back(fraction);
        return fractions;
    }

    std::vector<std::pair<std::string, float>> reports;
};

// Runs the test in a fresh empty folder and goes back afterwards.
class ScratchFolder {
public:
    ScratchFolder()
        : previous(std::filesystem::current_path()),
          folder(std::filesystem::temp_directory_path() /
                 ("tavrune-terrain-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "media" / "terrain");
        std::filesystem::current_path(folder);
    }
    ~ScratchFolder()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return folder; }

private:
    std::filesystem::path previous;
    std::filesystem::path folder;
};

}  // namespace terrain_test
