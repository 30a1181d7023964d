/*
 * Builds the two requests that the file browser is opened with, one for picking something to load
 * and one for picking where to save. Each starts in the folder the caller passes.
 */
#include "browser/TerrainBrowser.h"

#include "heightsource/SourceFile.h"

namespace {

// Every image the grey-image loader reads, and the heights read at full precision.
const std::vector<std::string> kOpenedExtensions = {".bmp", ".png", ".jpg", ".jpeg", ".tga", ".pgm", ".ppm",
                                                    ".pnm", ".hdr", ".r32", ".raw", ".hgt"};

// Both files must be there; a folder with only one of them is not taken as an export. The open
// request hands this function to the browser as its test for folders that open whole.
bool IsExportFolder(const std::string& folder)
{
    return SourceFileExists(folder + "/terrain.json") && SourceFileExists(folder + "/height.r32");
}

}  // namespace

FileBrowserRequest OpenTerrainRequest(const std::string& folder)
{
    FileBrowserRequest request;
    request.mode = FileBrowserMode::OpenFile;
    request.title = "Open a height file or an export folder";
    request.folder = folder;
    request.extensions = kOpenedExtensions;
    request.folderOpens = IsExportFolder;
    return request;
}

FileBrowserRequest SaveTerrainRequest(const std::string& folder)
{
    FileBrowserRequest request;
    request.mode = FileBrowserMode::ChooseFolder;
    request.title = "Save the terrain as an export folder in...";
    request.folder = folder;
    return request;
}
