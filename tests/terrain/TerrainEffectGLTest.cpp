// Terrain.fx on a real GL device (SDL's offscreen driver): it compiles with the debug flag,
// offers the parameters and technique the terrain sets, maps each blend-map channel to its
// ground, and shades cast shadows and faces turned from the light darker without going black.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/FrameCapture.h"
#include "support/PresentParameters.h"

namespace {

constexpr UINT kSize = 64;
constexpr int kGrounds = 9;
const char* const kBlendNames[3] = {"a", "a2", "a3"};
// The order matters: ground i is weighted by channel i % 3 of blend map i / 3, so t5 (i = 4)
// answers to the green channel of a2.
const char* const kGroundNames[kGrounds] = {"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"};

std::wstring EffectPath()
{
    // Without the variable, Terrain.fx is looked for in the working directory.
    const char* source = std::getenv("TAVRUNE_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/Terrain.fx";
    return std::wstring(path.begin(), path.end());
}

template <typename T>
void ReleaseAll(std::vector<T*>& objects)
{
    // Entries are taken by reference and nulled, so a second call on the same list releases
    // nothing twice.
    for (T*& object : objects) {
        if (object)
            object->Release();
        object = nullptr;
    }
}

// The memory layout of FVF 0x252, written straight into the locked vertex buffer. The size check
// below catches padding or a changed field, either of which would shift every vertex after the
// first.
struct TerrainVertex {
    float position[3];
    float normal[3];
    DWORD colour;
    float mapUV[2];
    float groundUV[2];
};
static_assert(sizeof(TerrainVertex) == 44);

class TerrainEffect : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown, which is why that one
        // checks each pointer before releasing it.
        ASSERT_EQ(CreateWindowedTestDevice(kSize, kSize, &direct3d, &device), D3D_OK);
        ID3DXBuffer* errors = nullptr;
        const HRESULT created = D3DXCreateEffectFromFileW(device, EffectPath().c_str(), nullptr, nullptr,
                                                          D3DXSHADER_DEBUG, nullptr, &effect, &errors);
        // The text lives in the buffer, so it is copied before the buffer is released.
        const std::string messages = errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        if (errors)
            errors->Release();
        ASSERT_EQ(created, D3D_OK) << messages;
        ASSERT_NE(effect, nullptr);
    }

    void TearDown() override
    {
        // Objects made by the device go first, then the device, then the interface that created
        // it.
        ReleaseAll(textures);
        if (mesh)
            mesh->Release();
        if (effect)
            effect->Release();
        if (device)
            device->Release();
        if (direct3d)
            direct3d->Release();
    }

