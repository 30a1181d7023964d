// Effects on the GL device: a mesh drawn through a pass that uses every parameter kind and
// every vertex input, read back from the frame; compiler errors that name the file line.
#include <cstring>

#include "EffectTestSupport.h"
#include "GLTestDevice.h"

namespace {

// Draws a small mesh through effects on a real device and judges the result by pixels read back
// from the presented frame. The fixture loads one effect file with three techniques and builds a
// quad from this vertex layout; each test sets parameters, draws, captures and compares colours at
// chosen positions. Parameters have to be set before a pass begins, or be followed by
// CommitChanges while it is active. A second, parameterised fixture loads faulty effects instead
// and checks that the messages point to the right line of the file.
struct QuadVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
    float u0, v0;
    float u1, v1;
};

// The flags must describe QuadVertex field for field, since the vertices are copied into the
// buffer as raw bytes. Direct3D fixes the order as position, normal, diffuse, texture coordinates,
// and D3DFVF_TEX2 means two sets of two floats: 12 + 12 + 4 + 8 + 8 = 44 bytes a vertex.
constexpr DWORD kQuadFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;

// Line numbers matter to the tests below; keep the layout.
const char* const kEffect = R"(float4x4 matWorld;
float4x4 matVP;
float4 tint;
float gain;
texture image { Filter = Point; Address = Clamp; }
varyings {
    vec2 uv;
    vec4 color;
    vec2 extra;
}
vertex {
    vec4 QuadVS()
    {
        uv = TEXCOORD0;
        color = COLOR0;
        extra = vec2(TEXCOORD1.x, NORMAL.y);
        return vec4(POSITION, 1.0) * matWorld * matVP;
    }
}
pixel {
    vec4 TexturedPS() { return texture(image, uv) * tint * gain; }
    vec4 ColorPS() { return color; }
    vec4 InputsPS() { return vec4(extra, 0.0, 1.0); }
}
technique Textured { pass P0 { VertexShader = QuadVS; PixelShader = TexturedPS; CullMode = None; } }
technique Colored { pass P0 { VertexShader = QuadVS; PixelShader = ColorPS; CullMode = None; } }
technique Inputs { pass P0 { VertexShader = QuadVS; PixelShader = InputsPS; CullMode = None; } }
)";

// Holds the loaded effect and the quad mesh for one test. Both are created from the base fixture's
// device, so they are built after its SetUp and released before its TearDown.
class EffectGLTest : public GLDeviceTest {
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the code below would go on with a device that may not exist.
        if (HasFatalFailure())
            return;
        EffectLoad load = LoadEffect(device, WriteEffectFile("quad.fx", kEffect));
        ASSERT_EQ(load.hr, D3D_OK) << load.messages;
        effect = load.effect;
        // Two faces and four vertices. Without D3DXMESH_32BIT the indices are 16 bits wide, which
        // matches the WORD array copied in below.
        ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_DYNAMIC, kQuadFVF, device, &mesh), D3D_OK);
        // The left half of clip space, textured left to right; moved by the world matrix.
        const QuadVertex vertices[4] = {
            {-1, -1, 0.5f, 0, 1, 0, kVertexColor, 0, 1, 0.25f, 0},
            {-1, 1, 0.5f, 0, 1, 0, kVertexColor, 0, 0, 0.25f, 0},
            {0, -1, 0.5f, 0, 1, 0, kVertexColor, 1, 1, 0.25f, 0},
            {0, 1, 0.5f, 0, 1, 0, kVertexColor, 1, 0, 0.25f, 0},
        };
        // Two triangles that share the edge between vertices 1 (top left) and 2 (bottom right).
        // Both run clockwise on screen.
        const WORD indices[6] = {0, 1, 2, 2, 1, 3};
        void* data = nullptr;
        ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
        std::memcpy(data, vertices, sizeof vertices);
        mesh->UnlockVertexBuffer();
        ASSERT_EQ(mesh->LockIndexBuffer(0, &data), D3D_OK);
        std::memcpy(data, indices, sizeof indices);
        mesh->UnlockIndexBuffer();
    }

    void TearDown() override
    {
        SafeRelease(mesh);
        SafeRelease(effect);
        GLDeviceTest::TearDown();
    }

    // A 2 x 1 texture: red on the left, green on the right.
    IDirect3DTexture9* RedGreenTexture()
    {
        // The caller owns the returned reference and has to release it.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const BYTE texels[8] = {0, 0, 255, 255, 0, 255, 0, 255}; // B, G, R, A in memory
        // The texture has a single row, so one copy of 8 bytes is enough and the pitch of the
        // locked rectangle does not matter.
        std::memcpy(locked.pBits, texels, sizeof texels);
        texture->UnlockRect(0);
        return texture;
    }

    // Clears, draws the quad with the named technique and captures the frame for Pixel. The calls
    // nest strictly: scene, effect, pass, draw, then the same in reverse. A failed ASSERT leaves
    // only this helper, so the calling test still goes on to its pixel checks.
    void DrawWith(const char* technique)
    {
        ASSERT_EQ(effect->SetTechnique(technique), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 40), 1.0f, 0),
                  D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
        // Only pass 0 is drawn below, so a technique with more passes would be shown incompletely.
        ASSERT_EQ(passes, 1u);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
        EXPECT_EQ(effect->EndPass(), D3D_OK);
        EXPECT_EQ(effect->End(), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        PresentAndCapture();
    }

    // Red, green and blue all differ, so swapped channels show up: exchanging red and blue would
    // give 0, 128, 255.
    static constexpr D3DCOLOR kVertexColor = D3DCOLOR_ARGB(255, 255, 128, 0);
    const Rgb kBackground{0, 0, 40};
    ID3DXEffect* effect = nullptr;
    ID3DXMesh* mesh = nullptr;
};

