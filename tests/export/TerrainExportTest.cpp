// A terrain built from the real media on the offscreen device, exported, and every file read
// back with the library that wrote it; the baked ground compared with the terrain as drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "ReadBack.h"
#include "export/ExportFolder.h"
#include "export/ExportJob.h"
#include "export/GroundBake.h"
#include "export/TerrainExport.h"
#include "platform/system/DurableFile.h"
#include "heightfield/HeightMap.h"
#include "platform/gfx/FrameCapture.h"
#include "support/PresentParameters.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"
#include "terrain/groundcache/TerrainEffectNames.h"

namespace fs = std::filesystem;
using namespace export_test;

namespace {

// Builds a 64 x 64 terrain on a windowed test device, exports it and compares the files with the
// height map, textures and meshes they came from. The fixture owns the device, map and terrain;
// Export runs the whole export in one call, Baked stops after the ground texture, and ExportJob is
// driven by polling it frame by frame. Further tests replace the request's writeFile and cancelled
// callbacks to make an export fail at a chosen point, then check that the output folder holds
// nothing. The ExportFolder tests at the end need no terrain and look at the temporary folder
// alone.
constexpr int kSize = 64;
constexpr float kMaxHeight = 30.0f;
// The back buffer the baked ground is compared against, one pixel to a texel of the bake.
constexpr int kPictureSize = 256;

// The working folder belongs to the whole process and SetUp changes it, so tests of this fixture
// cannot run side by side in one process. Separate processes are fine, as the output folder's name
// carries the process id and the test's name.
class TerrainExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The terrain loads media/ and Terrain.fx from the working folder.
        previousFolder = fs::current_path();
        fs::current_path(TAVRUNE_SOURCE_DIR);
        output = fs::temp_directory_path() / ("tavrune-export-test-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left. The folder is not created
        // here, so tests that need it before an export make it themselves.
        fs::remove_all(output);
        ASSERT_EQ(CreateWindowedTestDevice(kPictureSize, kPictureSize, &direct3d, &device), D3D_OK);
        map = std::make_unique<HeightMap>(kSize, kSize, kMaxHeight);
        // The product of sine and cosine stays within -1 .. 1, so the heights stay within 0 .. 30.
        for (int z = 0; z < kSize; ++z)
            for (int x = 0; x < kSize; ++x)
                map->heights[z * kSize + x] = kMaxHeight * 0.5f * (1.0f + std::sin(0.21f * x) * std::cos(0.13f * z));
        // Two cells are pinned to the ends of the range, so that the 16-bit image has to contain
        // both 0 and 65535. The extremes are set by hand to match, because the heights were
        // written straight into the array.
        map->heights[0] = 0.0f;
        map->heights[1] = kMaxHeight;
        map->lowest = 0.0f;
        map->highest = kMaxHeight;
        // The light travels downwards, hence the negative y. The export gives the opposite
        // direction, towards the sun.
        const float light[3] = {0.577f, -0.577f, 0.577f};
        terrain.Init(device, map.get(), light, 4);
    }

    void TearDown() override
    {
        // The terrain's resources were made on the device, so they go first, then the device, then
        // the Direct3D object that made it.
        terrain.Release();
        SafeRelease(device);
        SafeRelease(direct3d);
        fs::current_path(previousFolder);
        fs::remove_all(output);
    }

    // Starts from the request passed in, so callbacks such as writeFile and cancelled survive,
    // while the folder, size, time, seed and command line are overwritten. The default time is
    // fixed, which gives two exports of one test the same time stamp.
    ExportRequest Request(int textureSize, std::time_t time = 1765958400, ExportRequest request = {}) const
    {
        request.parentFolder = output.string();
        request.textureSize = textureSize;
        request.time = time;
        request.description.seed = 677;
        request.description.commandLine = "-seed:677";
        return request;
    }

    ExportResult Export(int textureSize, std::time_t time = 1765958400, ExportRequest request = {})
    {
        return ExportTerrain(terrain, *map, Request(textureSize, time, std::move(request)));
    }

    // The ground baked at once from a fresh snapshot.
    Image8 Baked(int size)
    {
        TerrainSnapshot snapshot;
        Image8 baked;
        std::string error;
        // EXPECT is used because gtest's ASSERT macros need a function returning void. After a
        // failure the image may be unusable, so callers check its width before reading texels.
        EXPECT_TRUE(CaptureExportSnapshot(terrain, *map, Request(size), snapshot, error)) << error;
        EXPECT_TRUE(BakeBaseColour(terrain, snapshot, size, baked, error)) << error;
        return baked;
    }

