// The replaced per-frame update and the frustum test. Statements here log as ".\Camera".
#include "camera/Camera.h"

#include "diagnostics/Logger.h"

// The starting pitch of 0.5 lies inside kMinPitch..kMaxPitch, so the first FrameMove does not make
// the view jump. The boundary also keeps the eye at a height of at least 2.5 while clipping is on.
Camera::Camera()
{
    LOG_DEBUG("Camera constructor called.");
    m_vMinBoundary = D3DXVECTOR3(-175.0f, 2.5f, -175.0f);
    m_vMaxBoundary = D3DXVECTOR3(175.0f, 50.0f, 175.0f);
    m_bClipToBoundary = true;
    m_fCameraYawAngle = 0.5f;
    m_fCameraPitchAngle = 0.5f;
}

Camera::~Camera()
{
    LOG_DEBUG("Camera destructor called.");
}

void Camera::FrameMove(float elapsedTime)
{
    elapsedTime = CameraElapsedTime(elapsedTime);

    if (ActsThisFrame(m_aKeys[CAM_RESET]))
        Reset();

    const bool rotating = IsRotating();
    // Input is read before UpdateVelocity, which turns it into the velocities used below.
    GetInput(m_bEnablePositionMovement, rotating, true, m_bResetCursorAfterMove);
    UpdateVelocity(elapsedTime);

    const D3DXVECTOR3 positionDelta = m_vVelocity * elapsedTime;

    // Outside a drag or right-stick movement the rotation velocity is ignored, so any left over
    // does not go on turning the view. It is added without elapsedTime, unlike the movement above.
    if (rotating || m_vGamePadRightThumb.x != 0.0f || m_vGamePadRightThumb.z != 0.0f) {
        m_fCameraYawAngle += m_vRotVelocity.x;
        m_fCameraPitchAngle += m_bInvertPitch ? -m_vRotVelocity.y : m_vRotVelocity.y;
    }
    // Positive pitch looks down. The upper limit stops just short of straight down, where the view
    // direction would be parallel to the up vector and the look-at matrix would break down; the
    // lower one keeps the view below the horizon.
    if (m_fCameraPitchAngle > kMaxPitch)
        m_fCameraPitchAngle = kMaxPitch;
    if (m_fCameraPitchAngle < kMinPitch)
        m_fCameraPitchAngle = kMinPitch;

    D3DXMATRIX rotation;
    D3DXMatrixRotationYawPitchRoll(&rotation, m_fCameraYawAngle, m_fCameraPitchAngle, 0.0f);

    const D3DXVECTOR3 localAhead(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 worldAhead;
    // Must be computed before the rotation is replaced below, or the view itself would lose its
    // pitch along with the movement.
    D3DXVec3TransformCoord(&worldAhead, &localAhead, &rotation);

    // Without vertical movement, moving forward stays level whatever the pitch.
    if (!m_bEnableYAxisMovement)
        D3DXMatrixRotationYawPitchRoll(&rotation, m_fCameraYawAngle, 0.0f, 0.0f);

    D3DXVECTOR3 worldDelta;
    D3DXVec3TransformCoord(&worldDelta, &positionDelta, &rotation);
    m_vEye += worldDelta;
    if (m_bClipToBoundary)
        ConstrainToBoundary(&m_vEye);

    LookAlong(worldAhead);
}

void Camera::SetEyeHeight(float height)
{
    // Taken before the eye moves; afterwards the difference would include the height change and
    // tilt the view.
    const D3DXVECTOR3 ahead = m_vLookAt - m_vEye;
    m_vEye.y = height;
    LookAlong(ahead);
}

void Camera::LookAlong(const D3DXVECTOR3& ahead)
{
    m_vLookAt = m_vEye + ahead;

    const D3DXVECTOR3 worldUp(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_mView, &m_vEye, &m_vLookAt, &worldUp);
    D3DXMatrixInverse(&m_mCameraWorld, nullptr, &m_mView);

    // The planes come from the view matrix just built, so this has to be last.
    UpdateFrustum();
}

// With row vectors, clip x, y, z and w are the dot products of a point with the columns of view
// times projection. A visible point has -w <= x <= w, so w + x >= 0 gives the left plane, c4 + c1,
// and w - x >= 0 the right one, c4 - c1. Call it again after a change to the projection alone.
void Camera::UpdateFrustum()
{
    D3DXMATRIX m;
    D3DXMatrixMultiply(&m, &m_mView, &m_mProj);

    auto column = [&m](int j) { return D3DXPLANE(m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]); };
    auto sum = [](const D3DXPLANE& p, const D3DXPLANE& q) { return D3DXPLANE(p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d); };
    auto difference = [](const D3DXPLANE& p, const D3DXPLANE& q) {
        return D3DXPLANE(p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d);
    };
    const D3DXPLANE c1 = column(0), c2 = column(1), c3 = column(2), c4 = column(3);

    frustum[0] = sum(c4, c1);
    frustum[1] = difference(c4, c1);
    frustum[2] = difference(c4, c2);
    frustum[3] = sum(c4, c2);
    frustum[4] = sum(c4, c3);
    frustum[5] = difference(c4, c3);
    for (D3DXPLANE& plane : frustum)
        D3DXPlaneNormalize(&plane, &plane);
}

// Tests each plane separately, so a box near a frustum corner can pass although no part of it is
// visible; that costs some drawing but leaves no holes.
bool Camera::BoxInFrustum(const D3DXVECTOR3& min, const D3DXVECTOR3& max) const
{
    const D3DXVECTOR3 corners[8] = {
        {min.x, min.y, min.z}, {max.x, min.y, min.z}, {min.x, max.y, min.z}, {max.x, max.y, min.z},
        {min.x, min.y, max.z}, {max.x, min.y, max.z}, {min.x, max.y, max.z}, {max.x, max.y, max.z},
    };
    for (const D3DXPLANE& plane : frustum) {
        bool anyInside = false;
        for (const D3DXVECTOR3& corner : corners) {
            if (plane.a * corner.x + plane.b * corner.y + plane.c * corner.z + plane.d >= 0.0f) {
                anyInside = true;
                break;
            }
        }
        if (!anyInside)
            return false;
    }
    return true;
}
