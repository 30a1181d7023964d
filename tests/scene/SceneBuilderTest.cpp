// The build on a device that keeps everything on the CPU, with no window.
#include "scene/SceneBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "heightfield/HeightMap.h"
#include "platform/gfx/NullDevice.h"
#include "support/SourceTreeRun.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"

namespace {

// Sets up a small request and a device for each test, which changes the request as it needs and
// calls Build. The results are read from the scene and from the notices in the report.
class SceneBuilding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp before the device exists, but TearDown still runs,
        // hence its null check.
        ASSERT_TRUE(tree.InSourceTree());
        device = CreateNullDevice();
        request.settings.mapSize = 64;
        request.settings.patches = 4;
        // Close to unit length: 3 times 0.577 squared is about 0.999.
        request.lightDirection = {-0.577f, -0.577f, 0.577f};
    }

    void TearDown() override
    {
        if (device)
            device->Release();
    }

    // Each call uses a new SceneBuilder, so between two builds in a test only the device and the
    // request carry over.
    std::optional<Scene> Build(SceneBuildReport& report) { return SceneBuilder(device).Build(request, report); }

    static std::vector<std::string> Problems(const SceneBuildReport& report)
    {
        std::vector<std::string> problems;
        for (const SceneNotice& notice : report.notices)
            if (notice.kind == SceneNotice::Kind::Problem)
                problems.push_back(notice.text);
        return problems;
    }

    // Copies the heights out so that two scenes can be compared by value. The scene must have been
    // built, because imageHeightMap is dereferenced unchecked.
    static std::vector<float> Heights(const Scene& scene)
    {
        const HeightMap& map = *scene.imageHeightMap;
        return std::vector<float>(map.heights, map.heights + static_cast<size_t>(map.width) * map.height);
    }

    SourceTreeRun tree;
    // The fixture owns this reference and gives it up in TearDown, after the scenes local to a
    // test are gone.
    IDirect3DDevice9* device = nullptr;
    SceneRequest request;
};

TEST_F(SceneBuilding, DrawsNoiseOnlyWhenLeftOpenAndBuildsTheSameWorldFromItsSeed)
{
    SceneBuildReport first;
    std::optional<Scene> drawn = Build(first);
    ASSERT_TRUE(drawn && drawn->Built());
    // The report carries a drawn seed only when the request named none; the second build below
    // names one and must leave it unset.
    ASSERT_TRUE(first.drawnNoiseSeed.has_value());
    EXPECT_EQ(*first.drawnNoiseSeed, drawn->noiseSeed);
    EXPECT_EQ(drawn->mapWidth, 64);
    // The setting counts patches along one side, so 4 gives 4 times 4.
    EXPECT_EQ(drawn->terrain->Patches().size(), 16u);
    EXPECT_NE(drawn->combinedTexture.Get(), nullptr);
    EXPECT_TRUE(Problems(first).empty());

    request.noiseSeed = drawn->noiseSeed;
    SceneBuildReport again;
    const std::optional<Scene> rebuilt = Build(again);
    ASSERT_TRUE(rebuilt && rebuilt->Built());
    EXPECT_FALSE(again.drawnNoiseSeed.has_value());
    // The floats are compared exactly, since the same seed must give the same heights to the last
    // bit.
    EXPECT_EQ(Heights(*rebuilt), Heights(*drawn));

    // The scene moves whole: what it owned is the new owner's, released once.
    Scene moved = std::move(*drawn);
    // Reading the moved-from scene is intended: it must know that it no longer holds anything.
    EXPECT_FALSE(drawn->Built());
    EXPECT_TRUE(moved.Built());
}

TEST_F(SceneBuilding, EditsKeptOverAResetAreInTheHeightsThePatchesAreCutFrom)
{
    request.noiseSeed = 7;
    // Stands in for edits saved over a reset by raising the first height to 55.
    request.restoreEdits = [](HeightMap& heights) { heights.heights[0] = 55.0f; };
    SceneBuildReport report;
    const std::optional<Scene> scene = Build(report);
    ASSERT_TRUE(scene && scene->Built());
    EXPECT_EQ(scene->imageHeightMap->heights[0], 55.0f);
    // The first patch covers that corner, so its upper bound can be 55 only if the edit was made
    // before the patches and their bounds were worked out.
    EXPECT_EQ(scene->terrain->Patches()[0]->bounds.max.y, 55.0f);
}

TEST_F(SceneBuilding, AHeightImageThatCannotBeReadFallsBackToTheDefaultWithAProblem)
{
    request.noiseSeed = 7;
    request.settings.heightImage = "no-such-image.png";
    SceneBuildReport report;
    const std::optional<Scene> scene = Build(report);
    ASSERT_TRUE(scene && scene->Built());
    EXPECT_TRUE(report.heightImageReset);
    // builtWith tells what was really used, so it holds the default image and not the name that
    // was asked for.
    EXPECT_EQ(report.builtWith.heightImage, LabSettings().heightImage);
    const std::vector<std::string> problems = Problems(report);
    // Exactly one problem is expected, and it must name the image so the user knows which setting
    // failed.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("no-such-image.png"), std::string::npos);
}

TEST_F(SceneBuilding, ACancelledBuildReturnsNoScene)
{
    const CancellableBuild build;
    // Cancelled before Build starts, so the result does not depend on how fast the build runs.
    CancelBuild();
    SceneBuildReport report;
    EXPECT_FALSE(Build(report).has_value());
}

}  // namespace