    // Polls the job once a frame, as the demo does, until it gives its result.
    ExportResult PollUntilEnded(ExportJob& job, int& frames)
    {
        // The count includes the poll that delivered the result, so a job that ended on its first
        // poll would give 1.
        frames = 0;
        for (;;) {
            ++frames;
            // Polling is what moves the bake forward: the band test below sees progress after a
            // single call. The result is handed over once, so it is returned straight away.
            if (std::optional<ExportResult> result = job.ConsumeResult())
                return *result;
            // A job that is idle and has no result will not produce one later, and without this
            // exit the loop would spin for ever.
            if (!job.Busy())
                return {};
            // Gives other threads a chance to run between two polls.
            std::this_thread::yield();
        }
    }

    // Adds up the vertices of the patch meshes, the number the glTF file has to reach across its
    // primitives.
    std::size_t PatchVertices()
    {
        std::size_t count = 0;
        for (Patch* patch : terrain.Patches())
            count += patch->mesh->GetNumVertices();
        return count;
    }

    fs::path previousFolder;
    fs::path output;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    // Init hands the terrain a bare pointer to this map. Members are destroyed in reverse order,
    // so declaring the map before the terrain keeps it alive until the terrain is gone.
    std::unique_ptr<HeightMap> map;
    Terrain terrain;
};

TEST_F(TerrainExport, HeightFilesGiveBackTheHeightMap)
{
    const ExportResult result = Export(32);
    ASSERT_TRUE(result.succeeded) << result.message;
    // rfind with position 0 returns 0 only when the name starts with the given text, so the time
    // stamp after the prefix stays out of the check.
    EXPECT_EQ(fs::path(result.folder).filename().string().rfind("seed677-64-", 0), 0u) << result.folder;

    const DecodedPng png = DecodePng(result.folder + "/height.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.header.bit_depth, 16);
    EXPECT_EQ(png.header.color_type, SPNG_COLOR_TYPE_GRAYSCALE);
    ASSERT_EQ(png.header.width, static_cast<unsigned>(kSize));
    const std::vector<std::uint16_t> samples = Samples16(png);
    const std::vector<unsigned char> r32 = ReadBytes(result.folder + "/height.r32");
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kSize * kSize));
    ASSERT_EQ(r32.size(), samples.size() * 4);
    // The two files are held to different standards. A 16-bit sample may be off by one step, 30 /
    // 65535 or about 0.00046 units, while the .r32 file must return the very same float.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float h = map->heights[i];
        EXPECT_NEAR(samples[i] * kMaxHeight / 65535.0f, h, kMaxHeight / 65535.0f) << i;
        // Puts the little-endian bytes together by value, so the check works whatever the
        // machine's byte order. The top byte is widened to unsigned before the shift, since a
        // value of 128 or more would otherwise be shifted into the sign bit of an int.
        const std::uint32_t bits = r32[4 * i] | r32[4 * i + 1] << 8 | r32[4 * i + 2] << 16 |
                                   static_cast<std::uint32_t>(r32[4 * i + 3]) << 24;
        float value;
        std::memcpy(&value, &bits, 4);
        EXPECT_EQ(value, h) << i;
    }
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[1], 65535);

    const nlohmann::json json = nlohmann::json::parse(ReadBytes(result.folder + "/terrain.json"));
    EXPECT_EQ(json["commandLine"], "-seed:677");
    EXPECT_EQ(json["grid"]["width"], kSize);
    EXPECT_EQ(json["grid"]["maxHeight"], kMaxHeight);
    // The grid is centred on the origin, so 64 lines start at -64 / 2 = -32.
    EXPECT_EQ(json["grid"]["origin"], nlohmann::json::array({-32.0, 0.0, -32.0}));
    // SetUp passes 0.577, which is 0.00035 away from 0.57735. With a tolerance of 0.0001 this
    // passes only if the direction was normalised as well as reversed.
    EXPECT_NEAR(json["sun"]["directionToSun"][1].get<double>(), 0.57735, 1e-4);
}

