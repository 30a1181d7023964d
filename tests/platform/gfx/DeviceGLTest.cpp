// The GL device's picture: clears, fixed-function lighting, culling, depth and texturing,
// read back from the presented frame.
#include "GLTestDevice.h"

#include <array>

namespace {

// The vertex layout of D3DFVF_XYZ. Without a normal, a directional light has nothing to act on.
struct Position {
    float x, y, z;
};

// Matches D3DFVF_XYZ | D3DFVF_NORMAL, where the normal follows the position directly.
struct PositionNormal {
    float x, y, z;
    float nx, ny, nz;
};

// A vertex already in screen pixels, which skips transformation and lighting. The fields follow
// the fixed order of the FVF, position with rhw, then colour, then texture coordinates, and must
// agree with kScreenFVF.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Specular and emissive stay zero, so the material returns just diffuse and ambient light. Callers
// pass a black ambient when the diffuse term has to be seen alone.
void SetWhiteMaterial(IDirect3DDevice9* device, D3DCOLORVALUE ambient = {1, 1, 1, 1})
{
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = ambient;
    device->SetMaterial(&material);
}

// Fills light 0. The direction is the way the light travels, so a surface is lit when its normal
// points against it. The light's own ambient stays zero, which leaves D3DRS_AMBIENT as the one
// source of ambient light.
void EnableDirectionalLight(IDirect3DDevice9* device, D3DVECTOR direction)
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Specular = {1, 1, 1, 1};
    light.Direction = direction;
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
}

// Horizontal lines across the middle of the screen in clip space (identity transforms), a few
// rows apart so at least one covers pixel centres whatever the rasterizer's rounding.
std::vector<Position> MiddleLines()
{
    std::vector<Position> lines;
    for (int i = 0; i < 4; ++i) {
        // On 600 rows one clip unit is 300 pixels, so a step of 0.0025 is 0.75 of a row and the
        // four lines lie 0.3 to 2.55 rows above the centre.
        const float y = 0.001f + i * 0.0025f;
        lines.push_back({-0.9f, y, 0.5f});
        lines.push_back({0.9f, y, 0.5f});
    }
    return lines;
}

// A test calls Begin, sets states, draws, ends the scene, presents and then probes pixels of the
// captured frame. States set on the device stay set across several Begin calls in one test,
// because Begin just clears and opens a scene.
class DeviceTest : public GLDeviceTest {
public:
    using GLDeviceTest::Pixel;

protected:
    // Draws the middle lines with the current states, ends the scene itself and presents, so the
    // caller calls Begin before it and no EndScene after it. The result holds each pixel of column
    // 400 that differs from the background; an empty result means no line was seen, which callers
    // check first.
    std::vector<Rgb> DrawLinesAndCollect(Rgb background = {0, 0, 0})
    {
        device->SetFVF(D3DFVF_XYZ);
        const std::vector<Position> lines = MiddleLines();
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(lines.size() / 2), lines.data(),
                                          sizeof(Position)),
                  D3D_OK);
        device->EndScene();
        PresentAndCapture();
        std::vector<Rgb> found;
        // The lines run from clip x -0.9 to 0.9, pixels 40 to 760, so all of them cross column
        // 400.
        for (int y = 0; y < 600; ++y) {
            const Rgb c = Pixel(400, y);
            if (!Near(c, background, 0))
                found.push_back(c);
        }
        return found;
    }

    // Depth is cleared to 1, the far end, so the first surface drawn passes the depth test. A
    // failed ASSERT here leaves this helper but not the calling test.
    void Begin(D3DCOLOR clear = 0xFF000000)
    {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    void DrawTriangle(const std::array<Position, 3>& corners, D3DCOLOR color)
    {
        struct Colored {
            float x, y, z;
            D3DCOLOR color;
        };
        const Colored vertices[3] = {{corners[0].x, corners[0].y, corners[0].z, color},
                                     {corners[1].x, corners[1].y, corners[1].z, color},
                                     {corners[2].x, corners[2].y, corners[2].z, color}};
        // With lighting off the vertex colour reaches the screen unchanged, so tests can compare
        // with tolerance 0. This state and the FVF stay in force for later draws.
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, sizeof(Colored)), D3D_OK);
    }
};

