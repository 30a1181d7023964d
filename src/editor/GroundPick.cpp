// The projection is D3DX's left-handed one, so a pixel's ray in view space is
// (ndcX / m11, ndcY / m22, 1), taken to the world by the inverse view.
#include "editor/GroundPick.h"

#include <cmath>

#include "camera/Camera.h"
#include "heightfield/HeightMap.h"
#include "lab/GroundClearance.h"
#include "terrain/Patch.h"
#include "terrain/Terrain.h"

namespace {

// Steps around the circle, 360 / 64 = 5.625 degrees each.
constexpr int kRingPoints = 64;
constexpr float kRingLift = 0.15f;

}  // namespace

std::optional<PickRay> RayThroughPixel(const Camera& camera, float x, float y, int width, int height)
{
    if (width <= 0 || height <= 0 || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    const D3DXMATRIX& projection = *camera.GetProjMatrix();
    if (projection.m[0][0] == 0.0f || projection.m[1][1] == 0.0f)
        return std::nullopt;
    // Pixels become -1 to 1 across the screen, with y turned over because pixel rows count
    // downwards. In an 800 x 600 buffer, pixel (200, 0) gives (-0.5, 1).
    const float ndcX = 2.0f * x / static_cast<float>(width) - 1.0f;
    const float ndcY = 1.0f - 2.0f * y / static_cast<float>(height);
    const D3DXVECTOR3 inView(ndcX / projection.m[0][0], ndcY / projection.m[1][1], 1.0f);
    D3DXMATRIX toWorld;
    if (!D3DXMatrixInverse(&toWorld, nullptr, camera.GetViewMatrix()))
        return std::nullopt;
    D3DXVECTOR3 direction;
    // Transformed as a direction, so the eye's position is left out here; it enters as the ray's
    // origin.
    D3DXVec3TransformNormal(&direction, &inView, &toWorld);
    const float length = D3DXVec3Length(&direction);
    // Written this way round so that a NaN length is refused as well.
    if (!(length > 0.0f))
        return std::nullopt;
    return PickRay{*camera.GetEyePt(), direction * (1.0f / length)};
}

std::optional<D3DXVECTOR3> PickGround(Terrain& terrain, const PickRay& ray)
{
    float nearest = INFINITY;
    for (Patch* patch : terrain.Patches()) {
        // The box test spares the costlier mesh test for patches the ray misses. The ray is passed
        // on unchanged, so boxes and meshes must be in world coordinates.
        if (!patch || !patch->mesh || !D3DXBoxBoundProbe(&patch->bounds.min, &patch->bounds.max, &ray.origin, &ray.direction))
            continue;
        BOOL hit = FALSE;
        float distance = 0.0f;
        // A failed call counts as a miss. With a unit direction the distance is in world units,
        // which the hit point below relies on.
        if (SUCCEEDED(D3DXIntersect(patch->mesh, &ray.origin, &ray.direction, &hit, nullptr, nullptr, nullptr,
                                    &distance, nullptr, nullptr)) &&
            hit && distance < nearest)
            nearest = distance;
    }
    if (!std::isfinite(nearest))
        return std::nullopt;
    return ray.origin + ray.direction * nearest;
}

std::vector<std::vector<D3DXVECTOR2>> BrushRingOnScreen(const HeightMap& ground, float x, float z, float radius,
                                                        const D3DXMATRIX& viewProjection, int width, int height)
{
    std::vector<std::vector<D3DXVECTOR2>> runs(1);
    // The last step repeats the first point, 65 in all, to close the ring.
    for (int k = 0; k <= kRingPoints; ++k) {
        const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(kRingPoints);
        const float px = x + radius * std::cos(angle), pz = z + radius * std::sin(angle);
        const std::optional<float> groundY = GroundHeightUnder(ground, px, pz);
        D3DXVECTOR4 clip;
        const D3DXVECTOR3 world(px, groundY.value_or(0.0f) + kRingLift, pz);
        D3DXVec3Transform(&clip, &world, &viewProjection);
        // At or behind the eye, dividing by w would throw the point far off or mirror it. A new
        // run is begun only if the current one has points, so a long gap leaves one empty run, not
        // many.
        if (!groundY || clip.w <= 0.01f) {
            if (!runs.back().empty())
                runs.emplace_back();
            continue;
        }
        runs.back().emplace_back((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width),
                                 (0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(height));
    }
    std::vector<std::vector<D3DXVECTOR2>> drawn;
    // A lone point between two gaps makes no line and is dropped, as is an empty run; the result
    // may be empty.
    for (auto& run : runs)
        if (run.size() >= 2)
            drawn.push_back(std::move(run));
    return drawn;
}
