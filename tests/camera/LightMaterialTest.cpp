/*
 * Pins down the values a Light or Material holds after construction and what a light's colour
 * setter stores. Objects are built from a light type or by default, and their Direct3D fields are
 * read directly, so no device is needed.
 */
#include "camera/Light.h"
#include "camera/Material.h"

#include <gtest/gtest.h>

TEST(Light, ColourSettersScaleBytesWithoutClamping)
{
    Light light(D3DLIGHT_DIRECTIONAL);
    // The setter divides by 255: 150 gives 0.5882353, and 510 gives 2.0, so a light may be
    // brighter than full white.
    const struct {
        float byte;
        float stored;
    } cases[] = {{255, 1.0f}, {0, 0.0f}, {510, 2.0f}, {150, 0.5882353f}};
    for (const auto& c : cases) {
        light.SetDiffuse(c.byte, c.byte, c.byte);
        EXPECT_FLOAT_EQ(light.Diffuse.r, c.stored);
        EXPECT_FLOAT_EQ(light.Diffuse.g, c.stored);
        EXPECT_FLOAT_EQ(light.Diffuse.b, c.stored);
        EXPECT_EQ(light.Diffuse.a, 1.0f) << "alpha is not touched by a colour setter";
    }
}

TEST(Light, DirectionalPreset)
{
    const Light light(D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    // This is (1, -1, 1) scaled to unit length, 1 / sqrt(3) per axis, pointing downwards.
    EXPECT_FLOAT_EQ(light.Direction.x, 0.57735026f);
    EXPECT_FLOAT_EQ(light.Direction.y, -0.57735026f);
    EXPECT_FLOAT_EQ(light.Direction.z, 0.57735026f);
    EXPECT_EQ(light.Range, 1000.0f);
    EXPECT_EQ(light.Diffuse.a, 1.0f);
    // Direct3D does not attenuate directional lights, so zero in all three terms does no harm
    // here.
    EXPECT_EQ(light.Attenuation0, 0.0f);
    EXPECT_EQ(light.Attenuation1, 0.0f);
    EXPECT_EQ(light.Attenuation2, 0.0f);
    EXPECT_FLOAT_EQ(light.Specular.r, 0.5882353f);
    EXPECT_EQ(light.Ambient.r, 0.0f);
}

TEST(Light, UnknownTypesGetTheDirectionalSettingsButKeepTheirType)
{
    // Both values lie outside the Direct3D light types, which run from 1 to 3.
    for (const int type : {0, 7}) {
        const Light light(type);
        EXPECT_EQ(static_cast<int>(light.Type), type);
        EXPECT_FLOAT_EQ(light.Direction.y, -0.57735026f);
        EXPECT_EQ(light.Range, 1000.0f);
    }
}

TEST(Light, PointAndSpotPresets)
{
    const Light point(D3DLIGHT_POINT);
    EXPECT_EQ(point.Position.y, 10.0f);
    EXPECT_EQ(point.Range, 100.0f);
    // These two terms give a divisor of 0.1 + 0.0125 * distance, which reaches 1 at 72 units;
    // closer in, they brighten the light.
    EXPECT_FLOAT_EQ(point.Attenuation0, 0.1f);
    EXPECT_FLOAT_EQ(point.Attenuation1, 0.0125f);

    const Light spot(D3DLIGHT_SPOT);
    EXPECT_EQ(spot.Position.y, 100.0f);
    EXPECT_EQ(spot.Direction.y, -1.0f);
    EXPECT_EQ(spot.Range, 1000.0f);
    EXPECT_EQ(spot.Falloff, 1.0f);
    // Equal inner and outer cone angles leave no band between them for the light to fade in.
    EXPECT_EQ(spot.Theta, 0.5f);
    EXPECT_EQ(spot.Phi, 0.5f);
}

TEST(Material, DefaultIsWhiteDiffuseAndAmbient)
{
    const Material material;
    EXPECT_EQ(material.Diffuse.r, 1.0f);
    EXPECT_EQ(material.Diffuse.g, 1.0f);
    EXPECT_EQ(material.Diffuse.b, 1.0f);
    EXPECT_EQ(material.Ambient.r, 1.0f);
    EXPECT_EQ(material.Ambient.b, 1.0f);
    EXPECT_EQ(material.Specular.r, 0.0f);
    EXPECT_EQ(material.Emissive.g, 0.0f);
    // With black specular as well, the default material shows no highlight.
    EXPECT_EQ(material.Power, 0.0f);
}