    // A 4 x 4 texture whose column c holds columns[c]: a colour (A8R8G8B8) or a grey level (L8).
    IDirect3DTexture9* ColumnTexture(D3DFORMAT format, const DWORD (&columns)[4])
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        if (!texture)
            return nullptr;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int row = 0; row < 4; ++row) {
            // Rows are stepped by Pitch, which may be wider than four texels.
            auto* line = static_cast<unsigned char*>(locked.pBits) + row * locked.Pitch;
            for (int column = 0; column < 4; ++column) {
                // L8 keeps the low byte of the value; the colour format takes all four bytes.
                if (format == D3DFMT_L8)
                    line[column] = static_cast<unsigned char>(columns[column]);
                else
                    std::memcpy(line + column * 4, &columns[column], 4);
            }
        }
        texture->UnlockRect(0);
        // The list holds the reference until TearDown, so callers use the pointer without
        // releasing it.
        textures.push_back(texture);
        return texture;
    }

    IDirect3DTexture9* SolidTexture(D3DFORMAT format, DWORD value)
    {
        return ColumnTexture(format, {value, value, value, value});
    }

    // One flat square at `height` seen from straight above, tilted by `normal` only in its shading.
    void BuildSquare(const D3DXVECTOR3& normal, float height = 0.0f)
    {
        ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_DYNAMIC, 0x252, device, &mesh), D3D_OK);
        TerrainVertex* vertices = nullptr;
        ASSERT_EQ(mesh->LockVertexBuffer(0, reinterpret_cast<LPVOID*>(&vertices)), D3D_OK);
        // The low bit of i picks the side in x and the high bit the side in z: 0 is (-40, -40), 1
        // is (40, -40), 2 is (-40, 40). All four corners share map coordinate 0.5, so the whole
        // square reads one spot of the blend and light maps, while the ground coordinates run from
        // 0 to 1.
        for (int i = 0; i < 4; ++i) {
            const float x = (i % 2) ? 40.0f : -40.0f;
            const float z = (i / 2) ? 40.0f : -40.0f;
            vertices[i] = {{x, height, z}, {normal.x, normal.y, normal.z}, 0xFF0000FFu, {0.5f, 0.5f},
                           {(i % 2) * 1.0f, (i / 2) * 1.0f}};
        }
        mesh->UnlockVertexBuffer();
        WORD* indices = nullptr;
        ASSERT_EQ(mesh->LockIndexBuffer(0, reinterpret_cast<LPVOID*>(&indices)), D3D_OK);
        // Clockwise seen from above, in the same corner order as a terrain cell, so the camera
        // overhead sees front faces.
        const WORD order[6] = {0, 2, 1, 2, 3, 1};
        std::memcpy(indices, order, sizeof order);
        mesh->UnlockIndexBuffer();
        DWORD* attributes = nullptr;
        ASSERT_EQ(mesh->LockAttributeBuffer(0, &attributes), D3D_OK);
        // Both triangles join subset 0, the one Render draws.
        attributes[0] = attributes[1] = 0;
        mesh->UnlockAttributeBuffer();
    }

    // Ground i is a solid grey of 10 + 15 i, so the picture's brightness tells which one shows.
    void SetGrounds()
    {
        for (int i = 0; i < kGrounds; ++i) {
            // The greys run from 10 to 130 in steps of 15, wide enough apart to survive shading
            // and the tests' margins.
            const DWORD grey = 10u + 15u * static_cast<DWORD>(i);
            ASSERT_EQ(effect->SetTexture(kGroundNames[i], SolidTexture(D3DFMT_A8R8G8B8, D3DCOLOR_XRGB(grey, grey, grey))),
                      D3D_OK);
        }
    }

    // All weight on ground `ground`: byte 255 in its map's channel (R, G, B = 3k, 3k+1, 3k+2).
    void SelectGround(int ground)
    {
        for (int map = 0; map < 3; ++map) {
            DWORD colour = 0xFF000000u;
            // Red starts at bit 16, green at 8 and blue at 0. Ground 4 falls in map 1 with shift
            // 8, giving 0xFF00FF00; the other two maps stay black and add no weight.
            if (ground / 3 == map)
                colour |= 0xFFu << (16 - 8 * (ground % 3));
            ASSERT_EQ(effect->SetTexture(kBlendNames[map], SolidTexture(D3DFMT_A8R8G8B8, colour)), D3D_OK);
        }
    }

    // Draws the square from 60 units above with the light straight above, and returns the grey
    // level at the centre of the picture.
    float Render(BYTE lightMap, const D3DXVECTOR4& dirToLight = {0.0f, 1.0f, 0.0f, 1.0f})
    {
        // Grounds and blend maps are not set here: they stay on the effect from earlier calls, so
        // a test chooses them before rendering.
        D3DXMATRIX world, view, projection, viewProjection;
        D3DXMatrixIdentity(&world);
        // Up is +z because the camera looks straight down; +y would be parallel to the view and
        // leave the picture's orientation undefined.
        const D3DXVECTOR3 eye{0.0f, 60.0f, 0.0f}, at{0.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f};
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        // At 60 units a field of view of 0.8 radians reaches about 25 units each way, so the
        // 80-unit square fills the picture and its centre pixel is always ground. Raising the
        // square to height 20 narrows the view to about 17.
        D3DXMatrixPerspectiveFovLH(&projection, 0.8f, 1.0f, 1.0f, 500.0f);
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        const D3DXVECTOR4 eyePos{eye.x, eye.y, eye.z, 1.0f};
        EXPECT_EQ(effect->SetMatrix("matWorld", &world), D3D_OK);
        EXPECT_EQ(effect->SetMatrix("matVP", &viewProjection), D3D_OK);
        EXPECT_EQ(effect->SetVector("dirToLight", &dirToLight), D3D_OK);
        EXPECT_EQ(effect->SetVector("eyePos", &eyePos), D3D_OK);
        EXPECT_EQ(effect->SetTexture("l", SolidTexture(D3DFMT_L8, lightMap)), D3D_OK);
        EXPECT_EQ(effect->SetTechnique("TerrainTech"), D3D_OK);

        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
        device->BeginScene();
        UINT passes = 0;
        EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK);
        EXPECT_GE(passes, 1u);
        effect->BeginPass(0);
        EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
        effect->EndPass();
        effect->End();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);

        std::vector<unsigned char> rgba;
        UINT width = 0, height = 0;
        EXPECT_EQ(CaptureBackBuffer(device, rgba, width, height), D3D_OK);
        // An unexpected size gives -1, below any real grey, instead of an index computed for the
        // wrong picture.
        if (width != kSize || height != kSize)
            return -1.0f;
        // Four bytes a pixel, row by row: pixel (32, 32) starts at byte 8320.
        const unsigned char* centre = &rgba[((kSize / 2) * kSize + kSize / 2) * 4];
        return (centre[0] + centre[1] + centre[2]) / 3.0f;
    }

    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    ID3DXEffect* effect = nullptr;
    ID3DXMesh* mesh = nullptr;
    std::vector<IDirect3DTexture9*> textures;
};

