// The camera's yaw and pitch of a view, as its framework reads them from an eye and a look-at
// point, and the look direction of the clamped pitch at the same yaw.
#include "lab/StartView.h"

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"

namespace {

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

std::string Degrees(double radians)
{
    // To a tenth of a degree: 0.2 radians are 11.459 degrees and read "11.5".
    return OptionNumber(std::round(radians / kDegrees * 10.0) / 10.0);
}

std::string PointText(const WorldPoint& point)
{
    return OptionNumber(point[0]) + "," + OptionNumber(point[1]) + "," + OptionNumber(point[2]);
}

}  // namespace

std::optional<std::string> PitchLimitNote(const WorldPoint& eye, const WorldPoint& lookAt, float minPitch,
                                          float maxPitch)
{
    const float x = lookAt[0] - eye[0], y = lookAt[1] - eye[1], z = lookAt[2] - eye[2];
    const float flat = std::sqrt(x * x + z * z);
    // Negated because the camera counts pitch downwards: from (0, 10, 0) to (0, 0, 10), y is -10
    // and flat is 10, which gives 45 degrees down. Equal points give atan2(0, 0), a level view.
    const float pitch = -std::atan2(y, flat);
    if (pitch >= minPitch && pitch <= maxPitch)
        return std::nullopt;
    const float taken = std::clamp(pitch, minPitch, maxPitch);
    // The heading is kept and only the pitch changes. A view straight down has no heading;
    // atan2(0, 0) then turns it towards +z.
    const float yaw = std::atan2(x, z);
    // The inverse of the two angles above, with the sign of y turned back.
    const WorldPoint ahead = {std::cos(taken) * std::sin(yaw), -std::sin(taken), std::cos(taken) * std::cos(yaw)};
    const CommandLineView view = ViewForCommandLine(eye, ahead);
    const std::string looks = pitch < 0.0f    ? "looks " + Degrees(-pitch) + " degrees up"
                              : pitch == 0.0f ? "looks level"
                                              : "looks " + Degrees(pitch) + " degrees down";
    return "-eye/-lookat: the view " + looks + "; the camera looks down from " + Degrees(minPitch) + " to " +
           Degrees(maxPitch) + " degrees and takes -eye:" + PointText(view.eye) + " -lookat:" +
           PointText(view.lookAt);
}

std::optional<std::string> ApplyStartView(Camera& camera, const std::optional<WorldPoint>& eye,
                                          const std::optional<WorldPoint>& lookAt)
{
    // With neither option given the camera is not touched.
    if (!eye && !lookAt)
        return std::nullopt;
    const D3DXVECTOR3* eyeNow = camera.GetEyePt();
    const D3DXVECTOR3* lookAtNow = camera.GetLookAtPt();
    // Both points are copied out before SetViewParams changes the camera.
    const WorldPoint e = eye.value_or(WorldPoint{eyeNow->x, eyeNow->y, eyeNow->z});
    const WorldPoint l = lookAt.value_or(WorldPoint{lookAtNow->x, lookAtNow->y, lookAtNow->z});
    D3DXVECTOR3 newEye(e[0], e[1], e[2]);
    D3DXVECTOR3 newLookAt(l[0], l[1], l[2]);
    camera.SetViewParams(&newEye, &newLookAt);
    // Worked out from the requested points, not read back from the camera, so the limits passed
    // must be the ones the camera applies.
    return PitchLimitNote(e, l, Camera::kMinPitch, Camera::kMaxPitch);
}