TEST_F(DeviceTest, ProgressRectanglesLandWhereTheySay)
{
    const DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    ASSERT_EQ(device->Clear(0, nullptr, flags, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    device->BeginScene();
    // Three nested clears: a black frame, a white inside two pixels smaller on each side, and a
    // blue bar over its left half. Right and bottom edges are exclusive, so x = 599 is still frame
    // and x = 600 is not.
    const D3DRECT frameRect{200, 275, 600, 325};
    const D3DRECT background{202, 277, 598, 323};
    const D3DRECT fill{202, 277, 400, 323};
    ASSERT_EQ(device->Clear(1, &frameRect, flags, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &background, flags, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &fill, flags, 0xFF87CEFA, 1.0f, 0), D3D_OK);
    device->EndScene();
    PresentAndCapture();

    const Rgb white{255, 255, 255}, black{0, 0, 0}, blue{0x87, 0xCE, 0xFA};
    struct Probe {
        int x, y;
        Rgb expected;
    };
    // The probes sit on both sides of each edge: ten along row 300, eight down column 300, and two
    // corners of the screen that no rectangle may touch.
    const Probe probes[] = {
        {199, 300, white}, {200, 300, black}, {201, 300, black}, {202, 300, blue},   {399, 300, blue},
        {400, 300, white}, {597, 300, white}, {598, 300, black}, {599, 300, black},  {600, 300, white},
        {300, 274, white}, {300, 275, black}, {300, 276, black}, {300, 277, blue},   {300, 322, blue},
        {300, 323, black}, {300, 324, black}, {300, 325, white}, {0, 0, white},      {799, 599, white},
    };
    for (const Probe& probe : probes)
        EXPECT_TRUE(Near(Pixel(probe.x, probe.y), probe.expected, 0))
            << probe.x << "," << probe.y << " is " << Pixel(probe.x, probe.y);
}

TEST_F(DeviceTest, PositionOnlyLinesTakeOnlyTheGlobalAmbient)
{
    Begin();
    SetWhiteMaterial(device);
    // 0x32 is 50, and a white material ambient returns it unchanged, hence the expected grey of
    // 50.
    device->SetRenderState(D3DRS_AMBIENT, 0xFF323232);
    // The light is switched on to show that it adds nothing to vertices without normals; any
    // contribution would lift the lines above 50.
    EnableDirectionalLight(device, {0.3f, -1.0f, 0.2f});
    const std::vector<Rgb> colors = DrawLinesAndCollect();
    ASSERT_FALSE(colors.empty());
    for (const Rgb& c : colors)
        EXPECT_TRUE(Near(c, {50, 50, 50})) << c;
}

TEST_F(DeviceTest, AxesTakeTheirMaterialAmbientUnderFullAmbient)
{
    struct Case {
        D3DCOLORVALUE ambient;
        Rgb expected;
    };
    const Case cases[] = {{{1, 0, 0, 1}, {255, 0, 0}}, {{0, 1, 0, 1}, {0, 255, 0}}, {{0, 0, 1, 1}, {0, 0, 255}}};
    for (const Case& c : cases) {
        Begin();
        device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
        // Diffuse, specular and emissive stay zero and the global ambient is full white, so the
        // output equals the material's ambient colour.
        D3DMATERIAL9 material{};
        material.Ambient = c.ambient;
        device->SetMaterial(&material);
        const std::vector<Rgb> colors = DrawLinesAndCollect();
        ASSERT_FALSE(colors.empty());
        for (const Rgb& found : colors)
            EXPECT_TRUE(Near(found, c.expected, 0)) << found;
    }
}

TEST_F(DeviceTest, FacesTowardTheLightAreBrighterThanFacesAway)
{
    Begin();
    // A black ambient leaves the diffuse term alone, so the face turned away comes out black.
    SetWhiteMaterial(device, {0, 0, 0, 1});
    // Both triangles must be drawn whatever their winding, since the normals and not the culling
    // are under test.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The light shines into the screen (+z); a normal toward the viewer (-z) faces it.
    EnableDirectionalLight(device, {0, 0, 1});
    const PositionNormal toward[3] = {{-0.9f, -0.5f, 0.5f, 0, 0, -1}, {-0.5f, 0.5f, 0.5f, 0, 0, -1},
                                      {-0.1f, -0.5f, 0.5f, 0, 0, -1}};
    const PositionNormal away[3] = {{0.1f, -0.5f, 0.5f, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0, 0, 1},
                                    {0.9f, -0.5f, 0.5f, 0, 0, 1}};
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, toward, sizeof(PositionNormal)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, away, sizeof(PositionNormal)), D3D_OK);
    device->EndScene();
    PresentAndCapture();
    // Pixel (200, 330) is clip (-0.5, -0.1), inside the left triangle; (600, 330) is its
    // counterpart at x = 0.5 in the right one.
    const Rgb lit = Pixel(200, 330);
    const Rgb unlit = Pixel(600, 330);
    EXPECT_TRUE(Near(lit, {255, 255, 255})) << lit;
    EXPECT_TRUE(Near(unlit, {0, 0, 0})) << unlit;
}

