/*
 * Pins the matrix, vector, plane and colour functions to Direct3D's conventions: row vectors, a
 * left-handed view space and clip depth from 0 to 1. The inputs are small enough to work by hand,
 * or the result is compared with a second route to the same value. The two helpers compare element
 * by element within a tolerance, and a tolerance of 0 demands equal values.
 */
#include "platform/gfx/D3DXMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

void ExpectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "element " << i << "," << j;
}

void ExpectVectorNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

TEST(D3DXMath, MultiplyAppliesTheLeftMatrixFirst)
{
    D3DXMATRIX scale, move, product;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixTranslation(&move, 10, 20, 30);
    // With row vectors the left factor acts first: (1, 1, 1) is scaled to (2, 3, 4) and then moved
    // to (12, 23, 34).
    D3DXMatrixMultiply(&product, &scale, &move);

    D3DXVECTOR3 p(1, 1, 1), out;
    D3DXVec3TransformCoord(&out, &p, &product);
    ExpectVectorNear(out, {12, 23, 34});

    // The other order moves to (11, 21, 31) first and then scales to (22, 63, 124), so the two
    // products cannot be confused.
    D3DXMatrixMultiply(&product, &move, &scale);
    D3DXVec3TransformCoord(&out, &p, &product);
    ExpectVectorNear(out, {22, 63, 124});
}

TEST(D3DXMath, MultiplyMayWriteIntoAnInput)
{
    D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), b;
    D3DXMatrixTranslation(&b, 1, 0, 0);
    const D3DXMATRIX expected = a * b;
    // The output is also the left factor, so an implementation that stored results while still
    // reading a would go wrong. The expected product is taken beforehand because this call
    // overwrites a.
    D3DXMatrixMultiply(&a, &a, &b);
    ExpectMatrixNear(a, expected);
    // Row 0 of a times the translation: x picks up 4 * 1.
    EXPECT_FLOAT_EQ(expected.m[0][0], 1 + 4);
}

TEST(D3DXMath, InverseUndoesAndRefusesSingular)
{
    D3DXMATRIX m, r, t, inverse, identity;
    D3DXMatrixRotationYawPitchRoll(&r, 0.3f, 0.5f, 0.1f);
    D3DXMatrixTranslation(&t, 5, -2, 7);
    D3DXMatrixMultiply(&m, &r, &t);
    ASSERT_NE(D3DXMatrixInverse(&inverse, nullptr, &m), nullptr);
    D3DXMatrixIdentity(&identity);
    ExpectMatrixNear(m * inverse, identity);

    D3DXMATRIX singular;
    // A zero scale on y makes the determinant 1 * 0 * 1 = 0, so no inverse exists.
    D3DXMatrixScaling(&singular, 1, 0, 1);
    // Starting at -1 shows that the determinant is written even when the inverse is refused; the
    // output matrix, in contrast, must keep its contents exactly.
    float determinant = -1;
    D3DXMATRIX untouched = identity;
    EXPECT_EQ(D3DXMatrixInverse(&untouched, &determinant, &singular), nullptr);
    EXPECT_EQ(determinant, 0.0f);
    ExpectMatrixNear(untouched, identity, 0);
}

TEST(D3DXMath, LookAtLHPutsTheTargetOnThePositiveZAxis)
{
    D3DXVECTOR3 eye(-20, 20, -20), at(20, 0, 20), up(0, 1, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);

    D3DXVECTOR3 inView;
    D3DXVec3TransformCoord(&inView, &eye, &view);
    ExpectVectorNear(inView, {0, 0, 0}, 1e-4f);
    D3DXVec3TransformCoord(&inView, &at, &view);
    // |at - eye| = sqrt(40^2 + 20^2 + 40^2) = 60.
    ExpectVectorNear(inView, {0, 0, 60}, 1e-4f);

    // A point to the right of the line of sight (+x in a left-handed view).
    D3DXVECTOR3 right(1, 20, -21);
    // The point is the eye plus (1, 0, -1), which is the direction of up x (at - eye) = (40, 0,
    // -40). A right-handed view would give it a negative x.
    D3DXVec3TransformCoord(&inView, &right, &view);
    EXPECT_GT(inView.x, 0);
}

