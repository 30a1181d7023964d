// The viewer: the framework's first-person fly camera with its per-frame update replaced so the
// view stays pitched down and upright, and the six view-frustum planes derived every frame for
// the terrain's patch culling.
#pragma once

#include "platform/framework/DXUTcamera.h"

class Camera : public CFirstPersonCamera {
public:
    static constexpr float kMaxPitch = 1.5207964f;  // pi/2 - 0.05 in single precision
    static constexpr float kMinPitch = 0.3f;

    Camera();
    ~Camera() override;

    void FrameMove(float elapsedTime) override;
    // Moves the eye straight up or down to `height`, keeping the view direction; the matrices
    // and the frustum follow at once, so the frame drawn next sees the eye where it now is.
    void SetEyeHeight(float height);
    void UpdateFrustum();
    // False only when the box lies wholly on the outer side of one plane.
    bool BoxInFrustum(const D3DXVECTOR3& min, const D3DXVECTOR3& max) const;

    const D3DXPLANE* Frustum() const { return frustum; }
    float Yaw() const { return m_fCameraYawAngle; }
    float Pitch() const { return m_fCameraPitchAngle; }

private:
    // The look-at point, view, camera world matrix and frustum of the eye looking along `ahead`.
    void LookAlong(const D3DXVECTOR3& ahead);

    // Left, right, top, bottom, near, far; inner side where a*x + b*y + c*z + d >= 0.
    D3DXPLANE frustum[6];
};