TEST_F(TerrainExport, MapsAreWrittenAsTheTerrainHoldsThem)
{
    const ExportResult result = Export(16);
    ASSERT_TRUE(result.succeeded) << result.message;

    const DecodedPng light = DecodePng(result.folder + "/lightmap.png");
    ASSERT_TRUE(light.ok);
    EXPECT_EQ(light.header.color_type, SPNG_COLOR_TYPE_GRAYSCALE);
    D3DLOCKED_RECT locked{};
    ASSERT_TRUE(SUCCEEDED(terrain.LightMap()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
    // A locked row may be longer than the 64 texels it holds, so the terrain's side steps by Pitch
    // while the decoded image is packed tightly.
    for (int z = 0; z < kSize; ++z)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(light.data[z * kSize + x], static_cast<const BYTE*>(locked.pBits)[z * locked.Pitch + x]);
    terrain.LightMap()->UnlockRect(0);

    const DecodedPng blend = DecodePng(result.folder + "/calculated-blend-map.png");
    ASSERT_TRUE(blend.ok);
    EXPECT_EQ(blend.header.color_type, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
    ASSERT_TRUE(SUCCEEDED(terrain.CalculatedBlendMap()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)));
    const auto* bgra = static_cast<const BYTE*>(locked.pBits);
    for (int i = 0; i < kSize * kSize; ++i) {
        // The locked texture stores blue first and the PNG red first, so byte 0 of one matches
        // byte 2 of the other.
        ASSERT_EQ(blend.data[4 * i], bgra[4 * i + 2]);
        ASSERT_EQ(blend.data[4 * i + 2], bgra[4 * i]);
        // The file is written opaque although the terrain's own texels hold alpha 0. Checking both
        // sides shows that the export did not alter its source.
        ASSERT_EQ(blend.data[4 * i + 3], 255);
        ASSERT_EQ(bgra[4 * i + 3], 0) << "the terrain's own map keeps its alpha";
    }
    terrain.CalculatedBlendMap()->UnlockRect(0);

    for (int k = 1; k <= 3; ++k) {
        const DecodedPng weights = DecodePng(result.folder + "/blend-weights-" + std::to_string(k) + ".png");
        ASSERT_TRUE(weights.ok) << k;
        EXPECT_EQ(weights.header.width, 256u);
        EXPECT_EQ(weights.header.color_type, SPNG_COLOR_TYPE_TRUECOLOR);
    }
}

TEST_F(TerrainExport, GlbHoldsTheWholeTerrainInGltfAxes)
{
    const ExportResult result = Export(64);
    ASSERT_TRUE(result.succeeded) << result.message;
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, result.folder + "/terrain.glb")) << error;

    ASSERT_EQ(model.meshes.size(), 1u);
    std::size_t vertices = 0;
    // The bounds start inside out, so the first primitive's own limits replace them.
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (const tinygltf::Primitive& primitive : model.meshes[0].primitives) {
        for (const char* attribute : {"POSITION", "NORMAL", "TEXCOORD_0", "TEXCOORD_1"})
            EXPECT_EQ(primitive.attributes.count(attribute), 1u) << attribute;
        // glTF requires minimum and maximum values on POSITION accessors, so the terrain's extent
        // can be gathered without going through the vertices.
        const tinygltf::Accessor& positions = model.accessors[primitive.attributes.at("POSITION")];
        vertices += positions.count;
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], positions.minValues[c]);
            high[c] = std::max(high[c], positions.maxValues[c]);
        }
        // Upward faces wind counter-clockwise seen from above in glTF's right-handed axes.
        const tinygltf::Accessor& indexAccessor = model.accessors[primitive.indices];
        const tinygltf::BufferView& indexView = model.bufferViews[indexAccessor.bufferView];
        const auto* index = reinterpret_cast<const std::uint16_t*>(&model.buffers[0].data[indexView.byteOffset]);
        const tinygltf::BufferView& positionView = model.bufferViews[positions.bufferView];
        const auto* p = reinterpret_cast<const float*>(&model.buffers[0].data[positionView.byteOffset]);
        const float* a = p + 3 * index[0];
        const float* b = p + 3 * index[1];
        const float* c = p + 3 * index[2];
        // Only x and z are needed, as the y of a cross product does not use the heights. With a =
        // (0, 0), b = (0, 1) and c = (1, 0) as x and z, uz * vx - ux * vz = 1 * 1 - 0 * 0 = 1,
        // which points up.
        const float ux = b[0] - a[0], uz = b[2] - a[2], vx = c[0] - a[0], vz = c[2] - a[2];
        EXPECT_GT(uz * vx - ux * vz, 0.0f) << "the y of (b - a) x (c - a) points up";
    }
    // Equal totals mean that no patch was left out or written twice.
    EXPECT_EQ(vertices, PatchVertices());
    // Our x runs -32 .. 31 and z -32 .. 31; glTF's z is ours mirrored.
    EXPECT_EQ(low[0], -32.0);
    EXPECT_EQ(high[0], 31.0);
    EXPECT_EQ(low[1], 0.0);
    EXPECT_EQ(high[1], kMaxHeight);
    EXPECT_EQ(low[2], -31.0);
    EXPECT_EQ(high[2], 32.0);

    ASSERT_EQ(model.images.size(), 1u);
    EXPECT_EQ(model.images[0].width, 64);
    EXPECT_EQ(model.images[0].height, 64);
    ASSERT_EQ(model.materials.size(), 1u);
    EXPECT_EQ(model.materials[0].pbrMetallicRoughness.baseColorTexture.index, 0);
}

