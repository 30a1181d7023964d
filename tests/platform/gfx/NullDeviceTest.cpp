// The null device's state keeping and argument checks, which the GL device shares.
#include <gtest/gtest.h>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/NullDevice.h"

namespace {

// Drives the null device through its public calls: a test sets a state and reads it back, or
// passes a bad argument and expects D3DERR_INVALIDCALL. The fixture asks for an 800 by 600 device
// before a test and releases it afterwards, and the viewport and rectangle checks rely on that
// size. Order matters inside the tests, because defaults are read before anything is changed and
// the scene test walks through open and closed scenes.
class NullDeviceTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests use the device
    // without checking it again.
    void SetUp() override { device = CreateNullDevice(800, 600); ASSERT_NE(device, nullptr); }
    void TearDown() override { SafeRelease(device); }
    IDirect3DDevice9* device = nullptr;
};

TEST_F(NullDeviceTest, RenderStatesStartAtDirect3DDefaults)
{
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // These values hold only while nothing has been set, so the table is checked before the first
    // SetRenderState below.
    const Case cases[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},          {D3DRS_LIGHTING, TRUE},
        {D3DRS_COLORVERTEX, TRUE},            {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2}, {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL}, {D3DRS_AMBIENT, 0},
        {D3DRS_CULLMODE, D3DCULL_CCW},        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SPECULARENABLE, FALSE},        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},      {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},       {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    };
    for (const Case& c : cases) {
        // The filler matches no expected value, so a call that returns D3D_OK without writing its
        // result still fails.
        DWORD value = 0xDEADBEEF;
        ASSERT_EQ(device->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.value) << "state " << c.state;
    }
    ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0xFF323232), D3D_OK);
    DWORD ambient = 0;
    device->GetRenderState(D3DRS_AMBIENT, &ambient);
    EXPECT_EQ(ambient, 0xFF323232u);
    // 100000 is far beyond the render state enumeration, so the index has to be refused rather
    // than stored.
    EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(100000), 1), D3DERR_INVALIDCALL);
}

TEST_F(NullDeviceTest, TransformsMaterialsAndLightsRoundTrip)
{
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1, 2, 3);
    ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    D3DMATRIX back{};
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &back), D3D_OK);
    EXPECT_EQ(D3DXMATRIX(back), world);
    // The view matrix was never set and must read as identity. The buffer still holds the
    // translation from the world read, so a call that wrote nothing would be noticed.
    ASSERT_EQ(device->GetTransform(D3DTS_VIEW, &back), D3D_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(D3DXMATRIX(back), identity);
    // 7 lies in the gap between D3DTS_PROJECTION (3) and D3DTS_TEXTURE0 (16), so it names no
    // transform.
    EXPECT_EQ(device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(7), &world), D3DERR_INVALIDCALL);

    D3DMATERIAL9 material{};
    material.Diffuse = {1, 0.5f, 0.25f, 1};
    material.Power = 8;
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    D3DMATERIAL9 materialBack{};
    ASSERT_EQ(device->GetMaterial(&materialBack), D3D_OK);
    // 0.5 and 8 are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(materialBack.Diffuse.g, 0.5f);
    EXPECT_EQ(materialBack.Power, 8);

    D3DLIGHT9 light{};
    // Light 0 has no definition yet, so reading it fails. This has to stay ahead of the loop that
    // defines lights 0 to 7.
    EXPECT_EQ(device->GetLight(0, &light), D3DERR_INVALIDCALL);
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, -1, 0};
    for (DWORD index = 0; index < 8; ++index)
        ASSERT_EQ(device->SetLight(index, &light), D3D_OK);
    ASSERT_EQ(device->LightEnable(7, TRUE), D3D_OK);
    BOOL enabled = FALSE;
    ASSERT_EQ(device->GetLightEnable(7, &enabled), D3D_OK);
    EXPECT_TRUE(enabled);
    D3DLIGHT9 lightBack{};
    ASSERT_EQ(device->GetLight(7, &lightBack), D3D_OK);
    EXPECT_EQ(lightBack.Direction.y, -1);
    // Valid light types run from 1 to 3. The rest of the structure was accepted a moment ago, so
    // only the type can cause the refusal.
    light.Type = static_cast<D3DLIGHTTYPE>(9);
    EXPECT_EQ(device->SetLight(0, &light), D3DERR_INVALIDCALL);
}

