/*
 * Tries a candidate height file by really reading it, then drops the data and keeps only a
 * verdict. Files recognised as full precision go through ReadHeightSource; the rest are loaded as
 * images into a temporary HeightMap, which needs the device.
 */
#include "heightsource/HeightFileCheck.h"

#include "diagnostics/Logger.h"
#include "heightfield/HeightMap.h"
#include "heightsource/HeightSource.h"

namespace {

// Loading an image needs a map to load into; before any scene a small one does.
constexpr int kProbeSideWithoutScene = 16;

}  // namespace

HeightFileVerdict CheckHeightFile(IDirect3DDevice9* device, const std::string& file, int probeWidth, int probeHeight)
{
    if (IsFullPrecisionSource(file)) {
        HeightSource source;
        std::string problem;
        if (!ReadHeightSource(file, source, problem)) {
            const std::string line = "Cannot open " + problem;
            LOG_ERROR(line);
            // Only this refusal fills hudLine; the image refusal below reaches the lab line and
            // the log.
            return {false, line, line};
        }
        return {true, "Height source: " + file, std::nullopt};
    }
    HeightMap probe(probeWidth > 0 ? probeWidth : kProbeSideWithoutScene,
                    probeHeight > 0 ? probeHeight : kProbeSideWithoutScene, 1.0f);
    if (FAILED(probe.LoadFromImage(device, file.c_str()))) {
        LOG_ERROR("Dropped file is not an image the loader reads: " << file);
        return {false, "Not an image the loader reads: " + file, std::nullopt};
    }
    return {true, "Height image: " + file, std::nullopt};
}