TEST_F(DeviceTest, DiffuseComesFromTheVertexColourOnlyWithColorVertex)
{
    struct Lit {
        float x, y, z;
        float nx, ny, nz;
        D3DCOLOR color;
    };
    const Lit triangle[3] = {{-0.5f, -0.5f, 0.5f, 0, 0, -1, 0xFF00FF00},
                             {0.0f, 0.5f, 0.5f, 0, 0, -1, 0xFF00FF00},
                             {0.5f, -0.5f, 0.5f, 0, 0, -1, 0xFF00FF00}};
    struct Case {
        BOOL colorVertex;
        Rgb expected;
    };
    // The material is red; the vertices are green; the light faces the triangle squarely.
    for (const Case& c : {Case{TRUE, {0, 255, 0}}, Case{FALSE, {255, 0, 0}}}) {
        Begin();
        D3DMATERIAL9 material{};
        material.Diffuse = {1, 0, 0, 1};
        device->SetMaterial(&material);
        EnableDirectionalLight(device, {0, 0, 1});
        // TRUE takes the diffuse colour from the vertex, giving green; FALSE falls back to the
        // material, giving red. It is set in each round because the value of the round before
        // would carry over.
        device->SetRenderState(D3DRS_COLORVERTEX, c.colorVertex);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Lit)), D3D_OK);
        device->EndScene();
        PresentAndCapture();
        EXPECT_TRUE(Near(Pixel(400, 330), c.expected)) << "COLORVERTEX " << c.colorVertex << ": " << Pixel(400, 330);
    }
}

TEST_F(DeviceTest, SpecularAddsOnlyWhenEnabled)
{
    const PositionNormal triangle[3] = {{-0.5f, -0.5f, 0.5f, 0, 0, -1}, {0.0f, 0.5f, 0.5f, 0, 0, -1},
                                        {0.5f, -0.5f, 0.5f, 0, 0, -1}};
    for (const BOOL specular : {FALSE, TRUE}) {
        Begin();
        // Diffuse and ambient are zero, so anything brighter than black must come from the
        // specular term. A power of 1 makes the highlight broad enough to reach the probed pixel
        // clearly.
        D3DMATERIAL9 material{};
        material.Specular = {1, 1, 1, 1};
        material.Power = 1;
        device->SetMaterial(&material);
        EnableDirectionalLight(device, {0, 0, 1});
        device->SetRenderState(D3DRS_SPECULARENABLE, specular);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(PositionNormal)), D3D_OK);
        device->EndScene();
        PresentAndCapture();
        const Rgb centre = Pixel(400, 330);
        // The highlight's exact strength depends on the angle to the viewer, so a lower bound is
        // checked; without specular the pixel must be exactly black.
        if (specular)
            EXPECT_GT(centre.r, 100) << centre;
        else
            EXPECT_TRUE(Near(centre, {0, 0, 0}, 0)) << centre;
    }
}