TEST(D3DXMath, PerspectiveFovLHMapsNearToZeroAndFarToOne)
{
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, 800.0f / 600.0f, 0.1f, 10000.0f);
    // The angle is the full vertical field of view, so the y scale is the cotangent of its half,
    // and x is divided further by the aspect ratio.
    EXPECT_NEAR(projection.m[1][1], 1.0f / std::tan(D3DX_PI / 8), 1e-5f);
    EXPECT_NEAR(projection.m[0][0], projection.m[1][1] / (800.0f / 600.0f), 1e-5f);
    // This element copies view z into w, and the zero below it adds no constant, so the later
    // division by w is a division by distance.
    EXPECT_EQ(projection.m[2][3], 1.0f);
    EXPECT_EQ(projection.m[3][3], 0.0f);

    D3DXVECTOR3 nearPoint(0, 0, 0.1f), farPoint(0, 0, 10000.0f), out;
    D3DXVec3TransformCoord(&out, &nearPoint, &projection);
    EXPECT_NEAR(out.z, 0.0f, 1e-5f);
    D3DXVec3TransformCoord(&out, &farPoint, &projection);
    EXPECT_NEAR(out.z, 1.0f, 1e-5f);
}

TEST(D3DXMath, YawPitchRollRollsThenPitchesThenYaws)
{
    D3DXMATRIX r;
    const D3DXVECTOR3 ahead(0, 0, 1);
    D3DXVECTOR3 out;

    D3DXMatrixRotationYawPitchRoll(&r, 0, 0.5f, 0);
    D3DXVec3TransformCoord(&out, &ahead, &r);
    ExpectVectorNear(out, {0, -std::sin(0.5f), std::cos(0.5f)});  // positive pitch looks down

    D3DXMatrixRotationYawPitchRoll(&r, D3DX_PI / 2, 0, 0);
    D3DXVec3TransformCoord(&out, &ahead, &r);
    ExpectVectorNear(out, {1, 0, 0});  // positive yaw turns from +z towards +x

    D3DXMATRIX expected, rz, rx, ry;
    D3DXMatrixRotationZ(&rz, 0.2f);
    D3DXMatrixRotationX(&rx, 0.4f);
    D3DXMatrixRotationY(&ry, 0.6f);
    D3DXMatrixRotationYawPitchRoll(&r, 0.6f, 0.4f, 0.2f);
    // The leftmost factor acts first on a row vector, so this product rolls, pitches and then
    // yaws. Three different angles make a swapped argument or order visible.
    ExpectMatrixNear(r, rz * rx * ry);
}

TEST(D3DXMath, NormaliseVectorsAndPlanes)
{
    D3DXVECTOR3 v(1, -1, 1);
    // Input and output are the same vector; its length is sqrt(3), so each component becomes 1 /
    // sqrt(3) in size.
    D3DXVec3Normalize(&v, &v);
    EXPECT_FLOAT_EQ(v.x, 0.57735026f);
    EXPECT_FLOAT_EQ(v.y, -0.57735026f);
    EXPECT_FLOAT_EQ(v.z, 0.57735026f);

    // A zero vector has no direction, and dividing by its length would give NaN; the result has to
    // stay zero.
    D3DXVECTOR3 zero(0, 0, 0);
    D3DXVec3Normalize(&zero, &zero);
    ExpectVectorNear(zero, {0, 0, 0}, 0);

    // The normal (0, 3, 4) has length 5, and d is divided by it as well: 10 / 5 = 2. Without that
    // the plane would move.
    D3DXPLANE plane(0, 3, 4, 10);
    D3DXPlaneNormalize(&plane, &plane);
    EXPECT_FLOAT_EQ(plane.b, 0.6f);
    EXPECT_FLOAT_EQ(plane.c, 0.8f);
    EXPECT_FLOAT_EQ(plane.d, 2.0f);
    // The point satisfies the normalised plane: 0.6 * -1.2 + 0.8 * -1.6 + 2 = 0.
    D3DXVECTOR3 onPlane(0, -1.2f, -1.6f);
    EXPECT_NEAR(D3DXPlaneDotCoord(&plane, &onPlane), 0.0f, 1e-6f);
}

TEST(D3DXMath, TransformCoordDividesByW)
{
    D3DXMATRIX m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);  // w = z
    // The input z of 2 becomes w, so (2, 4, 2) is divided by 2 and gives (1, 2, 1).
    D3DXVECTOR3 p(2, 4, 2), out;
    D3DXVec3TransformCoord(&out, &p, &m);
    ExpectVectorNear(out, {1, 2, 1});
}

TEST(D3DXMath, ColourPacksAndUnpacks)
{
    const D3DXCOLOR yellow(1, 1, 0, 1);
    // Alpha sits in the top byte, followed by red, green and blue, each channel scaled from 0..1
    // to 0..255.
    EXPECT_EQ(static_cast<D3DCOLOR>(yellow), 0xFFFFFF00u);
    const D3DXCOLOR fromPacked(0x7F87CEFAu);
    EXPECT_FLOAT_EQ(fromPacked.r, 0x87 / 255.0f);
    EXPECT_FLOAT_EQ(fromPacked.a, 0x7F / 255.0f);
}
