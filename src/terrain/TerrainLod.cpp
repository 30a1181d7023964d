// The terrain's level of detail: each frame, a level per patch from its distance to the eye,
// and the levels of a patch's four neighbours, which its edges must follow.
#include "camera/Camera.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"

void Terrain::ChoosePatchLevels(const Camera& camera)
{
    D3DVIEWPORT9 viewport{};
    if (!device || FAILED(device->GetViewport(&viewport)))
        viewport.Height = 0;
    // The projection's second diagonal element is the focal length for a height of 2.
    const float pixelsPerUnit = camera.GetProjMatrix()->m[1][1] * static_cast<float>(viewport.Height) * 0.5f;
    const D3DXVECTOR3 eye = *camera.GetEyePt();
    patchLevels.assign(patches.size(), 0);
    for (size_t index = 0; index < patches.size(); ++index) {
        const Patch* patch = patches[index];
        const int maxLevel = PatchMaxLevel(patch->x1 - patch->x0, patch->z1 - patch->z0);
        patchLevels[index] = LevelForDistance(DistanceToBox(eye, patch->bounds), pixelsPerUnit, lodMaxStepPixels, maxLevel);
    }
}

EdgeLevels Terrain::NeighbourLevels(size_t patchIndex) const
{
    // Row j of patches lies at lower z than row j + 1: a patch's south edge (its first grid row)
    // is the north edge of the patch one row before it.
    const long long n = patchesPerSide;
    const long long row = static_cast<long long>(patchIndex) / n;
    const long long column = static_cast<long long>(patchIndex) % n;
    const auto levelAt = [&](long long r, long long c) {
        if (r < 0 || c < 0 || r >= n || c >= n)
            return 0;
        const size_t index = static_cast<size_t>(r * n + c);
        return index < patchLevels.size() && patches[index]->mesh ? patchLevels[index] : 0;
    };
    EdgeLevels levels{};
    levels[kSouthEdge] = levelAt(row - 1, column);
    levels[kNorthEdge] = levelAt(row + 1, column);
    levels[kWestEdge] = levelAt(row, column - 1);
    levels[kEastEdge] = levelAt(row, column + 1);
    return levels;
}