TEST_F(DeviceTest, CullModesDropTheRightWinding)
{
    // Seen on screen: left, top, right is clockwise; the reverse is counter-clockwise.
    const std::array<Position, 3> clockwise = {{{-0.5f, -0.5f, 0.5f}, {0.0f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}}};
    // Swapping the last two corners reverses the winding but covers the same pixels, so one probe
    // in the centre serves both triangles.
    const std::array<Position, 3> counterClockwise = {{clockwise[0], clockwise[2], clockwise[1]}};
    // The cull mode names the winding that is dropped: D3DCULL_CCW removes counter-clockwise
    // triangles and keeps clockwise ones.
    struct Case {
        DWORD cullMode;
        bool clockwiseShows;
        bool counterClockwiseShows;
    };
    const Case cases[] = {
        {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (const Case& c : cases) {
        for (const bool drawClockwise : {true, false}) {
            Begin();
            device->SetRenderState(D3DRS_CULLMODE, c.cullMode);
            DrawTriangle(drawClockwise ? clockwise : counterClockwise, 0xFFFF0000);
            device->EndScene();
            PresentAndCapture();
            const bool shows = Near(Pixel(400, 300), {255, 0, 0}, 0);
            EXPECT_EQ(shows, drawClockwise ? c.clockwiseShows : c.counterClockwiseShows)
                << "cull mode " << c.cullMode << (drawClockwise ? " clockwise" : " counter-clockwise");
        }
    }
}

TEST_F(DeviceTest, DepthTestKeepsTheNearerSurfaceAndClipsBehindTheNearPlane)
{
    const std::array<Position, 3> near = {{{-0.5f, -0.5f, 0.2f}, {0.0f, 0.5f, 0.2f}, {0.5f, -0.5f, 0.2f}}};
    const std::array<Position, 3> far = {{{-0.5f, -0.5f, 0.8f}, {0.0f, 0.5f, 0.8f}, {0.5f, -0.5f, 0.8f}}};
    Begin();
    // The nearer triangle is drawn first, so red survives just because the depth test rejects the
    // later green one.
    DrawTriangle(near, 0xFFFF0000);
    DrawTriangle(far, 0xFF00FF00);
    device->EndScene();
    PresentAndCapture();
    EXPECT_TRUE(Near(Pixel(400, 300), {255, 0, 0}, 0)) << Pixel(400, 300);

    Begin();
    // Without the depth test the drawing order decides, and the same two draws leave green on top.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawTriangle(near, 0xFFFF0000);
    DrawTriangle(far, 0xFF00FF00);
    device->EndScene();
    PresentAndCapture();
    EXPECT_TRUE(Near(Pixel(400, 300), {0, 255, 0}, 0)) << Pixel(400, 300);

    // Direct3D's clip depth runs 0..1: a surface at z = -0.5 lies behind the near plane.
    Begin();
    // Depth testing is still off from the block above, so clipping is the one thing that can keep
    // this triangle off the screen; its winding is the one that showed before.
    const std::array<Position, 3> behind = {{{-0.5f, -0.5f, -0.5f}, {0.0f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}}};
    DrawTriangle(behind, 0xFF0000FF);
    device->EndScene();
    PresentAndCapture();
    EXPECT_TRUE(Near(Pixel(400, 300), {0, 0, 0}, 0)) << Pixel(400, 300);
}

// Depth clears of the whole buffer may wait for the next draw that tests depth; whatever the
// device does, they must take effect in the order they were made.
TEST_F(DeviceTest, DepthClearsActInTheirOrderWhateverComesBetween)
{
    // One oversized triangle covers the whole clip square. Its depth of 0.5 lies between the two
    // clear values, so it shows where depth was last cleared to 1 and is hidden where it was
    // cleared to 0.
    const std::array<Position, 3> screen = {{{-1.0f, -1.0f, 0.5f}, {-1.0f, 3.0f, 0.5f}, {3.0f, -1.0f, 0.5f}}};
    const D3DRECT leftHalf{0, 0, 400, 600};
    // One sequence of depth clears and the colour expected in each half of the screen. A null
    // rectangle clears the whole buffer. presentBetween puts a frame without any depth use between
    // the clears and the draw.
    struct Case {
        const char* what;
        std::vector<std::pair<float, const D3DRECT*>> depthClears;
        bool presentBetween;
        Rgb left, right;
    };
    const Rgb red{255, 0, 0}, black{0, 0, 0};
    const Case cases[] = {
        {"nearer than the surface, then a frame without depth", {{0.0f, nullptr}}, true, black, black},
        {"near everywhere, then far on the left", {{0.0f, nullptr}, {1.0f, &leftHalf}}, false, red, black},
        {"far everywhere, then near everywhere", {{1.0f, nullptr}, {0.0f, nullptr}}, false, black, black},
        {"near everywhere, then far everywhere", {{0.0f, nullptr}, {1.0f, nullptr}}, false, red, red},
    };
    for (const Case& c : cases) {
        for (const auto& [z, rect] : c.depthClears)
            ASSERT_EQ(device->Clear(rect ? 1 : 0, rect, D3DCLEAR_ZBUFFER, 0, z, 0), D3D_OK) << c.what;
        if (c.presentBetween) {
            ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        // Begin is not used here because it would clear depth to 1 and wipe out the clears under
        // test; this clears the colour alone.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        DrawTriangle(screen, 0xFFFF0000);
        device->EndScene();
        PresentAndCapture();
        EXPECT_TRUE(Near(Pixel(200, 300), c.left, 0)) << c.what << ": " << Pixel(200, 300);
        EXPECT_TRUE(Near(Pixel(600, 300), c.right, 0)) << c.what << ": " << Pixel(600, 300);
    }
}

TEST_F(DeviceTest, WireFrameDrawsEdgesOnly)
{
    const std::array<Position, 3> big = {{{-0.8f, -0.8f, 0.5f}, {0.0f, 0.8f, 0.5f}, {0.8f, -0.8f, 0.5f}}};
    Begin();
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    DrawTriangle(big, 0xFFFFFFFF);
    device->EndScene();
    PresentAndCapture();
    // Clip (0, -0.17) is well inside the triangle, where a solid fill would have been white.
    EXPECT_TRUE(Near(Pixel(400, 350), {0, 0, 0}, 0)) << "the inside stays empty";
    int lit = 0;
    // Row 450 is clip y = -0.5, where the edges cross near x = 140 and x = 660. A filled triangle
    // would light about 520 pixels, so fewer than 20 means edges.
    for (int x = 0; x < 800; ++x)
        lit += Near(Pixel(x, 450), {255, 255, 255}, 0) ? 1 : 0;
    EXPECT_GT(lit, 0) << "the edges are drawn";
    EXPECT_LT(lit, 20);
}

TEST_F(DeviceTest, TextureRowZeroIsAtTheTopAndModulatesTheVertexColour)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 2, 2, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8, D3DPOOL_DEFAULT, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    BYTE* bits = static_cast<BYTE*>(locked.pBits);
    bits[0] = 200;
    bits[1] = 200;
    // The second row starts Pitch bytes after the first, which may be more than the two bytes of
    // texels.
    bits[locked.Pitch] = 40;
    bits[locked.Pitch + 1] = 40;
    texture->UnlockRect(0);

    Begin();
    // Blue is 0x80, so modulation halves just that channel: 200 * 128 / 255 is about 100, and 40
    // becomes 20.
    const ScreenVertex quad[4] = {{100, 100, 0.5f, 1, 0xFFFFFF80, 0, 0},
                                  {300, 100, 0.5f, 1, 0xFFFFFF80, 1, 0},
                                  {100, 300, 0.5f, 1, 0xFFFFFF80, 0, 1},
                                  {300, 300, 0.5f, 1, 0xFFFFFF80, 1, 1}};
    device->SetFVF(kScreenFVF);
    device->SetTexture(0, texture);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
    device->EndScene();
    PresentAndCapture();
    // A quarter of the way down the quad lies the centre of texel row 0, three quarters the
    // centre of row 1.
    EXPECT_TRUE(Near(Pixel(150, 150), {200, 200, 100}, 3)) << Pixel(150, 150);
    EXPECT_TRUE(Near(Pixel(150, 250), {40, 40, 20}, 3)) << Pixel(150, 250);
    EXPECT_TRUE(Near(Pixel(50, 50), {0, 0, 0}, 0));

    // A lock and unlock after the first draw reaches the picture.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Just row 0 is blackened, so the probe in the upper part of the quad must change. The FVF and
    // the bound texture are still those of the first draw.
    static_cast<BYTE*>(locked.pBits)[0] = 0;
    static_cast<BYTE*>(locked.pBits)[1] = 0;
    texture->UnlockRect(0);
    Begin();
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    device->EndScene();
    PresentAndCapture();
    EXPECT_TRUE(Near(Pixel(150, 150), {0, 0, 0}, 3)) << Pixel(150, 150);
    // The texture is unbound before its release, since a Direct3D 9 device keeps a reference to a
    // bound texture.
    device->SetTexture(0, nullptr);
    SafeRelease(texture);
}

TEST_F(DeviceTest, ClearsStayInsideTheViewport)
{
    // Covers x 100 to 299 and y 100 to 199.
    const D3DVIEWPORT9 viewport{100, 100, 200, 100, 0, 1};
    // Cleared while the viewport still spans the screen, which gives a black background for the
    // second clear.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    PresentAndCapture();
    EXPECT_TRUE(Near(Pixel(150, 150), {255, 255, 255}, 0));
    // One pixel left of the viewport; the next probe lies one row below its last. Both must keep
    // the first clear's black although the second one passed no rectangle.
    EXPECT_TRUE(Near(Pixel(99, 150), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(Pixel(150, 200), {0, 0, 0}, 0));
}

TEST_F(DeviceTest, ResetResizesTheBackBuffer)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 640;
    parameters.BackBufferHeight = 480;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    // Three different channel values, so a swapped order in the captured bytes would show.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<unsigned char> rgba;
    // Both start at 0, so the new size has to come from the capture.
    UINT w = 0, h = 0;
    ASSERT_EQ(CaptureBackBuffer(device, rgba, w, h), D3D_OK);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    ASSERT_EQ(rgba.size(), 640u * 480u * 4u);
    EXPECT_EQ(rgba[0], 0x10);
    EXPECT_EQ(rgba[1], 0x20);
    EXPECT_EQ(rgba[2], 0x30);
}

}  // namespace

TEST_F(DeviceTest, ATextureDrawnIntoIsSampledTopRowFirstWithItsFilteredLevels)
{
    IDirect3DTexture9* target = nullptr;
    // Zero levels asks for the full chain, here 4 x 4, 2 x 2 and 1 x 1.
    ASSERT_EQ(device->CreateTexture(4, 4, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "lives on the device only";
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* level0 = nullptr;
    // The back buffer is fetched so that it can be set again later. This call and GetSurfaceLevel
    // each hand out a reference that is released at the end.
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(target->GetSurfaceLevel(0, &level0), D3D_OK);
    // Called while the back buffer is still the target, because its clear includes depth and the
    // texture has no depth buffer to go with it.
    Begin();
    ASSERT_EQ(device->SetRenderTarget(0, level0), D3D_OK);
    // Setting a render target makes the viewport cover that target, so it shrinks to 4 x 4 here
    // without a call to SetViewport.
    D3DVIEWPORT9 viewport{};
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 4u);
    EXPECT_EQ(viewport.Height, 4u);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL) << "no depth buffer";

    // Rows 0 and 1 drawn light, rows 2 and 3 cleared dark: a draw and a clear land alike.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(40, 40, 40), 1.0f, 0), D3D_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetFVF(kScreenFVF);
    const D3DCOLOR light = D3DCOLOR_XRGB(200, 200, 200);
    // Coordinates are pixels of the texture now: 4 wide and 2 high covers exactly rows 0 and 1.
    const ScreenVertex topHalf[4] = {
        {0, 0, 0.5f, 1, light, 0, 0}, {4, 0, 0.5f, 1, light, 0, 0}, {0, 2, 0.5f, 1, light, 0, 0}, {4, 2, 0.5f, 1, light, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, topHalf, sizeof(ScreenVertex)), D3D_OK);
    // The back buffer returns as target before the texture is sampled, since a texture must not be
    // read while it is being drawn into.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 800u) << "the back buffer's viewport is whole again";
    // Done after the drawing, so the smaller levels are filtered from the finished level 0. The
    // last level is (8 * 200 + 8 * 40) / 16 = 120.
    target->GenerateMipSubLevels();

    const D3DCOLOR white = 0xFFFFFFFF;
    // Each texel covers 50 pixels, so y = 130 falls in row 0 and y = 270 in row 3, both away from
    // the light and dark border at y = 200. Light at the top shows that the drawn picture is not
    // sampled upside down.
    const ScreenVertex quad[4] = {{100, 100, 0.5f, 1, white, 0, 0},
                                  {300, 100, 0.5f, 1, white, 1, 0},
                                  {100, 300, 0.5f, 1, white, 0, 1},
                                  {300, 300, 0.5f, 1, white, 1, 1}};
    // One pixel over the whole texture reads its last level: the mean of light and dark.
    const ScreenVertex dot[4] = {{400, 400, 0.5f, 1, white, 0, 0},
                                 {401, 400, 0.5f, 1, white, 1, 0},
                                 {400, 401, 0.5f, 1, white, 0, 1},
                                 {401, 401, 0.5f, 1, white, 1, 1}};
    device->SetTexture(0, target);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, dot, sizeof(ScreenVertex));
    device->EndScene();
    PresentAndCapture();
    EXPECT_TRUE(Near(Pixel(150, 130), {200, 200, 200}, 3)) << Pixel(150, 130);
    EXPECT_TRUE(Near(Pixel(150, 270), {40, 40, 40}, 3)) << Pixel(150, 270);
    EXPECT_TRUE(Near(Pixel(400, 400), {120, 120, 120}, 3)) << Pixel(400, 400);

    device->SetTexture(0, nullptr);
    SafeRelease(level0);
    SafeRelease(backBuffer);
    SafeRelease(target);
}
