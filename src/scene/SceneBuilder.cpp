/*
 * Builds a scene in a fixed order, each step working on the heights the previous one left: source,
 * noise, erosion, sculpt layers, restored edits, then terrain and grounds. The heights must be
 * final before the terrain is made, since its patches and light map come from them. The work is
 * done on a local Scene, so a cancelled build returns none and the destructor frees what was made.
 * Failures of the height source don't stop the build; they go into the report as notices.
 */
#include "scene/SceneBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/ProgressSpan.h"
#include "diagnostics/QuitRequest.h"
#include "diagnostics/Utilities.h"
#include "erosion/HeightMapErosion.h"
#include "heightsource/HeightSource.h"
#include "platform/framework/CommandLineOptions.h"
#include "scene/SceneGrounds.h"
#include "threads/ThreadPool.h"

namespace {

constexpr const char* kProgressText = "Constructing terrain... ";
constexpr const char* kErosionProgressText = "Eroding terrain... ";
// Where each step of a build ends on the progress bar, by the share of the time it takes: the
// terrain (patches and the light map) is nearly all of it at every map size.
constexpr float kBuildStarted = 0.0f;
// These shares must rise in the order of the steps, or the bar would run backwards.
constexpr float kMapSized = 0.01f;
constexpr float kImageLoaded = 0.03f;
constexpr float kNoiseMade = 0.1f;
// With erosion asked for, it takes about as long as the terrain at the demo's size.
constexpr float kEroded = 0.5f;
// The last 3% is left for the grounds, the paint layers and the combined picture.
constexpr float kTerrainMade = 0.97f;

}  // namespace

std::optional<Scene> SceneBuilder::Build(const SceneRequest& request, SceneBuildReport& report)
{
    // A copy, because a failed height image is replaced by the default one below and the request
    // must stay as it was.
    LabSettings settings = request.settings;
    const auto problem = [&report](const std::string& text) {
        report.notices.push_back({SceneNotice::Kind::Problem, text});
    };
    Scene scene;
    ShowProgress(kProgressText, kBuildStarted);
    scene.mapWidth = scene.mapHeight = settings.mapSize;
    ShowProgress(kProgressText, kMapSized);

    scene.imageHeightMap = std::make_unique<HeightMap>(scene.mapWidth, scene.mapHeight, settings.maxHeight);
    std::string sourceProblem;
    HRESULT heightImageLoaded = LoadHeightSource(scene, settings, report, sourceProblem);
    // The default image is tried only when another one failed; if the default itself fails, a
    // second try would be pointless.
    if (FAILED(heightImageLoaded) && settings.heightImage != LabSettings().heightImage) {
        // sourceProblem is filled only by the full-precision reader, so a failed 8-bit image gets
        // the general option message instead.
        const std::string line =
            sourceProblem.empty()
                ? OptionProblemLine("-heightimage:" + settings.heightImage, "expects an image file the loader reads")
                : sourceProblem;
        std::cerr << line << '\n';
        problem(line);
        settings.heightImage = LabSettings().heightImage;
        report.heightImageReset = true;
        heightImageLoaded = LoadHeightSource(scene, settings, report, sourceProblem);
    }
    // Reached with a failure only when the default image failed as well; the build goes on with
    // flat ground.
    if (FAILED(heightImageLoaded))
        problem("No height image (" + settings.heightImage + "): the ground is flat");
    // Taken before the noise and erosion change the heights, so this picture shows the source
    // alone.
    scene.imageHeightMap->CreateTexture(device, scene.heightMapTexture.Out());
    // Recorded after the fall-back, so it names the image that was used.
    report.builtWith = settings;
    ShowProgress(kProgressText, kImageLoaded);
    if (BuildCancelled())
        return std::nullopt;

    scene.randomHeightMap = std::make_unique<HeightMap>(scene.mapWidth, scene.mapHeight, settings.maxHeight);
    if (request.noiseSeed) {
        scene.noiseSeed = *request.noiseSeed;
    } else {
        // Draws from the program's global sequence, and only when the request gives no seed.
        // Another rand() call earlier in the build would change which terrain a given srand seed
        // makes. The result lies in 0 .. 1999, the range SeedGivingNoiseSeed accepts.
        scene.noiseSeed = std::rand() % 2000;
        report.drawnNoiseSeed = scene.noiseSeed;
    }
    scene.randomHeightMap->GenerateRandom(scene.noiseSeed, settings.scale, settings.persistence, settings.octaves);
    // The noise and its picture are made even when the noise is not multiplied in, so the
    // thumbnail is there either way.
    scene.randomHeightMap->CreateTexture(device, scene.noiseTexture.Out());
    if (NoiseMultiplies(settings, scene.heightsAtFullPrecision))
        scene.imageHeightMap->Combine(*scene.randomHeightMap);
    ShowProgress(kProgressText, kNoiseMade);
    if (BuildCancelled())
        return std::nullopt;
    const bool erodeNow = settings.erosion.Enabled() && !request.erosionInFrames;
    if (erodeNow) {
        {
            // The inner braces end this span before the terrain's begins; while it lives, the
            // erosion's progress takes the bar from 0.1 to 0.5.
            const ProgressSpan erosionShare(kNoiseMade, kEroded);
            ErodeHeights(scene, settings);
        }
        if (BuildCancelled())
            return std::nullopt;
    }
    HeightMap& heights = *scene.imageHeightMap;
    // Sculpt layers go over the eroded ground, so water never carves them. The lowest and highest
    // heights are measured again only when ApplyHeights reports true.
    if (request.layers && heights.heights &&
        request.layers->ApplyHeights(heights.heights, heights.width, heights.height, heights.maxHeight))
        heights.MeasureExtremes();
    if (request.restoreEdits)
        request.restoreEdits(heights);

    scene.terrain = std::make_unique<Terrain>();
    {
        // Without erosion the terrain's share starts at 0.1 rather than 0.5, so the bar has no
        // jump.
        const ProgressSpan terrainShare(erodeNow ? kEroded : kNoiseMade, kTerrainMade);
        scene.terrain->Init(device, scene.imageHeightMap.get(), request.lightDirection.data(),
                            PatchesForMap(settings.patches, settings.mapSize));
    }
    // A folder's own blend maps go over the painted ones: they may have been painted by hand.
    if (PaintGroundsFromTerrain(device, scene, settings))
        if (const std::optional<std::string> note = GroundsChangeNote(settings, request.groundsFromTerrainBefore))
            report.notices.push_back({SceneNotice::Kind::Note, *note});
    // Must follow the painting from the terrain, which would otherwise cover the folder's maps. A
    // refused map becomes a notice and the build continues.
    if (request.loaded)
        for (const std::string& refused : ApplyLoadedBlendMaps(device, scene, *request.loaded, settings))
            problem(refused);
    // Paint layers come last, so the hand work lies over both the painted grounds and the folder's
    // maps.
    if (request.layers)
        ApplyPaintLayers(scene, *request.layers);
    if (BuildCancelled())
        return std::nullopt;
    scene.imageHeightMap->CreateTexture(device, scene.combinedTexture.Out());
    ShowProgress(kProgressText, kTerrainMade);
    return scene;
}