TEST_F(TerrainExport, PassesTheKhronosValidatorAtTheDefaultTextureSize)
{
    const fs::path validator = fs::path(TAVRUNE_SOURCE_DIR) / "tools/gltf-validate";
    // Without node or the validator package the test is skipped rather than failed, so a machine
    // lacking them can still run the suite.
    if (std::system("command -v node >/dev/null") != 0 || !fs::exists(validator / "node_modules/gltf-validator"))
        GTEST_SKIP() << "node or the glTF validator is missing; scripts/setup.sh installs them";
    const ExportResult result = Export(kDefaultExportTextureSize);
    ASSERT_TRUE(result.succeeded) << result.message;
    // The paths are quoted because a folder name may contain spaces. The validator's output goes
    // to a file, so the failure message below can show it.
    const std::string command = "node \"" + (validator / "validate.js").string() + "\" \"" + result.folder +
                                "/terrain.glb\" > \"" + (output / "validator.txt").string() + "\"";
    const int status = std::system(command.c_str());
    const std::vector<unsigned char> report = ReadBytes((output / "validator.txt").string());
    EXPECT_EQ(status, 0) << std::string(report.begin(), report.end());
}

TEST_F(TerrainExport, TwoExportsInOneSecondGetTwoFolders)
{
    // Both calls use the same default time and seed, so the second export finds its name taken and
    // has to move on to the one ending in -2.
    const ExportResult first = Export(16);
    const ExportResult second = Export(16);
    ASSERT_TRUE(first.succeeded && second.succeeded);
    EXPECT_NE(first.folder, second.folder);
    EXPECT_EQ(second.folder, first.folder + "-2");
    EXPECT_TRUE(fs::exists(first.folder + "/terrain.glb"));
    EXPECT_TRUE(fs::exists(second.folder + "/terrain.glb"));
}

TEST_F(TerrainExport, AFolderThatCannotBeMadeFailsCleanly)
{
    fs::create_directories(output);
    { std::ofstream blocker(output / "file"); }
    ExportRequest request;
    // The parent lies below an ordinary file, so no folder can be made there, whatever the user's
    // rights.
    request.parentFolder = (output / "file" / "below").string();
    request.textureSize = 16;
    const ExportResult result = ExportTerrain(terrain, *map, request);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.message.rfind("Export failed: cannot create the folder", 0), 0u) << result.message;
    // The one entry allowed is the blocking file itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(output), fs::directory_iterator()), 1);
}

// The terrain drawn through TerrainTech straight from above, one pixel to a bake texel: the
// frame's row r is the bake's row kPictureSize - 1 - r (seen from above, z grows upwards). Pixels
// within 30 units of `eye` show no haze.
std::vector<unsigned char> DrawnFromAbove(IDirect3DDevice9* device, Terrain& terrain, const D3DXVECTOR4& eye)
{
    // D3DX multiplies row vectors from the left, so m[row][column] takes input axis `row` to
    // output axis `column`. World x becomes screen x and world z becomes screen y, both scaled by
    // 2 / 64: x = -32 lands on -1 and 0 on the middle. The height has no influence, and the whole
    // ground gets the constant depth 0.5.
    D3DXMATRIX flat;
    D3DXMatrixIdentity(&flat);
    flat.m[0][0] = 2.0f / kSize;
    flat.m[1][1] = 0.0f;
    flat.m[2][1] = 2.0f / kSize;
    flat.m[2][2] = 0.0f;
    flat.m[3][2] = 0.5f;
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    terrain.Effect()->SetMatrix("matWorld", &world);
    const D3DXVECTOR4 toLight(terrain.DirToLight().x, terrain.DirToLight().y, terrain.DirToLight().z, 1.0f);
    terrain.Effect()->SetVector("dirToLight", &toLight);
    // The draw goes straight through the effect, so the textures, light and matrices it reads are
    // set here by hand.
    for (std::size_t k = 0; k < terrain.BlendMaps().size(); ++k)
        terrain.Effect()->SetTexture(kBlendMapParameters[k], terrain.BlendMaps()[k]);
    for (std::size_t k = 0; k < terrain.SplatTextures().size(); ++k)
        terrain.Effect()->SetTexture(kSplatParameters[k], terrain.SplatTextures()[k]);
    terrain.Effect()->SetTexture(kLightMapParameter, terrain.LightMap());
    terrain.Effect()->SetMatrix("matVP", &flat);
    terrain.Effect()->SetVector("eyePos", &eye);
    terrain.Effect()->SetTechnique("TerrainTech");
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    UINT passes = 0;
    terrain.Effect()->Begin(&passes, 0);
    terrain.Effect()->BeginPass(0);
    for (Patch* patch : terrain.Patches())
        patch->Draw();
    terrain.Effect()->EndPass();
    terrain.Effect()->End();
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    std::vector<unsigned char> rgba;
    UINT width = 0, height = 0;
    // This is EXPECT because the function returns a value. A failed capture is caught by the
    // caller, which compares the size of the pixel data.
    EXPECT_EQ(CaptureBackBuffer(device, rgba, width, height), D3D_OK);
    return rgba;
}

