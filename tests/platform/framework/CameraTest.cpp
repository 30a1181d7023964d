// The first-person camera base: view parameters to yaw and pitch, key movement, mouse turning,
// boundary clipping and the reset key. The framework's timer is running, so no pause applies.
#include "platform/framework/DXUTcamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kEpsilon = 1e-4f;

// Opens the protected angles and velocity to the tests. Key feeds a key message straight to the
// camera with no window and an lParam of 0, so bit 30, which marks a repeat, is clear.
class TestCamera : public CFirstPersonCamera {
public:
    float Yaw() const { return m_fCameraYawAngle; }
    float Pitch() const { return m_fCameraPitchAngle; }
    const D3DXVECTOR3& Velocity() const { return m_vVelocity; }
    void Key(UINT vk, bool down) { HandleMessages(nullptr, down ? WM_KEYDOWN : WM_KEYUP, vk, 0); }
};

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    const D3DXVECTOR3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

TEST(Camera, ViewParametersGiveYawAndPitch)
{
    struct Case {
        D3DXVECTOR3 eye, lookAt;
        float yaw, pitch;
    };
    // In the last case the view runs along (40, -20, 40). Yaw is atan2(40, 40), a quarter of pi,
    // and pitch is the drop of 20 over the horizontal length sqrt(1600 + 1600), about 0.34.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 0.0f, 0.0f},
        {{0, 0, 0}, {1, 0, 0}, D3DX_PI / 2, 0.0f},
        {{0, 0, 0}, {0, -1, 1}, 0.0f, D3DX_PI / 4},  // looking down is positive pitch
        {{0, 0, 0}, {0, 1, 1}, 0.0f, -D3DX_PI / 4},
        {{-20, 20, -20}, {20, 0, 20}, D3DX_PI / 4, std::atan2(20.0f, std::sqrt(3200.0f))},
    };
    for (const Case& c : cases) {
        TestCamera camera;
        D3DXVECTOR3 eye = c.eye;
        D3DXVECTOR3 at = c.lookAt;
        camera.SetViewParams(&eye, &at);
        EXPECT_NEAR(camera.Yaw(), c.yaw, kEpsilon);
        EXPECT_NEAR(camera.Pitch(), c.pitch, kEpsilon);
        EXPECT_EQ(*camera.GetEyePt(), c.eye);
    }
}

// Covers both sets of keys, letters and arrows, with Page Up (VK_PRIOR) and Page Down (VK_NEXT)
// for height. The camera is left at its default view, from the origin along +z, so view directions
// and world axes agree.
TEST(Camera, KeysMoveAlongTheViewAtTheMoveScaler)
{
    struct Case {
        UINT key;
        D3DXVECTOR3 direction;
    };
    const Case cases[] = {{'W', {0, 0, 1}}, {VK_UP, {0, 0, 1}}, {'S', {0, 0, -1}}, {VK_DOWN, {0, 0, -1}},
                          {'A', {-1, 0, 0}}, {VK_LEFT, {-1, 0, 0}}, {'D', {1, 0, 0}}, {VK_RIGHT, {1, 0, 0}},
                          {'E', {0, 1, 0}}, {VK_PRIOR, {0, 1, 0}}, {'Q', {0, -1, 0}}, {VK_NEXT, {0, -1, 0}}};
    for (const Case& c : cases) {
        TestCamera camera;
        camera.SetScalers(0.01f, 10.0f);
        camera.Key(c.key, true);
        camera.FrameMove(0.5f);
        // 10 units a second for half a second is 5 units.
        const D3DXVECTOR3 expected = c.direction * 5.0f;
        EXPECT_NEAR(camera.GetEyePt()->x, expected.x, kEpsilon) << c.key;
        EXPECT_NEAR(camera.GetEyePt()->y, expected.y, kEpsilon) << c.key;
        EXPECT_NEAR(camera.GetEyePt()->z, expected.z, kEpsilon) << c.key;
        // The look-at point must travel with the eye and stay one unit ahead, or moving would also
        // turn the view.
        EXPECT_NEAR(Distance(*camera.GetLookAtPt(), *camera.GetEyePt()), 1.0f, kEpsilon);
        camera.Key(c.key, false);
        // A key still taken as held would carry the eye on to 10 units in this frame.
        camera.FrameMove(0.5f);
        EXPECT_NEAR(Distance(*camera.GetEyePt(), expected), 0.0f, kEpsilon) << "stops when released";
    }
}

