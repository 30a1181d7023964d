/*
 * Reads an exported terrain folder back in stages: the folder itself, the presence of both files,
 * the JSON, the square grid and last the heights in full. The first stage that fails puts one line
 * in problem and returns false. Blend maps are optional, so they are looked up after all that and
 * a missing one is no refusal.
 */
#include "heightsource/ExportFolderSource.h"

#include <sys/stat.h>

#include "heightsource/SourceFile.h"

namespace {

constexpr std::size_t kMaxJsonBytes = 1u << 20;

}  // namespace

bool ReadExportFolder(const std::string& folder, ExportFolderSource& source, std::string& problem)
{
    source = ExportFolderSource();
    std::string base = folder;
    // Stopping at one character keeps "/" itself, while "maps/out//" becomes "maps/out" before
    // file names are appended.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    struct stat status {};
    if (base.empty() || base.size() > kMaxPathLength || ::stat(base.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        problem = (base.size() > kMaxPathLength ? base.substr(0, 60) + "..." : base) +
                  ": not a folder (an export folder holds terrain.json and height.r32)";
        return false;
    }
    const std::string jsonPath = base + "/terrain.json";
    source.heightsPath = base + "/height.r32";
    if (!SourceFileExists(jsonPath) || !SourceFileExists(source.heightsPath)) {
        problem = base + ": not an export folder (no terrain.json or no height.r32 in it)";
        return false;
    }
    std::vector<unsigned char> json;
    std::string reason;
    if (!ReadSourceFile(jsonPath, kMaxJsonBytes, json, reason) ||
        !ReadTerrainJson(std::string(json.begin(), json.end()), source.description, reason)) {
        problem = jsonPath + ": " + reason;
        return false;
    }
    if (source.description.width != source.description.height) {
        problem = jsonPath + ": the grid is " + std::to_string(source.description.width) + " x " +
                  std::to_string(source.description.height) + ", the map must be square";
        return false;
    }
    // ReadHeightSource starts its problem text with the path, so none is added here.
    if (!ReadHeightSource(source.heightsPath, source.heights, problem))
        return false;
    for (std::size_t k = 0; k < source.blendMaps.size(); ++k) {
        const std::string path = base + "/blend-weights-" + std::to_string(k + 1) + ".png";
        if (SourceFileExists(path))
            source.blendMaps[k] = path;
    }
    // Set on success alone: after a refusal folder is empty, though description may already be
    // filled.
    source.folder = base;
    return true;
}