TEST_F(TerrainExport, TheBakedGroundIsTheTerrainAsDrawnWithoutTheHaze)
{
    // Seen from this far away the frame's ground would be hazed all over: the bake's must not.
    const D3DXVECTOR4 farAway(0.0f, 500.0f, 0.0f, 1.0f);
    // The eye is moved on the terrain's own effect before the bake. If the bake relied on the eye
    // position it finds there, haze would show up in the comparison.
    terrain.Effect()->SetVector("eyePos", &farAway);
    const Image8 baked = Baked(kPictureSize);
    ASSERT_EQ(baked.width, kPictureSize);
    ASSERT_EQ(baked.channels, 3);
    // The eye sits at 15, halfway up the 0 .. 30 range. Ground up to 20 units away sideways is
    // then at most 15 units above or below it, so at most 25 units away, inside the 30 that stay
    // free of haze.
    const std::vector<unsigned char> drawn = DrawnFromAbove(device, terrain, D3DXVECTOR4(0.0f, 15.0f, 0.0f, 1.0f));
    ASSERT_EQ(drawn.size(), static_cast<std::size_t>(kPictureSize) * kPictureSize * 4);

    int compared = 0, worst = 0;
    double squaredError = 0.0;
    for (int row = 0; row < kPictureSize; ++row) {
        for (int column = 0; column < kPictureSize; ++column) {
            // Grid units from the middle of the terrain, below the eye: within 20, whatever the
            // height, the ground is closer than the 30 units where the haze begins.
            const float x = (column + 0.5f) * kSize / kPictureSize - kSize / 2;
            // The extra 0.5 takes the pixel's centre, and the row is flipped to match the bake.
            // The bottom row, 255, gives 0.5 * 64 / 256 - 32 = -31.875.
            const float z = (kPictureSize - 1 - row + 0.5f) * kSize / kPictureSize - kSize / 2;
            if (x * x + z * z >= 20.0f * 20.0f)
                continue;
            ++compared;
            // The bake keeps three channels and the captured frame four, hence the different
            // addressing; alpha is not compared.
            const unsigned char* texel = baked.At(column, kPictureSize - 1 - row);
            const unsigned char* pixel = &drawn[(static_cast<std::size_t>(row) * kPictureSize + column) * 4];
            for (int c = 0; c < 3; ++c) {
                const int difference = std::abs(texel[c] - pixel[c]);
                worst = std::max(worst, difference);
                squaredError += difference * difference;
            }
        }
    }
    // Guards against a comparison that passes because hardly anything was compared. A radius of 20
    // units is 80 pixels, so about 20000 pixels should fall inside the circle.
    ASSERT_GT(compared, 10000);
    // The mean is taken over pixels and three channels, and the floor of 1e-9 avoids a division by
    // zero when both pictures are identical. The 45 dB demanded below correspond to a mean squared
    // error of about 2.
    const double psnr = 10.0 * std::log10(255.0 * 255.0 / std::max(squaredError / (3.0 * compared), 1e-9));
    EXPECT_GE(psnr, 45.0) << "the bake differs from the terrain as drawn, worst by " << worst;
    EXPECT_LE(worst, 8);
}

