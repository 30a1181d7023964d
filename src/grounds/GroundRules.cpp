// The thresholds are in world units for slopes and soil and in shares of the maximum height for
// heights, so the same rules fit a flat 10-high map and a 200-high range. Snow's band sits above
// the height at which Terrain.fx melts snow to rock on the demo's own 30-high maps.
#include "grounds/GroundRules.h"

#include <algorithm>

namespace {

float SmoothStep(float a, float b, float x)
{
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Band(float x, float low, float high, float soft)
{
    return SmoothStep(low - soft, low + soft, x) * (1.0f - SmoothStep(high - soft, high + soft, x));
}

}  // namespace

GroundWeights WeighGrounds(const GroundSite& s)
{
    const float h = s.maxHeight > 0.0f ? s.height / s.maxHeight : 0.0f;
    const float gentle = 1.0f - SmoothStep(0.3f, 0.65f, s.slope);
    const float steep = SmoothStep(0.45f, 0.8f, s.slope) * (1.0f - SmoothStep(1.2f, 1.6f, s.slope));
    const float sheer = SmoothStep(1.2f, 1.6f, s.slope);
    const float low = 1.0f - SmoothStep(0.02f, 0.07f, h);
    const float settled = SmoothStep(0.08f, 0.4f, s.deposition);
    const float wet = SmoothStep(0.45f, 0.8f, s.flow);
    const float sunny = SmoothStep(-0.1f, 0.6f, s.sunward);
    const float snowLine = SmoothStep(0.47f, 0.6f, h);

    GroundWeights w{};
    w[kSand] = low * gentle * 0.6f + settled * low * 1.5f + wet * low * 1.5f;
    w[kDirt] = wet * (1.0f - low) * (1.0f - sheer) * 1.5f;
    w[kGravel] = settled * (1.0f - low) * (1.0f - wet) * 1.5f;
    const float openGround = gentle * (1.0f - wet) * (1.0f - settled) * (1.0f - snowLine);
    w[kGrass] = openGround * Band(h, 0.0f, 0.42f, 0.08f) * (1.0f - 0.5f * low);
    w[kDryGrass] = openGround * Band(h, 0.3f, 0.6f, 0.06f) * sunny;
    w[kMoss] = openGround * Band(h, 0.2f, 0.55f, 0.06f) * (1.0f - sunny) * 0.8f;
    w[kRock] = steep * (1.0f - 0.6f * settled) + gentle * snowLine * (1.0f - sunny) * 0.4f;
    w[kCliff] = sheer;
    w[kSnow] = snowLine * gentle * (0.5f + sunny) * 2.0f;
    return w;
}

Ground StrongestGround(const GroundWeights& weights)
{
    return static_cast<Ground>(std::max_element(weights.begin(), weights.end()) - weights.begin());
}