TEST(Camera, DiagonalMovementIsNotFaster)
{
    TestCamera camera;
    camera.SetScalers(0.01f, 4.0f);
    camera.Key('W', true);
    camera.Key('D', true);
    camera.FrameMove(1.0f);
    // The two directions are brought to unit length before scaling. Simply added, they would give
    // 4 * sqrt(2), about 5.66.
    EXPECT_NEAR(Distance(*camera.GetEyePt(), D3DXVECTOR3(0, 0, 0)), 4.0f, kEpsilon);
}

TEST(Camera, PositionMovementCanBeSwitchedOff)
{
    TestCamera camera;
    camera.SetEnablePositionMovement(false);
    camera.Key('W', true);
    camera.FrameMove(1.0f);
    // Exact equality, since the eye must not have moved at all from its default at the origin.
    EXPECT_EQ(*camera.GetEyePt(), D3DXVECTOR3(0, 0, 0));
}

TEST(Camera, BoundaryHoldsTheEye)
{
    TestCamera camera;
    D3DXVECTOR3 min(-1, -2, -3);
    D3DXVECTOR3 max(1, 2, 3);
    camera.SetClipToBoundary(true, &min, &max);
    camera.SetScalers(0.01f, 100.0f);
    camera.Key('W', true);
    camera.Key('E', true);
    camera.Key('A', true);
    // Shared over three axes, 100 units still give about 57.7 along each, far past the box. Each
    // axis is held at its own limit, so the eye ends in the corner (-1, 2, 3).
    camera.FrameMove(1.0f);
    EXPECT_FLOAT_EQ(camera.GetEyePt()->x, -1.0f);
    EXPECT_FLOAT_EQ(camera.GetEyePt()->y, 2.0f);
    EXPECT_FLOAT_EQ(camera.GetEyePt()->z, 3.0f);
}

TEST(Camera, MouseTurnsOnlyWithARotateButton)
{
    TestCamera camera;
    // Only the left button, the first argument, turns the camera in this test.
    camera.SetRotateButtons(true, false, false);
    camera.SetScalers(0.01f, 5.0f);
    // Moving without the button turns nothing.
    camera.HandleMessages(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    camera.HandleMessages(nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(60, 10));
    camera.FrameMove(0.016f);
    EXPECT_FLOAT_EQ(camera.Yaw(), 0.0f);
    // The right button is not a rotate button here.
    camera.HandleMessages(nullptr, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(60, 10));
    camera.HandleMessages(nullptr, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(160, 10));
    camera.FrameMove(0.016f);
    EXPECT_FLOAT_EQ(camera.Yaw(), 0.0f);
    // Releases the right button first, so that the drag below is made with the left one alone.
    camera.HandleMessages(nullptr, WM_RBUTTONUP, 0, MAKELPARAM(160, 10));

    // The press sets the point the drag is measured from; the move after it is 100 pixels right
    // and 20 down. Neither the earlier moves nor the right-button drag may leak into it.
    camera.HandleMessages(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(160, 10));
    camera.HandleMessages(nullptr, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 30));
    camera.FrameMove(0.016f);
    // Smoothed over two frames: half of the movement arrives in the first.
    EXPECT_NEAR(camera.Yaw(), 100 * 0.5f * 0.01f, kEpsilon);
    EXPECT_NEAR(camera.Pitch(), 20 * 0.5f * 0.01f, kEpsilon);
    // No message arrives before this frame, yet half of the remaining movement, 25 pixels, still
    // comes through. The turn therefore trails on after the mouse stops: 0.5 and then 0.75
    // radians.
    camera.FrameMove(0.016f);
    EXPECT_NEAR(camera.Yaw(), (50 + 25) * 0.01f, kEpsilon);
}

TEST(Camera, PitchStopsAtStraightDown)
{
    TestCamera camera;
    camera.HandleMessages(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0));
    // 30000 still fits the signed 16 bits of a mouse coordinate; beyond 32767 it would read as a
    // move upwards. The drag is long enough that pitch must meet its limit even after smoothing
    // halves it.
    camera.HandleMessages(nullptr, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(0, 30000));
    camera.FrameMove(0.016f);
    EXPECT_FLOAT_EQ(camera.Pitch(), D3DX_PI / 2.0f);
}

TEST(Camera, ResetKeyReturnsToTheViewParameters)
{
    TestCamera camera;
    D3DXVECTOR3 eye(1, 2, 3);
    D3DXVECTOR3 at(1, 2, 4);
    camera.SetViewParams(&eye, &at);
    camera.Key('W', true);
    camera.FrameMove(1.0f);
    camera.Key('W', false);
    EXPECT_NE(*camera.GetEyePt(), eye);
    camera.Key(VK_HOME, true);
    // The reset is carried out by FrameMove and not by the key message. With no time elapsed,
    // nothing else can move the eye, so it can be compared exactly.
    camera.FrameMove(0.0f);
    EXPECT_EQ(*camera.GetEyePt(), eye);
}