TEST_F(TerrainExport, TheBakedGroundPastTheLastGridLineMirrorsTheGroundBeforeIt)
{
    const Image8 baked = Baked(kPictureSize);
    ASSERT_EQ(baked.width, kPictureSize);
    // Grid line kSize - 1 lies at texel edge 252 of 256: texel 252 + k mirrors 251 - k.
    constexpr int kEdge = kPictureSize * (kSize - 1) / kSize;
    int worst = 0;
    for (int along = 0; along < kPictureSize; ++along) {
        // k runs from 0 to 3, pairing texel 252 with 251 and 255 with 248. The first line checks
        // the columns past the edge and the second the rows.
        for (int k = 0; kEdge + k < kPictureSize; ++k) {
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(baked.At(kEdge + k, along)[c] - baked.At(kEdge - 1 - k, along)[c]));
                worst = std::max(worst, std::abs(baked.At(along, kEdge + k)[c] - baked.At(along, kEdge - 1 - k)[c]));
            }
        }
    }
    EXPECT_LE(worst, 2);
}

TEST_F(TerrainExport, AnEffectFileWithoutTheBakeFailsTheExportAndLeavesNothing)
{
    const fs::path older = output / "Older.fx";
    fs::create_directories(output);
    // A complete effect that can draw the terrain but has no bake technique, so the failure must
    // come from the bake's own check and not from loading the file.
    std::ofstream(older) << "float4x4 matWorld;\nfloat4x4 matVP;\n"
                            "vertex { vec4 VS() { return vec4(POSITION, 1.0) * matWorld * matVP; } }\n"
                            "pixel { vec4 PS() { return vec4(1.0); } }\n"
                            "technique TerrainTech { pass P0 { VertexShader = VS; PixelShader = PS; } }\n";
    ID3DXEffect* effect = nullptr;
    ASSERT_EQ(
        D3DXCreateEffectFromFileW(device, older.wstring().c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
        D3D_OK);
    terrain.ReplaceEffect(effect);
    // The effect is already compiled. Deleting its source leaves the output folder empty, so the
    // last check can demand that it still is.
    fs::remove(older);

    const ExportResult result = Export(16);
    EXPECT_FALSE(result.succeeded);
    EXPECT_EQ(result.message,
              "Export failed: the terrain effect file has no \"GroundBakeTech\" technique to bake the ground with");
    EXPECT_TRUE(fs::is_empty(output));
}

TEST_F(TerrainExport, AJobWritesWhatTheExportWritesRefusesASecondOneAndCancelsCleanly)
{
    const ExportResult direct = Export(64);
    ASSERT_TRUE(direct.succeeded) << direct.message;

    ExportJob job;
    // An empty result from Start means that the job is running; a refusal comes back at once as a
    // finished ExportResult.
    EXPECT_FALSE(job.Start(terrain, *map, Request(64)).has_value());
    const std::optional<ExportResult> refused = job.Start(terrain, *map, Request(64));
    ASSERT_TRUE(refused.has_value()) << "one export at a time";
    EXPECT_EQ(refused->message, "Export refused: an export is already running");
    // Finish carries the job through to its end, so no polling is needed. The refused second start
    // must not have disturbed it.
    const std::optional<ExportResult> done = job.Finish();
    ASSERT_TRUE(done && done->succeeded) << (done ? done->message : "no result");
    EXPECT_FLOAT_EQ(job.Progress(), 1.0f);
    EXPECT_FALSE(job.Busy());
    // The step-by-step job and the direct call have to produce identical files, whichever way the
    // work was divided.
    for (const char* file : {"height.r32", "lightmap.png", "terrain.glb"})
        EXPECT_TRUE(ReadBytes(done->folder + "/" + file) == ReadBytes(direct.folder + "/" + file)) << file;

    const auto entries = [this] { return std::distance(fs::directory_iterator(output), fs::directory_iterator()); };
    // Counted after the two finished exports, so the cancelled one has to leave exactly this
    // number behind.
    const auto before = entries();
    ASSERT_FALSE(job.Start(terrain, *map, Request(2048)).has_value());
    // Cancelling straight after the start, before any poll, means that the stop arrives while the
    // 2048-texel bake is still ahead.
    job.Cancel();
    const std::optional<ExportResult> cancelled = job.Finish();
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_FALSE(cancelled->succeeded);
    EXPECT_EQ(cancelled->message, "Export cancelled");
    EXPECT_EQ(entries(), before) << "no folder, final or temporary, is left";

    // The job is destroyed when the test body ends, before TearDown releases the terrain and the
    // device.
    ASSERT_FALSE(job.Start(terrain, *map, Request(2048)).has_value());
    // Destroying a job with an export running stops it the same way.
}

TEST_F(TerrainExport, AJobBakesABandAFrameFromWhatTheTerrainWasWhenItStarted)
{
    constexpr int kTexture = kDefaultExportTextureSize;
    ExportJob job;
    ASSERT_FALSE(job.Start(terrain, *map, Request(kTexture)).has_value());
    int frames = 0;
    const ExportResult untouched = PollUntilEnded(job, frames);
    ASSERT_TRUE(untouched.succeeded) << untouched.message;
    EXPECT_GE(frames, 8) << "a bake of four million texels is spread over frames";

    // One second later than the first export, so the folder gets a name of its own.
    ASSERT_FALSE(job.Start(terrain, *map, Request(kTexture, 1765958401)).has_value());
    // This single poll bakes the first part. Progress has to be above 0 but below a fifth, which
    // shows that one frame does not do the bulk of the work.
    ASSERT_FALSE(job.ConsumeResult().has_value());
    const float afterOneFrame = job.Progress();
    EXPECT_GT(afterOneFrame, 0.0f);
    EXPECT_LT(afterOneFrame, 0.2f);
    // The terrain is built anew while the bake goes on: the bake draws from its own copies.
    terrain.Release();
    const ExportResult rebuilt = PollUntilEnded(job, frames);
    ASSERT_TRUE(rebuilt.succeeded) << rebuilt.message;
    // Identical bytes prove that nothing from the released terrain was needed after Start.
    EXPECT_TRUE(ReadBytes(rebuilt.folder + "/terrain.glb") == ReadBytes(untouched.folder + "/terrain.glb"));
}

TEST_F(TerrainExport, EveryFileGoesThroughTheCheckedWriter)
{
    std::vector<std::string> written;
    ExportRequest request;
    // Records the file name and passes the call on to the real writer, so the export itself
    // succeeds as usual.
    request.writeFile = [&written](const std::string& path, const void* data, std::size_t size, std::string& error) {
        written.push_back(fs::path(path).filename().string());
        return WriteDurableFile(path, data, size, error);
    };
    const ExportResult result = Export(16, 1765958400, request);
    ASSERT_TRUE(result.succeeded) << result.message;
    std::vector<std::string> onDisk;
    // A file written past the callback would be on disk but missing from the list. Both lists are
    // sorted because a directory is read in no fixed order, and comparing them as lists also
    // catches a file written twice.
    for (const auto& entry : fs::directory_iterator(result.folder))
        onDisk.push_back(entry.path().filename().string());
    std::sort(onDisk.begin(), onDisk.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, onDisk);
    EXPECT_GE(written.size(), 7u);
}

TEST_F(TerrainExport, ADiskThatFillsUpAtAnyFileFailsTheExportAndLeavesNothing)
{
    // A full disk as the system shows it: part of the file lands, then the write fails.
    int files = 0;
    {
        ExportRequest counting;
        counting.writeFile = [&files](const std::string& path, const void* data, std::size_t size, std::string& error) {
            ++files;
            return WriteDurableFile(path, data, size, error);
        };
        // A successful run counts the writes first, so the loop below covers each file even when
        // the export gains new ones.
        ASSERT_TRUE(Export(16, 1765958400, counting).succeeded);
        fs::remove_all(output);
    }
    for (int fullAt = 0; fullAt < files; ++fullAt) {
        int file = 0;
        std::string failedName;
        ExportRequest request;
        request.writeFile = [&](const std::string& path, const void* data, std::size_t size, std::string& error) {
            // The first fullAt writes go through and the next one fails. With fullAt = 2, files 0
            // and 1 are written in full and file 2 only by half.
            if (file++ < fullAt)
                return WriteDurableFile(path, data, size, error);
            failedName = fs::path(path).filename().string();
            std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data), static_cast<long>(size / 2));
            error = "cannot write " + path + ": No space left on device";
            return false;
        };
        const ExportResult result = Export(16, 1765958400, request);
        EXPECT_FALSE(result.succeeded) << "full at " << failedName;
        EXPECT_EQ(result.message.rfind("Export failed: cannot write ", 0), 0u) << result.message;
        EXPECT_NE(result.message.find(failedName), std::string::npos) << result.message;
        EXPECT_TRUE(!fs::exists(output) || fs::is_empty(output)) << "full at " << failedName;
        // One call more than the successful writes means that the export stopped at the first
        // failure and tried no further file.
        EXPECT_EQ(file, fullAt + 1) << "the export went on after " << failedName;
    }
}

