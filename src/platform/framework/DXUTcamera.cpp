// Camera input and motion: window messages fill the key and button state, GetInput and
// UpdateVelocity turn it into velocity and rotation, FrameMove places the first-person eye.
#include "platform/framework/DXUTcamera.h"

#include <cmath>
#include <limits>

#include "platform/framework/DXUT.h"
#include "platform/framework/GamePad.h"

namespace {

// Angle in radians added per frame for one unit of stick deflection. Elapsed time plays no part:
// at 60 frames a second, one unit turns 1.2 radians a second.
constexpr float kGamePadRotationScale = 0.02f;

// The right and bottom edges are outside: a rectangle from 0 to 100 takes 99 but not 100.
bool PointInRect(const RECT& rc, POINT pt)
{
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

float LengthSq(const D3DXVECTOR3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

// Leaves a usable camera before any setter is called: at the origin, looking along +z with yaw and
// pitch 0, and a 45 degree field of view. The qualified calls run this class's versions whatever a
// derived class overrides.
CBaseCamera::CBaseCamera()
{
    // The widest possible rectangle, so until it is narrowed a button press anywhere can start a
    // drag.
    constexpr LONG lowest = std::numeric_limits<LONG>::min();
    constexpr LONG highest = std::numeric_limits<LONG>::max();
    m_rcDrag = RECT{lowest, lowest, highest, highest};
    m_vMinBoundary = D3DXVECTOR3(-1.0f, -1.0f, -1.0f);
    m_vMaxBoundary = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 lookAt(0.0f, 0.0f, 1.0f);
    CBaseCamera::SetViewParams(&eye, &lookAt);
    CBaseCamera::SetProjParams(D3DX_PI / 4.0f, 1.0f, 1.0f, 1000.0f);
}

// Only records input; the camera moves later, in FrameMove. TRUE is returned just for a button
// press inside m_rcDrag, and everything else, keys included, returns FALSE.
LRESULT CBaseCamera::HandleMessages(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_KEYDOWN: {
        const D3DUtil_CameraKeys key = MapKey(static_cast<UINT>(wParam));
        // The check for a key already down skips auto-repeat, so m_cKeysDown counts each action
        // once. Keys mapped to the same action share one slot: with W and the up arrow both held,
        // the count is 1 and releasing either ends the hold.
        if (key != CAM_UNKNOWN && key < CAM_MAX_KEYS && !IsKeyDown(m_aKeys[key])) {
            m_aKeys[key] = KEY_WAS_DOWN_MASK | KEY_IS_DOWN_MASK | KEY_PRESSED_SINCE_READ_MASK;
            ++m_cKeysDown;
        }
        break;
    }
    case WM_KEYUP: {
        const D3DUtil_CameraKeys key = MapKey(static_cast<UINT>(wParam));
        // A release with no recorded press, such as a key already held when the window got the
        // focus, must not take the count below zero.
        if (key != CAM_UNKNOWN && key < CAM_MAX_KEYS && IsKeyDown(m_aKeys[key])) {
            // Only the down bit goes. The pressed-since-read bit stays until GetInput clears it,
            // so a tap that begins and ends between two frames is not lost.
            m_aKeys[key] &= static_cast<BYTE>(~KEY_IS_DOWN_MASK);
            --m_cKeysDown;
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!PointInRect(m_rcDrag, pt))
            break;
        if (uMsg == WM_LBUTTONDOWN || uMsg == WM_LBUTTONDBLCLK)
            m_nCurrentButtonMask |= MOUSE_LEFT_BUTTON;
        else if (uMsg == WM_MBUTTONDOWN || uMsg == WM_MBUTTONDBLCLK)
            m_nCurrentButtonMask |= MOUSE_MIDDLE_BUTTON;
        else
            m_nCurrentButtonMask |= MOUSE_RIGHT_BUTTON;
        // A drag measures from where it starts, not from wherever the pointer last moved.
        m_ptLastMousePosition = pt;
        m_vPendingMouseDelta = D3DXVECTOR2(0.0f, 0.0f);
        return TRUE;
    }
    // Releases are not tested against m_rcDrag, so a drag that ends outside the rectangle still
    // ends.
    case WM_LBUTTONUP:
        m_nCurrentButtonMask &= ~MOUSE_LEFT_BUTTON;
        break;
    case WM_MBUTTONUP:
        m_nCurrentButtonMask &= ~MOUSE_MIDDLE_BUTTON;
        break;
    case WM_RBUTTONUP:
        m_nCurrentButtonMask &= ~MOUSE_RIGHT_BUTTON;
        break;
    case WM_CAPTURECHANGED:
        // A null lParam means no window has taken the capture. Button releases may then go
        // elsewhere, so all buttons count as up.
        if (reinterpret_cast<HWND>(lParam) == nullptr)
            m_nCurrentButtonMask = 0;
        break;
    case WM_MOUSEMOVE: {
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Several moves can arrive in one frame, so they are summed: from 100 to 103 to 107 leaves
        // 7 pending. The position is followed with no button down as well.
        m_vPendingMouseDelta.x += static_cast<float>(pt.x - m_ptLastMousePosition.x);
        m_vPendingMouseDelta.y += static_cast<float>(pt.y - m_ptLastMousePosition.y);
        m_ptLastMousePosition = pt;
        break;
    }
    case WM_MOUSEWHEEL:
        m_nMouseWheelDelta += GET_WHEEL_DELTA_WPARAM(wParam);
        break;
    default:
        break;
    }
    return FALSE;
}

// Returns to the eye and target last given to SetViewParams. Velocity, drag and key state are left
// as they are.
void CBaseCamera::Reset()
{
    SetViewParams(&m_vDefaultEye, &m_vDefaultLookAt);
}

void CBaseCamera::SetViewParams(D3DXVECTOR3* pvEyePt, D3DXVECTOR3* pvLookatPt)
{
    // A null for either point leaves the camera unchanged.
    if (!pvEyePt || !pvLookatPt)
        return;
    m_vDefaultEye = m_vEye = *pvEyePt;
    m_vDefaultLookAt = m_vLookAt = *pvLookatPt;

    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_mView, &m_vEye, &m_vLookAt, &up);

    // The view's z axis in world space is the viewing direction; yaw and pitch follow from it.
    D3DXMATRIX inverse;
    // If the view cannot be inverted, the angles keep their old values although the eye, target
    // and view matrix are already replaced.
    if (!D3DXMatrixInverse(&inverse, nullptr, &m_mView))
        return;
    const float zx = inverse.m[2][0];
    const float zy = inverse.m[2][1];
    const float zz = inverse.m[2][2];
    // FrameMove rebuilds the view from these angles, so they must match the new direction. Looking
    // along +x gives a yaw of pi/2; looking 45 degrees up gives a pitch of -pi/4, since up is
    // negative here.
    m_fCameraYawAngle = std::atan2(zx, zz);
    const float horizontal = std::sqrt(zz * zz + zx * zx);
    m_fCameraPitchAngle = -std::atan2(zy, horizontal);
}

void CBaseCamera::SetProjParams(float fFOV, float fAspect, float fNearPlane, float fFarPlane)
{
    m_fFOV = fFOV;
    m_fAspect = fAspect;
    m_fNearPlane = fNearPlane;
    m_fFarPlane = fFarPlane;
    D3DXMatrixPerspectiveFovLH(&m_mProj, fFOV, fAspect, fNearPlane, fFarPlane);
}

// With Num Lock off the numeric pad sends the arrow and page keys instead, which lead to the same
// movements.
D3DUtil_CameraKeys CBaseCamera::MapKey(UINT nKey)
{
    switch (nKey) {
    case VK_CONTROL: return CAM_CONTROLDOWN;
    case VK_LEFT: return CAM_STRAFE_LEFT;
    case VK_RIGHT: return CAM_STRAFE_RIGHT;
    case VK_UP: return CAM_MOVE_FORWARD;
    case VK_DOWN: return CAM_MOVE_BACKWARD;
    case VK_PRIOR: return CAM_MOVE_UP;
    case VK_NEXT: return CAM_MOVE_DOWN;
    case 'A': return CAM_STRAFE_LEFT;
    case 'D': return CAM_STRAFE_RIGHT;
    case 'W': return CAM_MOVE_FORWARD;
    case 'S': return CAM_MOVE_BACKWARD;
    case 'Q': return CAM_MOVE_DOWN;
    case 'E': return CAM_MOVE_UP;
    case VK_NUMPAD0 + 4: return CAM_STRAFE_LEFT;
    case VK_NUMPAD0 + 6: return CAM_STRAFE_RIGHT;
    case VK_NUMPAD0 + 8: return CAM_MOVE_FORWARD;
    case VK_NUMPAD0 + 2: return CAM_MOVE_BACKWARD;
    case VK_NUMPAD0 + 9: return CAM_MOVE_UP;
    case VK_NUMPAD0 + 3: return CAM_MOVE_DOWN;
    case VK_HOME: return CAM_RESET;
    default: return CAM_UNKNOWN;
    }
}

void CBaseCamera::SetDrag(bool bMovementDrag, float fTotalDragTimeToZero)
{
    m_bMovementDrag = bMovementDrag;
    // A negative time becomes 0, which makes UpdateVelocity stop the camera in the first frame
    // without input.
    m_fTotalDragTimeToZero = fTotalDragTimeToZero > 0.0f ? fTotalDragTimeToZero : 0.0f;
}

// A null corner keeps the one already set. The eye itself is first clamped in the next FrameMove.
void CBaseCamera::SetClipToBoundary(bool bClipToBoundary, D3DXVECTOR3* pvMinBoundary, D3DXVECTOR3* pvMaxBoundary)
{
    m_bClipToBoundary = bClipToBoundary;
    if (pvMinBoundary)
        m_vMinBoundary = *pvMinBoundary;
    if (pvMaxBoundary)
        m_vMaxBoundary = *pvMaxBoundary;
}

void CBaseCamera::SetNumberOfFramesToSmoothMouseData(int nFrames)
{
    // At least one frame, because GetInput divides by this number.
    m_fFramesToSmoothMouseData = nFrames < 1 ? 1.0f : static_cast<float>(nFrames);
}

// Turns the recorded messages and the current stick state into this frame's input and uses up what
// was pending, so it should run once a frame. The unnamed last parameter is ignored.
void CBaseCamera::GetInput(bool bGetKeyboardInput, bool bGetMouseInput, bool bGetGamepadInput, bool)
{
    m_vKeyboardDirection = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (bGetKeyboardInput) {
        if (ActsThisFrame(m_aKeys[CAM_MOVE_FORWARD]))
            m_vKeyboardDirection.z += 1.0f;
        if (ActsThisFrame(m_aKeys[CAM_MOVE_BACKWARD]))
            m_vKeyboardDirection.z -= 1.0f;
        if (m_bEnableYAxisMovement) {
            if (ActsThisFrame(m_aKeys[CAM_MOVE_UP]))
                m_vKeyboardDirection.y += 1.0f;
            if (ActsThisFrame(m_aKeys[CAM_MOVE_DOWN]))
                m_vKeyboardDirection.y -= 1.0f;
        }
        if (ActsThisFrame(m_aKeys[CAM_STRAFE_RIGHT]))
            m_vKeyboardDirection.x += 1.0f;
        if (ActsThisFrame(m_aKeys[CAM_STRAFE_LEFT]))
            m_vKeyboardDirection.x -= 1.0f;
    }
    // Cleared after the reads above, and even when keyboard input is not wanted, so that an old
    // tap cannot act later. FrameMove has to test the reset key before calling here for the same
    // reason.
    for (BYTE& key : m_aKeys)
        key &= static_cast<BYTE>(~KEY_PRESSED_SINCE_READ_MASK);

    if (bGetMouseInput) {
        // Each frame's movement is blended with the previous ones so a jerky pointer turns smoothly.
        const float percentOfNew = 1.0f / m_fFramesToSmoothMouseData;
        // With 2 frames of smoothing the new share is 0.5: a movement of 10 followed by none turns
        // by 5, then 2.5. With 1 frame the pending movement is taken whole.
        m_vMouseDelta.x = m_vMouseDelta.x * (1.0f - percentOfNew) + m_vPendingMouseDelta.x * percentOfNew;
        m_vMouseDelta.y = m_vMouseDelta.y * (1.0f - percentOfNew) + m_vPendingMouseDelta.y * percentOfNew;
    } else {
        // A turn must not resume with movement left over from before the button went up.
        m_vMouseDelta = D3DXVECTOR2(0.0f, 0.0f);
    }
    // Dropped even when the mouse was not read, so movement made while not turning never reaches a
    // later turn.
    m_vPendingMouseDelta = D3DXVECTOR2(0.0f, 0.0f);

    // Zeroed first, so a pad that is unplugged or not asked for does not keep its last deflection.
    m_vGamePadLeftThumb = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_vGamePadRightThumb = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (bGetGamepadInput) {
        const GamePadSticks sticks = ReadGamePadSticks();
        if (sticks.connected) {
            // The stick's vertical axis goes into z, the forward axis, so the left stick adds
            // directly to the keyboard direction.
            m_vGamePadLeftThumb = D3DXVECTOR3(sticks.leftX, 0.0f, sticks.leftY);
            m_vGamePadRightThumb = D3DXVECTOR3(sticks.rightX, 0.0f, sticks.rightY);
        }
    }
}

void CBaseCamera::UpdateVelocity(float fElapsedTime)
{
    // Stick up looks up, so the stick's forward axis lowers the pitch.
    m_vRotVelocity.x = m_vMouseDelta.x * m_fRotationScaler + m_vGamePadRightThumb.x * kGamePadRotationScale;
    m_vRotVelocity.y = m_vMouseDelta.y * m_fRotationScaler - m_vGamePadRightThumb.z * kGamePadRotationScale;

    // Normalizing keeps diagonals from being faster: forward plus right is (1, 0, 1) and becomes
    // about 0.71 on each axis. It also brings a partly pushed stick to full speed; a zero vector
    // stays zero.
    D3DXVECTOR3 accel = m_vKeyboardDirection + m_vGamePadLeftThumb;
    D3DXVec3Normalize(&accel, &accel);
    accel *= m_fMoveScaler;

    if (!m_bMovementDrag) {
        m_vVelocity = accel;
        return;
    }
    // Input gives full speed at once and restarts the slowdown. The drag is the velocity divided
    // by the total time: speed 10 over 0.25 seconds loses 40 a second, so a frame of 0.05 seconds
    // takes off 2.
    if (LengthSq(accel) > 0.0f) {
        m_vVelocity = accel;
        m_fDragTimer = m_fTotalDragTimeToZero;
        m_vVelocityDrag = m_fDragTimer > 0.0f ? accel * (1.0f / m_fDragTimer) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    } else if (m_fDragTimer > 0.0f) {
        m_vVelocity -= m_vVelocityDrag * fElapsedTime;
        m_fDragTimer -= fElapsedTime;
    } else {
        // Frames rarely add up to the exact drag time, so the remainder is cleared here and the
        // camera comes fully to rest.
        m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    }
}

void CBaseCamera::ConstrainToBoundary(D3DXVECTOR3* pV)
{
    if (!pV)
        return;
    auto clamp = [](float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); };
    pV->x = clamp(pV->x, m_vMinBoundary.x, m_vMaxBoundary.x);
    pV->y = clamp(pV->y, m_vMinBoundary.y, m_vMaxBoundary.y);
    pV->z = clamp(pV->z, m_vMinBoundary.z, m_vMaxBoundary.z);
}