TEST_F(TerrainEffect, OffersEveryParameterTheTerrainSets)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR4 vector{0.0f, 1.0f, 0.0f, 1.0f};
    EXPECT_EQ(effect->SetTechnique("TerrainTech"), D3D_OK);
    EXPECT_EQ(effect->SetMatrix("matWorld", &identity), D3D_OK);
    EXPECT_EQ(effect->SetMatrix("matVP", &identity), D3D_OK);
    EXPECT_EQ(effect->SetVector("dirToLight", &vector), D3D_OK);
    EXPECT_EQ(effect->SetVector("eyePos", &vector), D3D_OK);
    // A null texture is enough to test that the name exists, since setting an unknown parameter
    // fails.
    for (const char* name : {"a", "a2", "a3", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "l"})
        EXPECT_EQ(effect->SetTexture(name, nullptr), D3D_OK) << name;
}

// High and steep, so snow and cliff keep their own grounds.
const D3DXVECTOR3 kSteep{0.8f, 0.6f, 0.0f};
constexpr float kHigh = 20.0f;

TEST_F(TerrainEffect, EachBlendChannelShowsItsOwnGround)
{
    BuildSquare(kSteep, kHigh);
    SetGrounds();
    // Starting below zero lets ground 0 pass the same comparison as the rest. As each ground must
    // beat the one before by more than 5, two swapped channels would fail.
    float previous = -1.0f;
    for (int ground = 0; ground < kGrounds; ++ground) {
        SelectGround(ground);
        const float grey = Render(255);
        EXPECT_GT(grey, previous + 5.0f) << "ground " << ground << " should be brighter than ground " << ground - 1;
        previous = grey;
    }
}

TEST_F(TerrainEffect, CastShadowIsDarkerButNotBlack)
{
    BuildSquare({0.0f, 1.0f, 0.0f});
    SetGrounds();
    SelectGround(8);
    const float lit = Render(255);
    // Only the light-map byte changes between the two pictures, so their ratio is the shadow's
    // effect alone. The limits allow a band from 0.3 to 0.8 and do not fix the shader's exact
    // curve.
    const float shadowed = Render(128);
    ASSERT_GT(lit, 0.0f);
    EXPECT_LT(shadowed, lit * 0.8f);
    EXPECT_GT(shadowed, lit * 0.3f);
}

TEST_F(TerrainEffect, FacesTurnedFromTheLightAreDarker)
{
    BuildSquare({0.0f, 1.0f, 0.0f});
    SetGrounds();
    SelectGround(8);
    const float overhead = Render(255, {0.0f, 1.0f, 0.0f, 1.0f});
    // Against the upward normal the light's dot product falls from 1 to 0.1. The light map stays
    // at 255, so the darkening comes from the angle and not from a cast shadow.
    const float grazing = Render(255, {1.0f, 0.1f, 0.0f, 1.0f});
    EXPECT_LT(grazing, overhead * 0.8f);
    EXPECT_GT(grazing, 0.0f);
}