TEST_F(TerrainExport, AQuitRequestAtAnyStepCancelsTheExportAndLeavesNothing)
{
    int steps = 0;
    {
        ExportRequest counting;
        counting.cancelled = [&steps] {
            ++steps;
            return false;
        };
        // The counting run never cancels, so steps ends up as the number of times a full export
        // asks.
        ASSERT_TRUE(Export(16, 1765958400, counting).succeeded);
        fs::remove_all(output);
    }
    ASSERT_GE(steps, 9) << "asked before the folder, between the files and before the bake";
    for (int quitAt = 0; quitAt < steps; ++quitAt) {
        int asked = 0;
        ExportRequest request;
        // Answers no quitAt times and then yes. With quitAt = 2 the third question cancels, and
        // asked must stop at 3, since a further question would mean that work had continued.
        request.cancelled = [&] { return asked++ >= quitAt; };
        const ExportResult result = Export(16, 1765958400, request);
        EXPECT_FALSE(result.succeeded) << "quit at step " << quitAt;
        EXPECT_EQ(result.message, "Export failed: cancelled, as the program is quitting") << "quit at step " << quitAt;
        EXPECT_EQ(asked, quitAt + 1) << "the export went on after the request";
        EXPECT_TRUE(!fs::exists(output) || fs::is_empty(output)) << "quit at step " << quitAt;
    }
}