CFirstPersonCamera::CFirstPersonCamera()
{
    // The base constructor has already built m_mView, so its inverse is valid before the first
    // FrameMove.
    D3DXMatrixInverse(&m_mCameraWorld, nullptr, &m_mView);
}

void CFirstPersonCamera::SetRotateButtons(bool bLeft, bool bMiddle, bool bRight, bool bRotateWithoutButtonDown)
{
    // Uses the same bits that HandleMessages sets in m_nCurrentButtonMask, so the two masks can be
    // compared directly.
    m_nActiveButtonMask = (bLeft ? MOUSE_LEFT_BUTTON : 0) | (bMiddle ? MOUSE_MIDDLE_BUTTON : 0) |
                          (bRight ? MOUSE_RIGHT_BUTTON : 0);
    m_bRotateWithoutButtonDown = bRotateWithoutButtonDown;
}

// Lets the camera move while time is paused by taking the frame length from the frame rate: 50
// frames a second give 0.02 seconds. With no rate yet the result is 0 and the camera stays put.
float CBaseCamera::CameraElapsedTime(float fElapsedTime)
{
    if (!DXUTIsTimePaused())
        return fElapsedTime;
    const float fps = DXUTGetFPS();
    return fps > 0.0f ? 1.0f / fps : 0.0f;
}

