// The one place a scene's build is ordered: the height source (with its fall-back to the
// default image), the noise, the erosion, the edits kept over a device reset, the terrain with
// its light map, the grounds and an opened folder's blend maps, each step with its share of the
// progress bar and a cancel check. It changes nothing outside the scene it returns: what the
// lab or the HUD should say about it comes back in the report, for the caller to show.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lab/LabSettings.h"
#include "layers/LayerStack.h"
#include "platform/gfx/D3DX9.h"
#include "scene/LoadedTerrain.h"
#include "scene/Scene.h"

struct SceneRequest {
    LabSettings settings;
    // The direction in which the light travels (the host light's).
    std::array<float, 3> lightDirection{};
    // The noise to make again; none draws a new one, rand() modulo 2000, at the noise's step.
    std::optional<int> noiseSeed;
    // Leaves the erosion out, for the frames to run where the user watches (the open lab).
    bool erosionInFrames = false;
    // Whether the scene this one replaces took its grounds from the terrain (for the lab's note).
    bool groundsFromTerrainBefore = false;
    // The export folder the settings were taken from, whose blend maps go over the built ones.
    const LoadedTerrain* loaded = nullptr;
    // Laid over the finished heights, erosion included, before the patches are cut: the edits a
    // device reset keeps.
    std::function<void(HeightMap&)> restoreEdits;
    // The hand work laid over the base: sculpt layers over the heights once eroded, paint
    // layers over the grounds.
    const LayerStack* layers = nullptr;
};

// A line for the user, in the order the build met it.
struct SceneNotice {
    enum class Kind {
        Problem,  // replaces the lab's status line and shows in the HUD
        Note,     // added to the lab's status lines
    };
    Kind kind;
    std::string text;
};

struct SceneBuildReport {
    // The settings the scene was built with: the request's, less a height image that failed.
    LabSettings builtWith;
    bool heightImageReset = false;
    // The noise seed drawn at the noise's step, when the request left it open.
    std::optional<int> drawnNoiseSeed;
    // A full-precision source's larger side and its one-line summary; none for 8-bit images.
    std::optional<int> fullPrecisionSide;
    std::string sourceSummary;
    std::vector<SceneNotice> notices;
};

class SceneBuilder {
public:
    explicit SceneBuilder(IDirect3DDevice9* device) : device(device) {}

    // The scene the request describes, or none when the user cancelled the build (whatever was
    // made of it is released).
    std::optional<Scene> Build(const SceneRequest& request, SceneBuildReport& report);

private:
    // Reads the height source into the final heights: 8-bit images through the grey-image
    // loader, 16-bit and raw heights at full precision. `problem` says why it failed, when the
    // reader knows.
    HRESULT LoadHeightSource(Scene& scene, const LabSettings& settings, SceneBuildReport& report, std::string& problem);
    void ErodeHeights(Scene& scene, const LabSettings& settings);

    IDirect3DDevice9* device;
};
