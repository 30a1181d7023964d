// One export of a built terrain into a new folder under a parent folder: the height map as
// 16-bit PNG and raw floats with terrain.json, the light map, the blend maps and terrain.glb.
// Called by the demo's key and option; the terrain is only read.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "erosion/ErosionMaps.h"
#include "export/TerrainDescription.h"
#include "export/TerrainSnapshot.h"

class HeightMap;
class Terrain;

constexpr int kDefaultExportTextureSize = 2048;

struct ExportRequest {
    std::string parentFolder;
    int textureSize = kDefaultExportTextureSize;
    std::time_t time = 0;
    // How the terrain was made and its command line; the grid, height, sun and texture fields are
    // replaced by the terrain's own.
    TerrainDescription description;
    // Puts one file's bytes on the disk and says whether all of them got there; tests put a disk
    // that fills up in its place.
    std::function<bool(const std::string& path, const void* data, std::size_t size, std::string& error)> writeFile;
    // Asked between the export's steps, on the thread that exports: true stops it ("Export
    // cancelled"), leaving nothing behind. Unset, the export runs to its end.
    std::function<bool()> cancelled;
    // The scene's erosion maps, written as flow.png and deposition.png; null when not eroded.
    std::shared_ptr<const ErosionMaps> erosionMaps;
};

struct ExportResult {
    bool succeeded = false;
    std::string folder;   // the final folder when it succeeded
    std::string message;  // one line for the log and the screen
};

// Writes nothing under a final name unless every file was written; logs the outcome.
ExportResult ExportTerrain(const Terrain& terrain, const HeightMap& heightMap, const ExportRequest& request);

// The export in three steps, for running the last off the frame loop. The snapshot reads the
// device's textures and the ground is baked by drawing it (GroundBake.h, into the snapshot's
// bakedGround), so both happen on the device's thread; false with the failure's message.
bool CaptureExportSnapshot(const Terrain& terrain, const HeightMap& heightMap, const ExportRequest& request,
                        TerrainSnapshot& snapshot, std::string& message);
// Writes the files from a snapshot alone, on any thread; logs nothing. `progress` hears how much
// is done (0 .. 1); the request's `cancelled` stops it between steps.
ExportResult WriteExport(const TerrainSnapshot& snapshot, const ExportRequest& request,
                         const std::function<void(float)>& progress = {});
void LogExportResult(const ExportResult& result);