// Press and release both arrive before FrameMove runs, so looking only at which keys are down at
// that moment would miss the tap. The press has to be remembered for one frame and then dropped.
TEST(Camera, AKeyTappedBetweenTwoFramesActsOnce)
{
    struct Case {
        UINT key;
        D3DXVECTOR3 oneFrameMove;
    };
    const Case cases[] = {{'W', {0, 0, 5}}, {VK_LEFT, {-5, 0, 0}}, {VK_NEXT, {0, -5, 0}}};
    for (const Case& c : cases) {
        TestCamera camera;
        camera.SetScalers(0.01f, 10.0f);
        camera.Key(c.key, true);
        camera.Key(c.key, false);
        camera.FrameMove(0.5f);
        EXPECT_NEAR(Distance(*camera.GetEyePt(), c.oneFrameMove), 0.0f, kEpsilon) << c.key;
        // The second frame must add nothing; a tap that was not cleared would double the distance
        // to 10.
        camera.FrameMove(0.5f);
        EXPECT_NEAR(Distance(*camera.GetEyePt(), c.oneFrameMove), 0.0f, kEpsilon) << "only once: " << c.key;
    }

    TestCamera camera;
    D3DXVECTOR3 eye(1, 2, 3);
    D3DXVECTOR3 at(1, 2, 4);
    camera.SetViewParams(&eye, &at);
    camera.Key('W', true);
    camera.FrameMove(1.0f);
    camera.Key('W', false);
    // The same rule for the reset key: its release must not cancel the reset before a frame has
    // acted on it.
    camera.Key(VK_HOME, true);
    camera.Key(VK_HOME, false);
    camera.FrameMove(0.0f);
    EXPECT_EQ(*camera.GetEyePt(), eye) << "a tapped Home goes back";
}

TEST(Camera, ProjectionFollowsItsParameters)
{
    TestCamera camera;
    camera.SetProjParams(D3DX_PI / 4, 4.0f / 3.0f, 0.1f, 10000.0f);
    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovLH(&expected, D3DX_PI / 4, 4.0f / 3.0f, 0.1f, 10000.0f);
    // Compared exactly: the camera has to pass the same four values on unchanged, in the same
    // left-handed form.
    EXPECT_EQ(*camera.GetProjMatrix(), expected);
    EXPECT_FLOAT_EQ(camera.GetNearClip(), 0.1f);
    EXPECT_FLOAT_EQ(camera.GetFarClip(), 10000.0f);
}

TEST(Camera, WorldMatrixInvertsTheView)
{
    TestCamera camera;
    D3DXVECTOR3 eye(-20, 20, -20);
    D3DXVECTOR3 at(20, 0, 20);
    camera.SetViewParams(&eye, &at);
    // A frame of zero length brings the matrices up to date without moving the eye.
    camera.FrameMove(0.0f);
    D3DXMATRIX product;
    // A matrix times its inverse is the identity, here within rounding, with ones on the diagonal
    // and zeros elsewhere.
    D3DXMatrixMultiply(&product, camera.GetViewMatrix(), camera.GetWorldMatrix());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-4f);
}

TEST(Camera, DragRectLimitsWhereATurnCanStart)
{
    TestCamera camera;
    RECT rc{0, 0, 100, 100};
    camera.SetDragRect(rc);
    // x = 150 lies right of the rectangle. The press is reported as not handled and the button is
    // not counted as down, so no drag can begin from it.
    EXPECT_FALSE(camera.HandleMessages(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 50)));
    EXPECT_FALSE(camera.IsMouseLButtonDown());
    EXPECT_TRUE(camera.HandleMessages(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 50)));
    EXPECT_TRUE(camera.IsMouseLButtonDown());
}

TEST(Camera, DragSlowsToAStop)
{
    TestCamera camera;
    camera.SetDrag(true, 0.5f);
    camera.SetScalers(0.01f, 10.0f);
    camera.Key('W', true);
    // The velocity is at its full 10 while the key is held. From the release it falls evenly over
    // the 0.5 seconds of drag, 20 units a second each second: 5 after 0.25 and 0 after 0.5.
    camera.FrameMove(0.1f);
    camera.Key('W', false);
    camera.FrameMove(0.25f);
    EXPECT_NEAR(camera.Velocity().z, 5.0f, kEpsilon);
    camera.FrameMove(0.25f);
    EXPECT_NEAR(camera.Velocity().z, 0.0f, kEpsilon);
    camera.FrameMove(0.25f);
    // Once the drag time has run out the velocity is exactly zero, with no rounding remainder left
    // to creep along.
    EXPECT_EQ(camera.Velocity(), D3DXVECTOR3(0, 0, 0));
}

}  // namespace