TEST_F(TerrainEffect, SnowOnLowGroundAndCliffOnGentleGroundShowRock)
{
    // The three channels of the third blend map, with greys 100, 115 and 130.
    constexpr int kRock = 6, kCliff = 7, kSnow = 8;
    struct Case {
        int ground;
        D3DXVECTOR3 normal;
        float height;
        bool showsRock;
    };
    // Each pair changes one thing: snow differs only in height, cliff only in slope.
    const Case cases[] = {
        {kSnow, kSteep, kHigh, false},
        {kSnow, kSteep, 2.0f, true},
        {kCliff, kSteep, kHigh, false},
        {kCliff, {0.0f, 1.0f, 0.0f}, kHigh, true},
    };
    for (const Case& c : cases) {
        // BuildSquare overwrites the pointer, so the previous mesh is released first. Nulling it
        // keeps TearDown from releasing it again if the new one cannot be created.
        if (mesh)
            mesh->Release();
        mesh = nullptr;
        BuildSquare(c.normal, c.height);
        SetGrounds();
        SelectGround(kRock);
        // Rock is drawn on the same square, so slope and light match and only the ground can make
        // a difference.
        const float rock = Render(255);
        SelectGround(c.ground);
        const float shown = Render(255);
        if (c.showsRock)
            EXPECT_NEAR(shown, rock, 2.0f) << "ground " << c.ground << " at height " << c.height;
        else
            EXPECT_GT(shown, rock + 5.0f) << "ground " << c.ground << " at height " << c.height;
    }
}

// The square's map coordinate, 0.5, is the left edge of texel 2 of a 4-texel map; half a texel
// on, its centre, is where that map must be read, whatever the first blend map's size.
TEST_F(TerrainEffect, EachBlendMapIsReadAtItsOwnTexelCentres)
{
    constexpr DWORD kMoss = 0xFFFF0000u, kDirt = 0xFF00FF00u;  // a2's red and green channels
    BuildSquare({0.0f, 1.0f, 0.0f});
    SetGrounds();
    // With a3 cleared and a not yet set, the weights come from a2 alone.
    ASSERT_EQ(effect->SetTexture("a3", nullptr), D3D_OK);
    ASSERT_EQ(effect->SetTexture("a2", SolidTexture(D3DFMT_A8R8G8B8, kMoss)), D3D_OK);
    const struct {
        const char* firstMap;
        IDirect3DTexture9* texture;
    } firstMaps[] = {{"missing", nullptr}, {"8 x 8, all black", nullptr}};
    // The reference picture: a solid map gives moss wherever it is read. Moss is ground 3 with
    // grey 55 and dirt ground 4 with grey 70, so a reading that mixes them goes past the tolerance
    // of 1.
    const float moss = Render(255);
    for (const auto& first : firstMaps) {
        IDirect3DTexture9* texture = first.texture;
        if (std::strcmp(first.firstMap, "missing") != 0) {
            ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
            textures.push_back(texture);
        }
        ASSERT_EQ(effect->SetTexture("a", texture), D3D_OK);
        // Only column 2 is moss, with its centre at 0.625. Half a texel of this map is 1/8, which
        // lands there from 0.5; half a texel of an 8-wide map is 1/16 and stops at 0.5625, where
        // linear filtering would blend in a quarter of dirt.
        ASSERT_EQ(effect->SetTexture("a2", ColumnTexture(D3DFMT_A8R8G8B8, {kDirt, kDirt, kMoss, kDirt})), D3D_OK);
        EXPECT_NEAR(Render(255), moss, 1.0f) << "first blend map " << first.firstMap;
    }
}

TEST_F(TerrainEffect, MissingBlendMapsStillShowGround)
{
    // SelectGround is left out on purpose, so all three blend maps are unset and the ground has to
    // come from the effect's own handling of that.
    BuildSquare({0.0f, 1.0f, 0.0f});
    SetGrounds();
    EXPECT_GT(Render(255), 10.0f);
}

}  // namespace