void CFirstPersonCamera::FrameMove(float fElapsedTime)
{
    fElapsedTime = CameraElapsedTime(fElapsedTime);

    if (ActsThisFrame(m_aKeys[CAM_RESET]))
        Reset();

    // Read once, so the choice to read the mouse and the choice to turn below agree within the
    // frame.
    const bool rotating = IsRotating();
    GetInput(m_bEnablePositionMovement, rotating, true, m_bResetCursorAfterMove);
    UpdateVelocity(fElapsedTime);

    // Still in the camera's own axes; it is rotated into world space further down.
    const D3DXVECTOR3 positionDelta = m_vVelocity * fElapsedTime;

    // The right stick turns the camera without any button held.
    if (rotating || m_vGamePadRightThumb.x != 0.0f || m_vGamePadRightThumb.z != 0.0f) {
        const float pitchDelta = m_bInvertPitch ? -m_vRotVelocity.y : m_vRotVelocity.y;
        m_fCameraPitchAngle += pitchDelta;
        m_fCameraYawAngle += m_vRotVelocity.x;
        // Pitch stops at straight up and straight down, since going further would turn the view
        // upside down. Yaw has no limit.
        const float limit = D3DX_PI / 2.0f;
        if (m_fCameraPitchAngle > limit)
            m_fCameraPitchAngle = limit;
        if (m_fCameraPitchAngle < -limit)
            m_fCameraPitchAngle = -limit;
    }

    D3DXMATRIX rotation;
    D3DXMatrixRotationYawPitchRoll(&rotation, m_fCameraYawAngle, m_fCameraPitchAngle, 0.0f);
    const D3DXVECTOR3 localUp(0.0f, 1.0f, 0.0f);
    const D3DXVECTOR3 localAhead(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 worldUp;
    D3DXVECTOR3 worldAhead;
    // The up vector tilts with the pitch. A fixed (0, 1, 0) would be parallel to the view
    // direction at 90 degrees, and the look-at matrix would break down.
    D3DXVec3TransformCoord(&worldUp, &localUp, &rotation);
    D3DXVec3TransformCoord(&worldAhead, &localAhead, &rotation);

    // Replaces the rotation only after worldUp and worldAhead were taken from the full one.
    // Movement then follows yaw alone, so walking forward while looking down stays level and keeps
    // its full speed.
    if (!m_bEnableYAxisMovement)
        D3DXMatrixRotationYawPitchRoll(&rotation, m_fCameraYawAngle, 0.0f, 0.0f);

    D3DXVECTOR3 worldDelta;
    D3DXVec3TransformCoord(&worldDelta, &positionDelta, &rotation);
    m_vEye += worldDelta;
    // Clamped before the target and view are built, so both start from the permitted eye position.
    if (m_bClipToBoundary)
        ConstrainToBoundary(&m_vEye);

    // The target is kept one unit ahead of the eye, and the world matrix is renewed together with
    // the view so that the two stay inverses.
    m_vLookAt = m_vEye + worldAhead;
    D3DXMatrixLookAtLH(&m_mView, &m_vEye, &m_vLookAt, &worldUp);
    D3DXMatrixInverse(&m_mCameraWorld, nullptr, &m_mView);
}
