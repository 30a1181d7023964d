// What a device reset keeps of the scene besides the lab's settings and the sun: a reset (a
// resize, full screen, F3, a device change) rebuilds the same world from it, while the space bar
// and "New seed" forget it and draw a new one.
#pragma once

#include <optional>

#include "scene/LoadedTerrain.h"
#include "lab/LabSettings.h"

struct SceneRecord {
    // The -seed the run was started with: it decides the run's first noise only.
    std::optional<unsigned> startSeed;
    // The noise of the scene built; none before the first build and after ForgetWorld().
    std::optional<int> noiseSeed;
    // How many times the run drew new noise; the first draw is the one a -seed given at start
    // decides.
    int noiseDraws = 0;
    // The lab's settings the scene was built with: what the lab goes back to when the build
    // meant to replace the scene is cancelled.
    LabSettings builtWith;
    // The export folder the scene was opened from, while its heights are the scene's.
    std::optional<LoadedTerrain> loaded;

    void ForgetWorld() { noiseSeed.reset(); }
    // The next build rebuilds the folder's terrain: its heights, blend maps and noise seed.
    void AdoptFolder(const FolderToOpen& folder);
    // The -seed that rebuilds a scene of noise `sceneNoiseSeed` built from this record; none
    // when no seed draws that noise.
    std::optional<unsigned> RebuildingSeed(int sceneNoiseSeed) const;
};
