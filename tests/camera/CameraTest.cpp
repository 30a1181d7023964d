/*
 * Checks the camera's frustum planes, box culling, pitch limits and movement boundary without a
 * device. The culling tests set matrices, call UpdateFrustum and then read planes or test boxes,
 * in that order. The movement tests set an eye, pitch or view and run FrameMove, after which the
 * limits must hold.
 */
#include "camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/framework/DXUT.h"

namespace {

// Reaches the camera's matrices and angles the way a derived class may.
class TestCamera : public Camera {
public:
    // Writes the matrices only; the planes still belong to the old ones until UpdateFrustum is
    // called.
    void SetMatrices(const D3DXMATRIX& view, const D3DXMATRIX& projection)
    {
        m_mView = view;
        m_mProj = projection;
    }
    // Goes round the clamp, so an out-of-range pitch stays in place until the next FrameMove.
    void SetPitch(float pitch) { m_fCameraPitchAngle = pitch; }
    bool Clipping() const { return m_bClipToBoundary; }
    D3DXVECTOR3 MinBoundary() const { return m_vMinBoundary; }
    D3DXVECTOR3 MaxBoundary() const { return m_vMaxBoundary; }
    void SetEye(const D3DXVECTOR3& eye) { m_vEye = eye; }
};

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

}  // namespace

TEST(Camera, ConstructorDefaults)
{
    const TestCamera camera;
    EXPECT_EQ(camera.Yaw(), 0.5f);
    EXPECT_EQ(camera.Pitch(), 0.5f);
    EXPECT_TRUE(camera.Clipping());
    EXPECT_EQ(camera.MinBoundary(), D3DXVECTOR3(-175.0f, 2.5f, -175.0f));
    EXPECT_EQ(camera.MaxBoundary(), D3DXVECTOR3(175.0f, 50.0f, 175.0f));
}

TEST(Camera, FrustumPlanesAreColumnSumsOfViewTimesProjection)
{
    TestCamera camera;
    D3DXMATRIX projection;
    // A 90 degree view with aspect 1 gives x and y scales of 1, so the side planes lie at 45
    // degrees and their unit normals have components of 1/sqrt(2).
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 1.0f, 100.0f);
    camera.SetMatrices(Identity(), projection);
    camera.UpdateFrustum();
    const D3DXPLANE* planes = camera.Frustum();
    const float s = 1.0f / std::sqrt(2.0f);
    // This is far / (far - near), the projection's depth scale. The near plane then lies at q / (1
    // + q), about 0.5025, and the far plane at q / (q - 1) = 100.
    const float q = 100.0f / 99.0f;
    const struct {
        const char* name;
        D3DXPLANE expected;
    } cases[] = {
        {"left", {s, 0, s, 0}},
        {"right", {-s, 0, s, 0}},
        {"top", {0, -s, s, 0}},
        {"bottom", {0, s, s, 0}},
        {"near", {0, 0, 1, -q / (1 + q)}},
        {"far", {0, 0, -1, q / (q - 1)}},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(planes[i].a, cases[i].expected.a, 1e-5f);
        EXPECT_NEAR(planes[i].b, cases[i].expected.b, 1e-5f);
        EXPECT_NEAR(planes[i].c, cases[i].expected.c, 1e-5f);
        // The far distance is about 100, where float rounding is coarser than in the unit normals,
        // hence the wider tolerance.
        EXPECT_NEAR(planes[i].d, cases[i].expected.d, 1e-3f);
    }
    // The near plane sits at about half the near distance, so it rejects nothing visible.
    EXPECT_NEAR(-planes[4].d, 0.5f, 0.01f);
}