// The world matrix moves the quad right by a quarter of the screen: it then covers pixels
// 200 to 600. A transposed upload would put the move into w and the quad elsewhere.
TEST_F(EffectGLTest, EveryParameterKindReachesThePicture)
{
    IDirect3DTexture9* texture = RedGreenTexture();
    D3DXMATRIX world, identity;
    // Clip space is 2 units wide, so 0.5 is a quarter of the screen. The quad's x range moves from
    // -1..0 to -0.5..0.5.
    D3DXMatrixTranslation(&world, 0.5f, 0, 0);
    D3DXMatrixIdentity(&identity);
    // Together with the gain of 0.5 this gives the expected colours: red is 255 * 1 * 0.5 = 127.5,
    // about 128, and green is 255 * 0.5 * 0.5 = 63.75, about 64. Leaving out either factor changes
    // the green.
    const D3DXVECTOR4 tint(1, 0.5f, 1, 1);
    EXPECT_EQ(effect->SetMatrix("matWorld", &world), D3D_OK);
    EXPECT_EQ(effect->SetMatrix("matVP", &identity), D3D_OK);
    EXPECT_EQ(effect->SetVector("tint", &tint), D3D_OK);
    EXPECT_EQ(effect->SetFloat("gain", 0.5f), D3D_OK);
    EXPECT_EQ(effect->SetTexture("image", texture), D3D_OK);
    // The test gives up its reference before drawing, so the effect's own reference has to keep
    // the texture alive.
    texture->Release();
    DrawWith("Textured");

    // The four samples lie left of the quad, in its red half (200 to 400), in its green half (400
    // to 600) and right of it.
    EXPECT_TRUE(Near(Pixel(100, 300), kBackground)) << Pixel(100, 300);
    EXPECT_TRUE(Near(Pixel(300, 300), {128, 0, 0})) << Pixel(300, 300);
    EXPECT_TRUE(Near(Pixel(500, 300), {0, 64, 0})) << Pixel(500, 300);
    EXPECT_TRUE(Near(Pixel(700, 300), kBackground)) << Pixel(700, 300);
}

TEST_F(EffectGLTest, CommitChangesUpdatesAnActivePass)
{
    D3DXMATRIX identity, far;
    D3DXMatrixIdentity(&identity);
    // A move by 1 shifts the quad from the left half of the screen to the right half, so the two
    // matrices leave no covered pixel in common.
    D3DXMatrixTranslation(&far, 1.0f, 0, 0);
    effect->SetMatrix("matWorld", &identity);
    effect->SetMatrix("matVP", &identity);
    ASSERT_EQ(effect->SetTechnique("Colored"), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 40), 1.0f, 0);
    device->BeginScene();
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    // The pass began with the identity matrix. If CommitChanges did not pass the new value on, the
    // quad would still cover pixel 200 and leave pixel 600 in the background colour.
    effect->SetMatrix("matWorld", &far);
    effect->CommitChanges();
    mesh->DrawSubset(0);
    effect->EndPass();
    effect->End();
    device->EndScene();
    PresentAndCapture();
    EXPECT_TRUE(Near(Pixel(200, 300), kBackground)) << Pixel(200, 300);
    EXPECT_TRUE(Near(Pixel(600, 300), {255, 128, 0})) << Pixel(600, 300);
}

