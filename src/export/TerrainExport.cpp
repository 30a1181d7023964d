// The export's steps in order: snapshot the terrain, open a temporary folder, write each
// file, rename. The first failure stops the export and removes the temporary folder.
#define TAVRUNE_LOG_SOURCE "Export"
#include "export/TerrainExport.h"

#include <cmath>

#include "diagnostics/Logger.h"
#include "export/ExportFolder.h"
#include "export/ExportNames.h"
#include "export/FileBytes.h"
#include "export/GlbFile.h"
#include "export/GroundBake.h"
#include "export/HeightFiles.h"
#include "export/PngFile.h"
#include "export/TerrainSnapshot.h"

namespace {

std::string IsoTime(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

TerrainDescription Describe(const TerrainSnapshot& snapshot, const ExportRequest& request)
{
    TerrainDescription d = request.description;
    d.width = snapshot.width;
    d.height = snapshot.height;
    d.maxHeight = snapshot.maxHeight;
    d.unitsPerGridStep = 1.0f;
    d.gridOrigin = {-0.5f * static_cast<float>(snapshot.width), 0.0f, -0.5f * static_cast<float>(snapshot.height)};
    const auto& l = snapshot.directionToLight;
    const float length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    d.directionToSun = length > 0.0f ? std::array<float, 3>{l[0] / length, l[1] / length, l[2] / length} : l;
    d.textureSize = request.textureSize;
    d.created = IsoTime(request.time);
    return d;
}

Image8 Opaque(Image8 image)
{
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    return image;
}

bool WriteMap(const ExportFolder& folder, const std::string& name, const Image8& image, std::string& error)
{
    if (image.Empty()) {
        error = "the terrain has no map for " + name;
        return false;
    }
    return WritePng(folder.PathOf(name), image, error);
}

// Shares of the whole export's time each step ends at, as measured at the default texture size:
// the bake is most of it, the PNG encoding of its image most of the rest.
constexpr float kMapsWritten = 0.1f;
constexpr float kBaked = 0.75f;

bool WriteFiles(const ExportFolder& folder, const TerrainSnapshot& snapshot, const ExportRequest& request,
                const BakeControl& control, std::string& error)
{
    const auto report = [&control](float done) {
        if (control.progress)
            control.progress(done);
    };
    if (!WriteGrey16Png(folder.PathOf("height.png"), snapshot.width, snapshot.height,
                        HeightsTo16Bit(snapshot.heights, snapshot.maxHeight), error) ||
        !WriteR32(folder.PathOf("height.r32"), snapshot.heights, error))
        return false;
    const std::string json = TerrainJsonText(Describe(snapshot, request));
    if (!WriteFileBytes(folder.PathOf("terrain.json"), json.data(), json.size(), error) ||
        !WriteMap(folder, "lightmap.png", snapshot.lightMap, error) ||
        !WriteMap(folder, "calculated-blend-map.png", Opaque(snapshot.calculatedBlendMap), error))
        return false;
    for (std::size_t k = 0; k < snapshot.blendMaps.size(); ++k)
        if (!WriteMap(folder, "blend-weights-" + std::to_string(k + 1) + ".png", snapshot.blendMaps[k], error))
            return false;
    report(kMapsWritten);

    BakeControl bake = control;
    bake.progress = [&report](float done) { report(kMapsWritten + (kBaked - kMapsWritten) * done); };
    const Image8 baked = BakeBaseColour(snapshot, request.textureSize, bake);
    if (control.cancelled && control.cancelled()) {
        error = "cancelled";
        return false;
    }
    std::vector<unsigned char> baseColour;
    if (!EncodePng(baked, baseColour, error))
        return false;
    report(0.95f);
    if (!WriteTerrainGlb(folder.PathOf("terrain.glb"), snapshot.patches, baseColour, error))
        return false;
    report(1.0f);
    return true;
}

}  // namespace

bool TakeExportSnapshot(const Terrain& terrain, const HeightMap& heightMap, const ExportRequest& request,
                        TerrainSnapshot& snapshot, std::string& message)
{
    std::string error;
    if (request.textureSize < 1) {
        message = "Export failed: the texture size must be at least 1";
        return false;
    }
    if (!TakeSnapshot(terrain, heightMap, snapshot, error)) {
        message = "Export failed: " + error;
        return false;
    }
    return true;
}

ExportResult WriteExport(const TerrainSnapshot& snapshot, const ExportRequest& request, const BakeControl& control)
{
    ExportResult result;
    std::string error;
    const std::string stem = "seed" + std::to_string(request.description.seed) + "-" + std::to_string(snapshot.width) +
                             "-" + TimeStamp(request.time);
    ExportFolder folder;
    if (!folder.Create(request.parentFolder, stem, error) || !WriteFiles(folder, snapshot, request, control, error) ||
        !folder.Commit(error)) {
        result.message = "Export failed: " + error;
        return result;
    }
    result.succeeded = true;
    result.folder = folder.FinalPath().string();
    result.message = "Exported to " + result.folder;
    return result;
}

void LogExportResult(const ExportResult& result)
{
    if (result.succeeded)
        LOG_INFO(result.message);
    else
        LOG_ERROR(result.message);
}

ExportResult ExportTerrain(const Terrain& terrain, const HeightMap& heightMap, const ExportRequest& request)
{
    ExportResult result;
    TerrainSnapshot snapshot;
    if (TakeExportSnapshot(terrain, heightMap, request, snapshot, result.message))
        result = WriteExport(snapshot, request, {});
    LogExportResult(result);
    return result;
}
