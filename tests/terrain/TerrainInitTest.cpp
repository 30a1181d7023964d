// Setting a terrain up from its media: the load order, the failure lines for missing or
// corrupt files and a broken effect, and that the terrain is built whatever failed.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <fstream>

#include "TerrainTestSupport.h"

using namespace terrain_test;

namespace {

// Runs Terrain::Init in a scratch folder whose media a test leaves out, corrupts or writes, then
// compares the captured log and the finished terrain with what that media should give. The fixture
// supplies a null device and a height map, while a log capture has to be alive before Init so that
// the error lines reach it. ErrorMessages reduces the log to the error texts, and
// ExpectBuiltAnyway checks the parts that must exist whatever failed to load. The last two tests
// look instead at the light direction and the progress reports.
const float kDemoLight[3] = {0.57735026f, -0.57735026f, 0.57735026f};

std::string SplatPath(int k)
{
    return "media/terrain/splatting" + std::to_string(k) + ".png";
}

// The order matters: the nine splat textures, counted from 0, come before the three blend maps,
// counted from 1, so index 4 is splatting4.png and index 9 is blendmap1.png.
std::vector<std::string> MediaPaths()
{
    std::vector<std::string> paths;
    for (int k = 0; k < 9; ++k)
        paths.push_back(SplatPath(k));
    for (int k = 1; k <= 3; ++k)
        paths.push_back("media/terrain/blendmap" + std::to_string(k) + ".png");
    return paths;
}

void WriteFile(const std::string& path, const std::string& content)
{
    // Binary mode keeps the \r\n bytes of the fake PNG signature as written. The temporary stream
    // closes at the end of the statement, so the content is on disk before Init reads it.
    std::ofstream(path, std::ios::binary) << content;
}

// A small PNG written through the platform's own texture saver.
void WritePng(IDirect3DDevice9* device, const std::string& path, BYTE shade)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_TRUE(SUCCEEDED(D3DXCreateTexture(device, 4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture)));
    D3DLOCKED_RECT locked{};
    ASSERT_TRUE(SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0)));
    // A row holds 4 texels of 4 bytes, hence 16, but rows lie Pitch bytes apart, which may be
    // more.
    for (int r = 0; r < 4; ++r)
        std::memset(static_cast<BYTE*>(locked.pBits) + r * locked.Pitch, shade, 16);
    texture->UnlockRect(0);
    EXPECT_TRUE(SUCCEEDED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_PNG, texture, nullptr)));
    texture->Release();
}

// The messages of the error lines, in order, each checked to come from the terrain's source.
std::vector<std::string> ErrorMessages(const LogCapture& log)
{
    std::vector<std::string> messages;
    for (const std::string& line : log.Lines()) {
        const size_t at = line.find("] : *****ERROR***** ");
        if (at == std::string::npos)
            continue;
        EXPECT_EQ(line.rfind(".\\Terrain [", 0), 0u) << line;
        // The marker searched for is 20 characters long, so at + 20 is where the message itself
        // starts.
        messages.push_back(line.substr(at + 20));
    }
    return messages;
}

// The texture lists must keep their full sizes even when loads fail, because a failed file leaves
// a null in its slot instead of shortening the list.
void ExpectBuiltAnyway(const Terrain& terrain, int patchesPerSide)
{
    EXPECT_EQ(terrain.Patches().size(), static_cast<size_t>(patchesPerSide * patchesPerSide));
    EXPECT_NE(terrain.CalculatedBlendMap(), nullptr);
    EXPECT_NE(terrain.LightMap(), nullptr);
    ASSERT_EQ(terrain.SplatTextures().size(), 9u);
    ASSERT_EQ(terrain.BlendMaps().size(), 3u);
}

class TerrainInit : public ::testing::Test {
protected:
    // Declared first, so the working directory is switched before the other members are built and
    // restored only after they are gone.
    ScratchFolder folder;
    DevicePtr device = MakeNullDevice();
    std::unique_ptr<HeightMap> map =
        MakeHeightMap(48, 48, [](int x, int z) { return 10.0f + 8.0f * std::sin(x * 0.3f) * std::cos(z * 0.2f); });
};

}  // namespace

TEST_F(TerrainInit, WithNoMediaEveryFileIsReportedInOrderAndTheTerrainIsStillBuilt)
{
    LogCapture log;
    Terrain terrain;
    terrain.Init(device.get(), map.get(), kDemoLight, 4);

    const std::vector<std::string> errors = ErrorMessages(log);
    // Nine splat textures, three blend maps and one effect file give 13 lines. The blend map
    // message carries no path, so those three can only be told apart by position.
    ASSERT_EQ(errors.size(), 13u);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(errors[static_cast<size_t>(k)], "Failed to load terrain texture: " + SplatPath(k));
    for (int k = 9; k < 12; ++k)
        EXPECT_EQ(errors[static_cast<size_t>(k)], "Failed to load terrain blendmap.");
    EXPECT_EQ(errors[12].rfind("Failed to load terrain effect file. ", 0), 0u);

    ExpectBuiltAnyway(terrain, 4);
    for (IDirect3DTexture9* texture : terrain.SplatTextures())
        EXPECT_EQ(texture, nullptr);
    for (IDirect3DTexture9* texture : terrain.BlendMaps())
        EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(terrain.Effect(), nullptr);
    EXPECT_EQ(terrain.Device(), device.get());
    EXPECT_EQ(terrain.Heights(), map.get());
}

