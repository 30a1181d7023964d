// The lab's erosion, run a few steps a frame on the scene already shown, so that the user
// watches the ground being carved: the patches follow the heights every few steps, and the end
// (finished, or stopped keeping what it eroded) leaves the scene as a build's erosion would,
// with its maps, exact light map and combined picture. Nothing here talks to the lab.
#pragma once

#include <memory>
#include <optional>

#include "erosion/ErosionRun.h"
#include "erosion/ErosionSettings.h"
#include "platform/gfx/D3DX9.h"
#include "scene/Scene.h"

class ErosionInFrames {
public:
    // Starts on the scene's final heights. False, logged, when the run's memory cannot be had:
    // the scene is left as it was.
    bool Start(const Scene& scene, const ErosionSettings& settings);
    bool Running() const { return run != nullptr; }
    float Progress() const { return run ? run->Progress() : 0.0f; }
    // Runs this frame's steps and cuts the patches again from the ground they left. False once
    // every step is done: End then keeps the finished terrain.
    bool Advance(Scene& scene);
    // Stops here and keeps what was eroded. The steps done; none when nothing was running.
    std::optional<int> End(IDirect3DDevice9* device, Scene& scene);
    // Forgets the run without touching the scene (the scene is going).
    void Drop() { run.reset(); }

private:
    std::unique_ptr<ErosionRun> run;
};