// The vertex format is set first, so the early draw can fail only because no scene is open. Each
// later refusal likewise changes one thing from a call that succeeds.
TEST_F(NullDeviceTest, SceneBracketAndDrawsAreChecked)
{
    // Two positions of three floats each, which gives the 12-byte stride that D3DFVF_XYZ needs.
    const float line[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, 12), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The refused second BeginScene must leave the first scene open, since the next draw is
    // expected to succeed.
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, 12), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, nullptr, 12), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 0, line, 12), D3DERR_INVALIDCALL);
    // The call declares two vertices from 0, so the valid indices are 0 and 1, and 2 is one past
    // the end.
    const WORD outOfRange[2] = {0, 2};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 2, 1, outOfRange, D3DFMT_INDEX16, line, 12),
              D3DERR_INVALIDCALL);
    const WORD inRange[2] = {1, 0};
    EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_LINELIST, 0, 2, 1, inRange, D3DFMT_INDEX16, line, 12), D3D_OK);
    // Format 0 leaves the device with no vertex layout, so the draw that worked above is now
    // refused.
    ASSERT_EQ(device->SetFVF(0), D3D_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, 12), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(NullDeviceTest, ClearArgumentsAreChecked)
{
    const D3DRECT rect{200, 275, 600, 325};
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    // The count and the rectangle pointer must agree: a count without rectangles fails, and so do
    // rectangles with a count of zero.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, &rect, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // Clear depth has to lie between 0 and 1.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 2.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(NullDeviceTest, ViewportStartsFullAndRejectsOutsideRectangles)
{
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 800u);
    EXPECT_EQ(viewport.Height, 600u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    // The right edge would be 700 + 200 = 900, past the 800-pixel target. The viewport accepted
    // below ends at 300 by 150.
    D3DVIEWPORT9 outside{700, 0, 200, 100, 0, 1};
    EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);
    D3DVIEWPORT9 inside{100, 50, 200, 100, 0, 1};
    EXPECT_EQ(device->SetViewport(&inside), D3D_OK);
}

TEST_F(NullDeviceTest, ResetTakesTheNewSizeAndRestoresDefaults)
{
    // Lighting is moved off its default, so reading TRUE after the Reset shows that the state was
    // restored.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 1024;
    parameters.BackBufferHeight = 768;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.Windowed = TRUE;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 1024u);
    EXPECT_EQ(viewport.Height, 768u);
    DWORD lighting = FALSE;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
}

TEST_F(NullDeviceTest, VertexDeclarationsNeedAnEndMarkerInReach)
{
    const D3DVERTEXELEMENT9 terrain[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(terrain, &declaration), D3D_OK);
    UINT count = 0;
    // A null array asks for the count alone: three elements plus the end marker, so 4.
    ASSERT_EQ(declaration->GetDeclaration(nullptr, &count), D3D_OK);
    EXPECT_EQ(count, 4u);
    D3DVERTEXELEMENT9 back[4]{};
    ASSERT_EQ(declaration->GetDeclaration(back, &count), D3D_OK);
    EXPECT_EQ(back[2].Offset, 24);
    EXPECT_EQ(back[3].Stream, 0xFF);
    EXPECT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    SafeRelease(declaration);

    // One entry more than MAXD3DDECLLENGTH, all copies of the position element, so no end marker
    // turns up within the array and the search has to stop at its limit.
    D3DVERTEXELEMENT9 unterminated[MAXD3DDECLLENGTH + 1];
    for (D3DVERTEXELEMENT9& element : unterminated)
        element = terrain[0];
    // The pointer starts non-null and is never followed. It lets the check below prove that a
    // failed create clears the output.
    IDirect3DVertexDeclaration9* bad = reinterpret_cast<IDirect3DVertexDeclaration9*>(this);
    EXPECT_EQ(device->CreateVertexDeclaration(unterminated, &bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(device->CreateVertexDeclaration(nullptr, &bad), D3DERR_INVALIDCALL);
}

}  // namespace
