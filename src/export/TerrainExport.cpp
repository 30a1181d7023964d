// The export's steps in order: snapshot the terrain, bake its ground, open a temporary
// folder, write each file and flush it to the disk, flush the folder, rename. The first
// failure stops the export and removes the temporary folder.
#define TAVRUNE_LOG_SOURCE "Export"
#include "export/TerrainExport.h"

#include <cmath>

#include "diagnostics/Logger.h"
#include "export/ExportFolder.h"
#include "export/ExportNames.h"
#include "export/GlbFile.h"
#include "export/GroundBake.h"
#include "export/ErosionFiles.h"
#include "export/HeightFiles.h"
#include "export/PngFile.h"
#include "export/TerrainSnapshot.h"
#include "platform/system/DurableFile.h"

namespace {

// One text for both places that notice a quit, FileWriter::Cancelled and the early test in
// WriteExport, so the message reads the same wherever the export stopped.
constexpr const char* kCancelled = "cancelled, as the program is quitting";

// Local time with its offset from UTC, as in 2024-03-05T14:07:09+0100: 24 characters, well within
// the buffer.
std::string IsoTime(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

// Starts from the request's description, which knows how the terrain was made, then overwrites the
// fields that the snapshot and the request know better. Whatever the caller put in those is lost.
TerrainDescription Describe(const TerrainSnapshot& snapshot, const ExportRequest& request)
{
    TerrainDescription d = request.description;
    d.width = snapshot.width;
    d.height = snapshot.height;
    d.maxHeight = snapshot.maxHeight;
    d.unitsPerGridStep = 1.0f;
    // The grid is centred on the world's origin: a map 512 points wide and 256 deep starts at x =
    // -256, z = -128.
    d.gridOrigin = {-0.5f * static_cast<float>(snapshot.width), 0.0f, -0.5f * static_cast<float>(snapshot.height)};
    const auto& l = snapshot.directionToLight;
    const float length = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    // The light's direction is kept twice: at unit length here, and as the effect was given it in
    // castTowardsSun. For (3, 4, 0) the length is 5 and this becomes (0.6, 0.8, 0). A zero vector
    // stays zero instead of being divided by zero.
    d.directionToSun = length > 0.0f ? std::array<float, 3>{l[0] / length, l[1] / length, l[2] / length} : l;
    d.castTowardsSun = l;
    d.textureSize = request.textureSize;
    d.created = IsoTime(request.time);
    // The same test as in WriteErosionMaps, so terrain.json mentions the maps exactly when that
    // function goes on to write them.
    d.erosionMapsWritten = request.erosionMaps && !request.erosionMaps->Empty();
    return d;
}

// Works on its own copy, so the snapshot keeps the alpha as stored. That alpha is 0, and a PNG
// viewer would show such an image as fully transparent. Expects four bytes a pixel: it sets bytes
// 3, 7, 11 and so on.
Image8 Opaque(Image8 image)
{
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        image.pixels[i] = 255;
    return image;
}

// Every file is made in memory first, so writing one is a single checked step.
class FileWriter {
public:
    // Keeps references, not copies: the folder and the request must outlive the writer.
    FileWriter(const ExportFolder& folder, const ExportRequest& request) : folder(folder), request(request) {}

    // Asks for a quit before every file, so no new file is begun once one is heard. The request's
    // writeFile, when set, takes the place of WriteDurableFile and must keep the same promise:
    // true only when every byte arrived.
    bool Write(const std::string& name, const std::vector<unsigned char>& bytes, std::string& error) const
    {
        if (Cancelled(error))
            return false;
        const std::string path = folder.PathOf(name);
        return request.writeFile ? request.writeFile(path, bytes.data(), bytes.size(), error)
                                 : WriteDurableFile(path, bytes.data(), bytes.size(), error);
    }

    bool WriteMap(const std::string& name, const Image8& image, std::string& error) const
    {
        // CaptureSnapshot lets a texture it cannot read pass as an empty image. It becomes a
        // failure of the whole export here, with the file's name in the message.
        if (image.Empty()) {
            error = "the terrain has no map for " + name;
            return false;
        }
        std::vector<unsigned char> png;
        return EncodePng(image, png, error) && Write(name, png, error);
    }

    // Between steps; the long bake of the ground is one of them.
    bool Cancelled(std::string& error) const
    {
        if (!request.cancelled || !request.cancelled())
            return false;
        error = kCancelled;
        return true;
    }

private:
    const ExportFolder& folder;
    const ExportRequest& request;
};

// Shares of the written files' time each step ends at, as measured at the default texture size:
// the PNG encoding of the baked ground is most of it. The bake itself, drawn before the files,
// is the export job's to weigh.
constexpr float kMapsWritten = 0.05f;
// The remaining 4 percent covers building, writing and flushing terrain.glb. The shares must rise
// in the order WriteFiles reports them, or the progress would run backwards.
constexpr float kBaseColourEncoded = 0.96f;

// A terrain that was not eroded has nothing to write, which counts as success; false means a real
// failure.
bool WriteErosionMaps(const FileWriter& files, const TerrainSnapshot& snapshot, const ExportRequest& request,
                      std::string& error)
{
    const ErosionMaps* maps = request.erosionMaps.get();
    if (!maps || maps->Empty())
        return true;
    // Both images are encoded at the erosion maps' own size, so a different grid would put their
    // pixels on the wrong points of height.png.
    if (maps->width != snapshot.width || maps->height != snapshot.height) {
        error = "the erosion maps do not match the height map";
        return false;
    }
    std::vector<unsigned char> flowPng, depositionPng;
    return EncodeGrey16Png(maps->width, maps->height, FlowTo16Bit(maps->flow), flowPng, error) &&
           files.Write("flow.png", flowPng, error) &&
           EncodeGrey16Png(maps->width, maps->height, DepositionTo16Bit(maps->deposition, snapshot.maxHeight),
                           depositionPng, error) &&
           files.Write("deposition.png", depositionPng, error);
}

// Each step runs only if those before it succeeded, and the first failure leaves its reason in
// `error`. The folder still has its temporary name throughout; WriteExport renames it afterwards.
bool WriteFiles(const ExportFolder& folder, const TerrainSnapshot& snapshot, const ExportRequest& request,
                const std::function<void(float)>& progress, std::string& error)
{
    const auto report = [&progress](float done) {
        if (progress)
            progress(done);
    };
    const FileWriter files(folder, request);
    std::vector<unsigned char> heightPng;
    // height.png and height.raw share these samples and so hold the same 16-bit heights, while
    // height.r32 takes the floats before any rounding.
    const std::vector<std::uint16_t> samples = HeightsTo16Bit(snapshot.heights, snapshot.maxHeight);
    if (!EncodeGrey16Png(snapshot.width, snapshot.height, samples, heightPng, error) ||
        !files.Write("height.png", heightPng, error) || !files.Write("height.r32", R32Bytes(snapshot.heights), error) ||
        !files.Write("height.raw", Raw16Bytes(samples), error))
        return false;
    const std::string json = TerrainJsonText(Describe(snapshot, request));
    if (!files.Write("terrain.json", std::vector<unsigned char>(json.begin(), json.end()), error) ||
        !files.WriteMap("lightmap.png", snapshot.lightMap, error) ||
        !files.WriteMap("calculated-blend-map.png", Opaque(snapshot.calculatedBlendMap), error))
        return false;
    // File names count from 1: blendMaps[0] becomes blend-weights-1.png.
    for (std::size_t k = 0; k < snapshot.blendMaps.size(); ++k)
        if (!files.WriteMap("blend-weights-" + std::to_string(k + 1) + ".png", snapshot.blendMaps[k], error))
            return false;
    if (!WriteErosionMaps(files, snapshot, request, error))
        return false;
    report(kMapsWritten);

    // The ground was baked on the thread where the device may draw, before the files.
    // Encoding its image is the longest step left here, so a quit is heard before it starts
    // rather than after.
    std::vector<unsigned char> baseColour, glb;
    if (files.Cancelled(error) || !EncodePng(snapshot.bakedGround, baseColour, error))
        return false;
    // The encoded image is handed on in memory to be embedded in terrain.glb; it is not written as
    // a file of its own.
    report(kBaseColourEncoded);
    if (!EncodeTerrainGlb(snapshot.patches, baseColour, glb, error) || !files.Write("terrain.glb", glb, error) ||
        !folder.Sync(error))
        return false;
    // Full progress means that the files are written and flushed. The rename is still to come, so
    // only WriteExport's result tells whether the export succeeded.
    report(1.0f);
    return true;
}

}  // namespace

// The size is tested before the device's textures and meshes are read, so a bad request costs
// nothing. On failure `message` is complete, prefix included, and can be shown as it is.
bool CaptureExportSnapshot(const Terrain& terrain, const HeightMap& heightMap, const ExportRequest& request,
                        TerrainSnapshot& snapshot, std::string& message)
{
    std::string error;
    if (request.textureSize < 1) {
        message = "Export failed: the texture size must be at least 1";
        return false;
    }
    if (!CaptureSnapshot(terrain, heightMap, snapshot, error)) {
        message = "Export failed: " + error;
        return false;
    }
    return true;
}

ExportResult WriteExport(const TerrainSnapshot& snapshot, const ExportRequest& request,
                         const std::function<void(float)>& progress)
{
    ExportResult result;
    std::string error;
    // Asked before the folder is created, so an export cancelled this early never touches the
    // disk.
    if (request.cancelled && request.cancelled()) {
        result.message = "Export failed: " + std::string(kCancelled);
        return result;
    }
    // Seed 42 on a map 512 wide gives "seed42-512-" and the time stamp; the depth is not part of
    // the name.
    const std::string stem = "seed" + std::to_string(request.description.seed) + "-" + std::to_string(snapshot.width) +
                             "-" + TimeStamp(request.time);
    ExportFolder folder;
    // Commit comes last in the chain: it is reached only when every file has been written and the
    // folder flushed.
    if (!folder.Create(request.parentFolder, stem, error) || !WriteFiles(folder, snapshot, request, progress, error) ||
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

// Runs every step on the calling thread, which must be the device's. The bake has to stand between
// the other two: capturing resets the snapshot, bakedGround included, and writing needs the baked
// image. The steps log nothing about the outcome themselves, so it is logged once, here.
ExportResult ExportTerrain(const Terrain& terrain, const HeightMap& heightMap, const ExportRequest& request)
{
    ExportResult result;
    TerrainSnapshot snapshot;
    std::string error;
    if (CaptureExportSnapshot(terrain, heightMap, request, snapshot, result.message)) {
        if (BakeBaseColour(terrain, snapshot, request.textureSize, snapshot.bakedGround, error))
            result = WriteExport(snapshot, request);
        else
            result.message = "Export failed: " + error;
    }
    LogExportResult(result);
    return result;
}