HRESULT SceneBuilder::LoadHeightSource(Scene& scene, const LabSettings& settings, SceneBuildReport& report,
                                       std::string& problem)
{
    // Build may call this twice, so whatever a failed first try left in the scene or the report is
    // cleared first.
    problem.clear();
    scene.heightsAtFullPrecision = false;
    scene.heightUnit.clear();
    report.fullPrecisionSide.reset();
    report.sourceSummary.clear();
    // This path leaves the full-precision flag false and the unit empty, which is how later steps
    // recognise an 8-bit image.
    if (!IsFullPrecisionSource(settings.heightImage))
        return scene.imageHeightMap->LoadFromImage(device, settings.heightImage.c_str());
    HeightSource source;
    if (!ReadHeightSource(settings.heightImage, source, problem)) {
        LOG_ERROR("Failed to load height source: " << problem);
        return E_FAIL;
    }
    // The flag, unit and summary are set only once the heights are adopted, so a failure leaves
    // them cleared.
    if (!scene.imageHeightMap->AdoptElevations(HeightsForMap(source, scene.imageHeightMap->width, settings.maxHeight)))
        return E_FAIL;
    scene.heightsAtFullPrecision = true;
    scene.heightUnit = HeightUnitText(source, settings.maxHeight);
    report.fullPrecisionSide = std::max(source.grid.width, source.grid.height);
    report.sourceSummary = "Heights: " + source.summary + "; " + scene.heightUnit;
    LOG_INFO(report.sourceSummary);
    return S_OK;
}

void SceneBuilder::ErodeHeights(Scene& scene, const LabSettings& settings)
{
    // Called with the share done so far; returning false asks the erosion to stop, on a cancel or
    // when the program is quitting.
    const auto keepGoing = [](float done) {
        ShowProgress(kErosionProgressText, done);
        return !BuildCancelled() && !QuitRequested();
    };
    // When no maps come back, erosionMaps stays null, which marks the scene as not eroded.
    if (std::optional<ErosionMaps> maps =
            ErodeHeightMap(*scene.imageHeightMap, settings.erosion, SharedThreadPool(), keepGoing))
        scene.erosionMaps = std::make_shared<const ErosionMaps>(std::move(*maps));
}