TEST(Camera, BoxInFrustum)
{
    TestCamera camera;
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 4.0f / 3.0f, 0.1f, 1000.0f);
    camera.SetMatrices(Identity(), projection);
    camera.UpdateFrustum();
    // The last box has all eight corners outside the frustum and is still visible, so looking for
    // a corner inside would not be enough. The straddling box reaches from x = -20, outside, to x
    // = 0, in the middle of the view.
    const struct {
        const char* name;
        D3DXVECTOR3 min, max;
        bool visible;
    } cases[] = {
        {"in front", {-1, -1, 10}, {1, 1, 12}, true},
        {"behind the eye", {-1, -1, -12}, {1, 1, -10}, false},
        {"beyond the far plane", {-1, -1, 1001}, {1, 1, 1010}, false},
        {"far to the left", {-500, -1, 10}, {-400, 1, 12}, false},
        {"straddling the left plane", {-20, -1, 10}, {0, 1, 12}, true},
        {"containing the frustum", {-5000, -5000, -5000}, {5000, 5000, 5000}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(camera.BoxInFrustum(c.min, c.max), c.visible) << c.name;
}

TEST(Camera, CornerExactlyOnAPlaneCountsAsInside)
{
    // With identity matrices the planes are x = -1 and x = 1 and so on, exactly.
    TestCamera camera;
    camera.SetMatrices(Identity(), Identity());
    camera.UpdateFrustum();
    // The right face at x = -1 has distance zero to the left plane and is kept; 0.0001 further out
    // the whole box is rejected.
    EXPECT_TRUE(camera.BoxInFrustum({-3, 0, 0}, {-1, 0.5f, 0.5f}));
    EXPECT_FALSE(camera.BoxInFrustum({-3, 0, 0}, {-1.0001f, 0.5f, 0.5f}));
}

TEST(Camera, PitchIsClampedEveryFrame)
{
    // The upper limit is 0.05 short of pi / 2, so the camera never looks straight down. The lower
    // limit of 0.3 lifts even a level pitch of 0.
    const struct {
        float pitch;
        float clamped;
    } cases[] = {{3.0f, 1.5207964f}, {-2.0f, 0.3f}, {0.0f, 0.3f}, {0.7f, 0.7f}};
    for (const auto& c : cases) {
        TestCamera camera;
        camera.SetPitch(c.pitch);
        camera.FrameMove(0.016f);
        EXPECT_EQ(camera.Pitch(), c.clamped) << c.pitch;
    }
    EXPECT_EQ(Camera::kMaxPitch, 1.5207964f);
}

TEST(Camera, LevelViewIsTiltedDownAndLookAtIsOneUnitAhead)
{
    TestCamera camera;
    // Both points have height 20, so the requested view is level and the clamp has to tilt it. The
    // target given is about 14 units away, yet the look-at point ends up one unit ahead.
    D3DXVECTOR3 eye(0, 20, 0), lookAt(10, 20, 10);
    camera.SetViewParams(&eye, &lookAt);
    camera.FrameMove(0.016f);
    EXPECT_EQ(camera.Pitch(), 0.3f);
    const D3DXVECTOR3 ahead = *camera.GetLookAtPt() - *camera.GetEyePt();
    EXPECT_NEAR(D3DXVec3Length(&ahead), 1.0f, 1e-6f);
    EXPECT_LT(ahead.y, 0.0f);
}

TEST(Camera, EyeIsClippedToTheBoundary)
{
    TestCamera camera;
    // Each axis is clipped on its own: 500 becomes 175, -10 becomes 2.5 and -500 becomes -175.
    camera.SetEye({500, -10, -500});
    camera.FrameMove(0.016f);
    EXPECT_EQ(*camera.GetEyePt(), D3DXVECTOR3(175.0f, 2.5f, -175.0f));
}

TEST(Camera, PausedTimerWithoutAFrameRateKeepsTheViewFinite)
{
    TestCamera camera;
    D3DXVECTOR3 eye(0, 20, 0), lookAt(10, 10, 10);
    camera.SetViewParams(&eye, &lookAt);
    DXUTPause(true, false);
    camera.FrameMove(0.016f);
    // The pause belongs to the framework, not to this camera, so it has to be lifted for the tests
    // that follow.
    DXUTPause(false, false);
    const D3DXVECTOR3 movedEye = *camera.GetEyePt();
    EXPECT_TRUE(std::isfinite(movedEye.x) && std::isfinite(movedEye.y) && std::isfinite(movedEye.z));
    // This element is the view's x translation, computed from the eye and the right axis, so a NaN
    // in either shows up here.
    EXPECT_TRUE(std::isfinite(camera.GetViewMatrix()->m[3][0]));
}
