// Export folders opened again with -load, and full-precision height files given as the height
// source, through the real program: the round trip is byte for byte, and a folder or file that
// cannot be read is one clear line while the program builds its own terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "DemoRun.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFiles[] = {"height.png", "height.r32", "height.raw", "lightmap.png", "calculated-blend-map.png",
                                  "blend-weights-1.png", "blend-weights-2.png", "blend-weights-3.png", "terrain.glb"};

// The one folder an export made under `parent`.
std::string OnlyFolderIn(const DemoRun& run, const std::string& parent)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(run.Folder()) / parent))
        found.push_back(parent + "/" + entry.path().filename().string());
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? std::string() : found[0];
}

// terrain.json without its time stamp, which is the one line two exports may differ in.
std::string WithoutCreated(const std::string& json)
{
    std::istringstream in(json);
    std::string kept;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"created\":") == std::string::npos)
            kept += line + "\n";
    return kept;
}

bool Logged(const DemoRun& run, const std::string& part)
{
    const std::vector<std::string> messages = run.LogMessages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
}

}  // namespace

TEST(LoadRun, ExportLoadExportIsByteForByteTheSame)
{
    DemoRun run;
    ASSERT_EQ(run.Tavrune("-seed:3 -sun:100,20 -maxheight:47 -mapsize:128 -patches:5 -octaves:5 -export:first "
                          "-exporttexture:32 -quitafterframe:1"),
              0);
    const std::string first = OnlyFolderIn(run, "first");
    ASSERT_EQ(run.Tavrune("-load:" + first + " -export:second -exporttexture:32 -quitafterframe:1"), 0);
    const std::string second = OnlyFolderIn(run, "second");
    EXPECT_TRUE(Logged(run, "Opening " + first));
    for (const char* file : kFiles) {
        SCOPED_TRACE(file);
        const std::string before = run.ReadFile(first + "/" + file);
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(before == run.ReadFile(second + "/" + file));
    }
    const std::string json = run.ReadFile(first + "/terrain.json");
    EXPECT_EQ(WithoutCreated(run.ReadFile(second + "/terrain.json")), WithoutCreated(json));
    EXPECT_NE(WithoutCreated(json), json);
}

TEST(LoadRun, EditedBlendMapsComeBackWithTheFolder)
{
    DemoRun run;
    ASSERT_EQ(run.Tavrune("-seed:5 -mapsize:64 -export:first -exporttexture:16 -quitafterframe:1"), 0);
    const std::string first = OnlyFolderIn(run, "first");
    // An edit: the second blend map painted as the first.
    fs::copy_file(fs::path(run.Folder()) / first / "blend-weights-1.png",
                  fs::path(run.Folder()) / first / "blend-weights-2.png", fs::copy_options::overwrite_existing);
    ASSERT_EQ(run.Tavrune("-load:" + first + " -export:second -exporttexture:16 -quitafterframe:1"), 0);
    const std::string second = OnlyFolderIn(run, "second");
    EXPECT_TRUE(run.ReadFile(second + "/blend-weights-2.png") == run.ReadFile(first + "/blend-weights-1.png"));
    EXPECT_TRUE(run.ReadFile(second + "/blend-weights-3.png") == run.ReadFile(first + "/blend-weights-3.png"));
    EXPECT_TRUE(run.ReadFile(second + "/height.r32") == run.ReadFile(first + "/height.r32"));
}

TEST(LoadRun, AFolderThatCannotBeOpenedIsOneLineAndTheDemoBuildsItsOwn)
{
    const struct {
        const char* name;
        const char* json;  // null: no terrain.json
        std::size_t r32Bytes;
        const char* line;
    } cases[] = {
        {"no heights", nullptr, 0, "not an export folder (no terrain.json or no height.r32 in it)"},
        {"malformed json", "{\"grid\":", 16, "terrain.json: not a JSON object"},
        {"sizes that do not match", "{\"grid\": {\"width\": 64, \"height\": 64}}", 16, "grid.maxHeight is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemoRun run;
        fs::create_directories(fs::path(run.Folder()) / "broken");
        if (c.json)
            std::ofstream(fs::path(run.Folder()) / "broken" / "terrain.json") << c.json;
        if (c.r32Bytes)
            std::ofstream(fs::path(run.Folder()) / "broken" / "height.r32") << std::string(c.r32Bytes, '\0');
        ASSERT_EQ(run.Tavrune("-seed:7 -load:broken -quitafterframe:2 2> stderr.txt"), 0);
        EXPECT_TRUE(Logged(run, std::string("*****ERROR***** broken")));
        EXPECT_TRUE(Logged(run, c.line));
        EXPECT_NE(run.ReadFile("stderr.txt").find(c.line), std::string::npos) << run.ReadFile("stderr.txt");
        // The demo's own terrain is built instead.
        EXPECT_TRUE(Logged(run, "New height map created"));
        EXPECT_EQ(run.LogMessages().back(), "INFO: Application terminated.");
    }
}

TEST(LoadRun, ASixteenBitRawRampKeepsMoreThan256Levels)
{
    DemoRun run;
    // 256 x 256 samples rising by 1 from west to east and by 256 from north to south.
    std::string raw;
    for (int i = 0; i < 256 * 256; ++i) {
        raw.push_back(static_cast<char>(i & 0xFF));
        raw.push_back(static_cast<char>(i >> 8));
    }
    std::ofstream(fs::path(run.Folder()) / "ramp.raw", std::ios::binary) << raw;
    ASSERT_EQ(run.Tavrune("-seed:7 -heightimage:ramp.raw -export:out -exporttexture:16 -quitafterframe:1"), 0);
    EXPECT_TRUE(Logged(run, "Heights: 16-bit RAW, 256 x 256"));
    const std::string r32 = run.ReadFile(OnlyFolderIn(run, "out") + "/height.r32");
    ASSERT_EQ(r32.size(), 256u * 256u * 4u);
    std::set<float> levels;
    for (std::size_t i = 0; i < r32.size(); i += 4) {
        float v;
        std::memcpy(&v, r32.data() + i, 4);
        levels.insert(v);
    }
    EXPECT_GT(levels.size(), 256u * 200u);
    // The noise is off for such a source: the ramp stands as it is.
    const std::string json = run.ReadFile(OnlyFolderIn(run, "out") + "/terrain.json");
    EXPECT_NE(json.find("\"heightUnit\": \"1 unit = 2184.5 16-bit steps\""), std::string::npos) << json;
}