// COLOR0 arrives as red, green, blue, alpha; NORMAL and TEXCOORD1 arrive too.
TEST_F(EffectGLTest, VertexInputsComeBySemantic)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    effect->SetMatrix("matWorld", &identity);
    effect->SetMatrix("matVP", &identity);
    DrawWith("Colored");
    EXPECT_TRUE(Near(Pixel(200, 300), {255, 128, 0})) << Pixel(200, 300);
    EXPECT_TRUE(Near(Pixel(600, 300), kBackground)) << Pixel(600, 300);
    // InputsPS writes the inputs out as colour: TEXCOORD1.x is 0.25, and 0.25 * 255 is about 64 in
    // red; NORMAL.y is 1, so green is 255; blue is the constant 0.
    DrawWith("Inputs");
    EXPECT_TRUE(Near(Pixel(200, 300), {64, 255, 0})) << Pixel(200, 300);
}

TEST_F(EffectGLTest, NullTextureSamplesBlack)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Tint and gain are both 1, so neither can be what turns the result black.
    const D3DXVECTOR4 tint(1, 1, 1, 1);
    effect->SetMatrix("matWorld", &identity);
    effect->SetMatrix("matVP", &identity);
    effect->SetVector("tint", &tint);
    effect->SetFloat("gain", 1.0f);
    EXPECT_EQ(effect->SetTexture("image", nullptr), D3D_OK);
    DrawWith("Textured");
    EXPECT_TRUE(Near(Pixel(200, 300), {0, 0, 0})) << Pixel(200, 300);
}

// Draws after End go through the fixed-function path again, unlit in the vertex colour.
TEST_F(EffectGLTest, FixedFunctionDrawingResumesAfterEnd)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    effect->SetMatrix("matWorld", &identity);
    effect->SetMatrix("matVP", &identity);
    // An effect draw comes first so that there are shaders in use for End to put away.
    DrawWith("Colored");
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_PROJECTION, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    void* data = nullptr;
    ASSERT_EQ(mesh->LockVertexBuffer(0, &data), D3D_OK);
    // Only the colour changes. The new value tells this frame apart from the first one, which
    // showed 255, 128, 0 at the same pixel.
    for (int i = 0; i < 4; ++i)
        static_cast<QuadVertex*>(data)[i].diffuse = D3DCOLOR_XRGB(0, 200, 100);
    mesh->UnlockVertexBuffer();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 40), 1.0f, 0);
    device->BeginScene();
    EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
    device->EndScene();
    PresentAndCapture();
    EXPECT_TRUE(Near(Pixel(200, 300), {0, 200, 100})) << Pixel(200, 300);
}

// One faulty effect. The name serves as both file name and test name, so it must be unique and
// made of letters and digits; says is the text expected directly after the file path in the
// messages.
struct BrokenCase {
    const char* name;
    const char* text;
    const char* says;
};

// GLDeviceTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class EffectGLErrorTest : public GLDeviceTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(EffectGLErrorTest, MessagesNameTheFileLine)
{
    const BrokenCase& c = GetParam();
    const std::filesystem::path path = WriteEffectFile(std::string(c.name) + ".fx", c.text);
    EffectLoad load = LoadEffect(device, path);
    EXPECT_TRUE(FAILED(load.hr));
    EXPECT_EQ(load.effect, nullptr);
    EXPECT_NE(load.messages.find(path.string() + c.says), std::string::npos) << load.messages;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectGLErrorTest,
    ::testing::Values(
        BrokenCase{"UndeclaredName",
                   "float4 tint;\n"
                   "vertex { vec4 VS() { return vec4(POSITION, 1.0); } }\n"
                   "pixel {\n"
                   "    vec4 PS()\n"
                   "    {\n"
                   "        return colr;\n"
                   "    }\n"
                   "}\n"
                   "technique T { pass P { VertexShader = VS; PixelShader = PS; } }\n",
                   "(6,"},
        BrokenCase{"MissingFunction",
                   "vertex { vec4 VS() { return vec4(POSITION, 1.0); } }\n"
                   "pixel { vec4 PS() { return vec4(1.0); } }\n"
                   "technique T {\n"
                   "    pass P {\n"
                   "        VertexShader = VS;\n"
                   "        PixelShader = Missing;\n"
                   "    }\n"
                   "}\n",
                   "(6,"},
        BrokenCase{"TypeMismatchInVertexStage",
                   "float4x4 m;\n"
                   "vertex {\n"
                   "    vec4 VS() { vec3 p = POSITION * m; return vec4(p, 1.0); }\n"
                   "}\n"
                   "pixel { vec4 PS() { return vec4(1.0); } }\n"
                   "technique T { pass P { VertexShader = VS; PixelShader = PS; } }\n",
                   "(3,"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

} // namespace