TEST(ExportFolder, NothingIsLeftUnderAnyNameWhenAnExportIsAbandoned)
{
    const fs::path parent = fs::temp_directory_path() / ("tavrune-folder-test-" + std::to_string(::getpid()));
    fs::remove_all(parent);
    {
        // The inner block ends without Commit, so it is the folder's destructor that has to remove
        // the half-written file and the temporary folder.
        ExportFolder folder;
        std::string error;
        ASSERT_TRUE(folder.Create(parent, "seed1-256-20260101-000000", error)) << error;
        std::ofstream(folder.PathOf("height.png")) << "half";
        EXPECT_FALSE(fs::exists(folder.FinalPath())) << "the final name appears only on commit";
    }
    // The parent was created along with the export folder and is kept; only its contents must be
    // gone.
    EXPECT_TRUE(fs::is_empty(parent));
    fs::remove_all(parent);
}

}  // namespace

namespace {

TEST(ExportFolder, AKilledExportsFolderIsRemovedByTheNextExportButARunningOnesIsKept)
{
    const fs::path parent = fs::temp_directory_path() / ("tavrune-stale-test-" + std::to_string(::getpid()));
    fs::remove_all(parent);
    const pid_t child = ::fork();
    // The child kills itself with SIGKILL, which cannot be caught, so the ExportFolder destructor
    // does not run and the temporary folder stays behind. It also keeps the child from going on
    // into the rest of the test.
    if (child == 0) {
        ExportFolder killed;
        std::string error;
        if (killed.Create(parent, "seed1-256-20260101-000000", error))
            std::ofstream(killed.PathOf("terrain.glb")) << "half";
        ::raise(SIGKILL);
    }
    int status = 0;
    // Waiting first makes sure that the child is dead, and its half-written folder in place,
    // before the next export looks at the parent.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Until Commit, a folder carries a leading dot and the ending .partial around its final name.
    const fs::path killedFolder = parent / ".seed1-256-20260101-000000.partial";
    ASSERT_TRUE(fs::exists(killedFolder / "terrain.glb")) << "the killed export left nothing to clean";

    std::string error;
    ExportFolder running;
    // Creating this folder is what clears away the dead export's one, checked two lines further
    // down.
    ASSERT_TRUE(running.Create(parent, "seed2-256-20260101-000000", error)) << error;
    std::ofstream(running.PathOf("height.png")) << "being written";
    EXPECT_FALSE(fs::exists(killedFolder));
    ExportFolder next;
    // A second Create meets a .partial folder whose export is still alive. It has to leave that
    // one alone, although its name follows the same pattern as the dead one's.
    ASSERT_TRUE(next.Create(parent, "seed3-256-20260101-000000", error)) << error;
    EXPECT_TRUE(fs::exists(fs::path(running.PathOf("height.png"))));
    // Sync comes before Commit, so the contents are dealt with before the final name appears. The
    // && skips the commit if syncing fails.
    ASSERT_TRUE(running.Sync(error) && running.Commit(error)) << error;
    EXPECT_TRUE(fs::exists(parent / "seed2-256-20260101-000000" / "height.png"));
    next.Abandon();
    // The single entry left is the committed seed2 folder: the killed export's was cleared by
    // Create and the third one's by Abandon.
    EXPECT_EQ(std::distance(fs::directory_iterator(parent), fs::directory_iterator()), 1);
    fs::remove_all(parent);
}

}  // namespace
