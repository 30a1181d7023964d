// What the open lab shows of each frame besides its own controls: the seed and the command line
// that rebuild the scene as it is seen, the culling minimap, and where the erosion ran, drawn
// again only when the erosion's maps change.
#pragma once

#include <memory>
#include <optional>

#include "erosion/ErosionMaps.h"
#include "lab/TerrainLab.h"

class Camera;
class Terrain;

struct LabFrameFacts {
    std::optional<unsigned> rebuildingSeed;
    const Camera& camera;
    const Terrain* terrain;  // null when there is no scene
    int mapWidth;
    int mapHeight;
    std::shared_ptr<const ErosionMaps> erosionMaps;
};

class LabFrame {
public:
    void Show(TerrainLab& lab, const LabFrameFacts& facts);

private:
    std::shared_ptr<const ErosionMaps> erosionMapsShown;
};