TEST_F(TerrainInit, CorruptMediaAndABrokenEffectGiveTheSameLinesWithTheCompilerMessages)
{
    // The content starts with the genuine eight-byte PNG signature, followed by text where the
    // first chunk belongs, so the file exists and looks like a PNG but cannot be decoded.
    for (const std::string& path : MediaPaths())
        WriteFile(path, "\x89PNG\r\n\x1a\n this is not an image");
    WriteFile("Terrain.fx", "technique TerrainTech { pass P0 { this does not parse");
    LogCapture log;
    Terrain terrain;
    terrain.Init(device.get(), map.get(), kDemoLight, 3);

    const std::vector<std::string> errors = ErrorMessages(log);
    ASSERT_EQ(errors.size(), 13u);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(errors[static_cast<size_t>(k)], "Failed to load terrain texture: " + SplatPath(k));
    const std::string prefix = "Failed to load terrain effect file. ";
    ASSERT_EQ(errors[12].rfind(prefix, 0), 0u);
    // Strictly longer than the prefix means that some compiler text follows it.
    EXPECT_GT(errors[12].size(), prefix.size()) << "the compiler's messages are missing";
    ExpectBuiltAnyway(terrain, 3);
    EXPECT_EQ(terrain.Effect(), nullptr);
}

TEST_F(TerrainInit, AnEffectWithoutTheTerrainTechniqueIsNamedInOneLine)
{
    // Each of these must get past loading and fail only at the technique lookup; the second one is
    // complete but calls its technique OtherTech.
    const char* const files[] = {
        "",
        "float4x4 matVP;\nvertex { vec4 VS() { return vec4(POSITION, 1.0) * matVP; } }\n"
        "pixel { vec4 PS() { return vec4(1.0); } }\n"
        "technique OtherTech { pass P0 { VertexShader = VS; PixelShader = PS; } }\n",
    };
    for (const char* file : files) {
        WriteFile("Terrain.fx", file);
        LogCapture log;
        Terrain terrain;
        terrain.Init(device.get(), map.get(), kDemoLight, 2);
        const std::vector<std::string> errors = ErrorMessages(log);
        ASSERT_FALSE(errors.empty()) << "file: " << file;
        // No media is written here, so the texture and blend map errors come first and the
        // technique line is the last. The count of 1 below rules out a repeat.
        EXPECT_EQ(errors.back(), "The terrain effect file has no technique \"TerrainTech\".") << "file: " << file;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), errors.back()), 1);
    }
}

TEST_F(TerrainInit, ReadableMediaLoadWithoutErrorLinesInTheirSlots)
{
    const std::vector<std::string> paths = MediaPaths();
    // Twelve paths give shades from 0 to 20 * 11 = 220, which still fits a BYTE.
    for (size_t k = 0; k < paths.size(); ++k)
        WritePng(device.get(), paths[k], static_cast<BYTE>(20 * k));
    // One texture missing keeps its slot, null.
    std::filesystem::remove(SplatPath(4));
    LogCapture log;
    Terrain terrain;
    terrain.Init(device.get(), map.get(), kDemoLight, 2);

    const std::vector<std::string> errors = ErrorMessages(log);
    // Only the removed texture and the effect file, which this test never writes, may be reported.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Failed to load terrain texture: " + SplatPath(4));
    EXPECT_EQ(errors[1].rfind("Failed to load terrain effect file. ", 0), 0u);
    ExpectBuiltAnyway(terrain, 2);
    // Comparing the two conditions checks both directions: slot 4 must be null and the other eight
    // must not be.
    for (size_t k = 0; k < 9; ++k)
        EXPECT_EQ(terrain.SplatTextures()[k] == nullptr, k == 4) << "splat texture " << k;
    for (IDirect3DTexture9* texture : terrain.BlendMaps())
        EXPECT_NE(texture, nullptr);
}

TEST_F(TerrainInit, TheDirectionToTheLightIsTheNegatedLightDirection)
{
    Terrain terrain;
    terrain.Init(device.get(), map.get(), kDemoLight, 2);
    EXPECT_EQ(terrain.DirToLight(), D3DXVECTOR3(-kDemoLight[0], -kDemoLight[1], -kDemoLight[2]));
    // A vector that is not of unit length shows that Init only flips the signs and does not
    // normalise.
    const float unnormalised[3] = {2.0f, -4.0f, 0.5f};
    terrain.Init(device.get(), map.get(), unnormalised, 2);
    EXPECT_EQ(terrain.DirToLight(), D3DXVECTOR3(-2.0f, 4.0f, -0.5f));
    EXPECT_EQ(terrain.SplatTextures().size(), 9u) << "a second Init must not append";
}

TEST_F(TerrainInit, BuildsPatchesThenBlendMapThenLightMap)
{
    ProgressCapture progress;
    Terrain terrain;
    terrain.Init(device.get(), map.get(), kDemoLight, 4);
    // The sum is 58. It is asserted first because the lines below index reports[4], the first
    // report after the four for the patches.
    ASSERT_EQ(progress.reports.size(), 4u + 3u + 48u + 3u);
    EXPECT_EQ(progress.reports.front().first, "Creating patches");
    EXPECT_EQ(progress.reports[4].first, "Calculating Lightmap");
    EXPECT_EQ(progress.reports.back().first, "Smoothing the Lightmap");
    // One bar for the whole terrain, never going back, each step taking its share.
    for (std::size_t k = 1; k < progress.reports.size(); ++k)
        EXPECT_GE(progress.reports[k].second, progress.reports[k - 1].second) << k;
    EXPECT_GT(progress.reports.back().second, 0.9f);
    EXPECT_LT(progress.reports[4].second, 0.2f) << "the patches take a small share";
}
