// One thread is enough here and keeps the tool simple; the erosion gives the same bytes on any.
#include "generate_media/Carving.h"

#include <vector>

#include "erosion/ErosionRun.h"
#include "grounds/GroundPainting.h"
#include "threads/ThreadPool.h"

namespace media {

// Runs the program's erosion and ground painting on a relief. Both take heights in world units, so
// Carve and PaintGrounds first multiply by heightScale; Carve then divides the eroded ground by
// it, so it must not be zero. Carve's result is the input of PaintGrounds, which should get the
// same scale.
CarvedRelief Carve(const Relief& relief, float heightScale)
{
    std::vector<float> world(relief.height.size());
    for (std::size_t i = 0; i < world.size(); ++i)
        world[i] = relief.height[i] * heightScale;
    ErosionSettings settings;
    settings.iterations = kLabErosionIterations;
    ThreadPool pool(1);
    ErosionRun run(world.data(), relief.size, relief.size, settings);
    run.Advance(settings.iterations, pool);
    CarvedRelief carved;
    carved.relief = relief;
    for (std::size_t i = 0; i < world.size(); ++i)
        carved.relief.height[i] = run.Ground()[i] / heightScale;
    // Quantising here means the painting later measures the stored heights, not finer ones.
    carved.relief = Quantised(carved.relief);
    carved.erosion = run.Maps();
    return carved;
}

std::array<Image, 3> PaintGrounds(const CarvedRelief& carved, float heightScale,
                                  const std::array<float, 3>& lightDirection)
{
    const int n = carved.relief.size;
    std::vector<float> world(carved.relief.height.size());
    for (std::size_t i = 0; i < world.size(); ++i)
        world[i] = carved.relief.height[i] * heightScale;
    GroundHeights ground;
    // ground only points at world and at the erosion maps, so both must outlive the painting call.
    ground.heights = world.data();
    ground.width = ground.height = n;
    ground.maxHeight = heightScale;
    // Light travelling along (1, -1, 1) comes from a sun towards (-1, 1, -1), hence the sign
    // change.
    ground.directionToSun = {-lightDirection[0], -lightDirection[1], -lightDirection[2]};
    ground.erosion = &carved.erosion;
    ThreadPool pool(1);
    const BlendImages painted = PaintBlendMaps(ground, pool);
    std::array<Image, 3> maps;
    for (int k = 0; k < 3; ++k) {
        maps[static_cast<std::size_t>(k)] = Image(n, n, 3);
        maps[static_cast<std::size_t>(k)].bytes = painted.rgb[static_cast<std::size_t>(k)];
    }
    return maps;
}

}  // namespace media
