// The effect object on a device without picture: loading and its failures, parameters by
// name, technique selection, and the Begin / pass / End bracket with state save and restore.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "EffectTestSupport.h"
#include "MeshTestSupport.h"
#include "platform/gfx/Effect.h"

namespace {

// Loads one small effect text on a null device and checks it by return codes, by the values the
// Effect stores and by the render states left on the device. The fixture builds a new device and
// effect for each test, so nothing set in one reaches the next. Value() counts parameters in the
// order of this text (matVP 0, tint 1, axis 2, gain 3, image 4), so moving a declaration changes
// what the tests read. The load tests at the end do without the fixture, because there the loading
// itself must fail.
const char* const kTwoPassEffect = R"(float4x4 matVP;
float4 tint;
float3 axis;
float gain = 3;
texture image;
vertex { vec4 VS() { return vec4(POSITION, 1.0) * matVP; } }
pixel { vec4 PS() { return texture(image, vec2(0.5)) * tint * gain; } }
technique First {
    pass Solid { VertexShader = VS; PixelShader = PS; CullMode = None; ZWriteEnable = False; }
    pass Lines { VertexShader = VS; PixelShader = PS; FillMode = Wireframe; CullMode = CW; }
}
technique Second { pass Only { VertexShader = VS; PixelShader = PS; AlphaBlendEnable = True; } }
)";

class EffectTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests may use device and
    // effect without checking them.
    void SetUp() override
    {
        device = MakeNullDevice();
        ASSERT_TRUE(device);
        EffectLoad load = LoadEffect(device.get(), WriteEffectFile("two-pass.fx", kTwoPassEffect));
        ASSERT_EQ(load.hr, D3D_OK) << load.messages;
        // EffectLoad holds a plain pointer and never releases it, so the ComPtr has to take it
        // over here.
        effect.reset(load.effect);
    }

    // The result of GetRenderState is not checked. If a failed read leaves value alone, 0xDEAD
    // comes back, which equals none of the states expected below.
    DWORD State(D3DRENDERSTATETYPE state)
    {
        DWORD value = 0xDEAD;
        device->GetRenderState(state, &value);
        return value;
    }

    // The cast to a reference throws std::bad_cast if the loader ever returns another
    // implementation of ID3DXEffect. The index is not checked here.
    const Effect::ParameterValue& Value(size_t index) { return dynamic_cast<Effect&>(*effect).Values()[index]; }

    // Declared before effect, so it is destroyed after it: members go in reverse order, and the
    // effect lets go of its references while the fixture still holds the device.
    ComPtr<IDirect3DDevice9> device;
    ComPtr<ID3DXEffect> effect;
};

TEST_F(EffectTest, ParametersAreSetByNameAndType)
{
    D3DXMATRIX m;
    // Row r, column c gets 4r + c + 1, so a transposed copy would show: floats[1] must be 2, where
    // a transposed matrix would have 5.
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = static_cast<float>(i + 1);
    const D3DXVECTOR4 v(1, 2, 3, 4);
    EXPECT_EQ(effect->SetMatrix("matVP", &m), D3D_OK);
    EXPECT_EQ(effect->SetVector("tint", &v), D3D_OK);
    // The source has four components and axis is a float3. The w of 4 must be dropped, so
    // floats[3] still reads 0 below.
    EXPECT_EQ(effect->SetVector("axis", &v), D3D_OK);
    EXPECT_EQ(effect->SetFloat("gain", 0.25f), D3D_OK);
    EXPECT_EQ(effect->SetTexture("image", nullptr), D3D_OK);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Value(0).floats[i], static_cast<float>(i + 1));
    EXPECT_EQ(Value(1).floats[3], 4.0f);
    EXPECT_EQ(Value(2).floats[2], 3.0f);
    EXPECT_EQ(Value(2).floats[3], 0.0f) << "a float3 takes three components only";
    EXPECT_EQ(Value(3).floats[0], 0.25f);
}

// Reads gain without setting it first, so the 3 can only come from the "gain = 3" in the effect
// text.
TEST_F(EffectTest, InitialValuesComeFromTheFile) { EXPECT_EQ(Value(3).floats[0], 3.0f); }

// A call may fail on the name, the type or a null argument, with the same code for each. The last
// two checks show that the refused calls on tint and gain left their values as loaded.
TEST_F(EffectTest, UnknownOrMismatchedParametersFailHarmlessly)
{
    D3DXMATRIX m;
    const D3DXVECTOR4 v(1, 2, 3, 4);
    EXPECT_EQ(effect->SetMatrix("nothing", &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetMatrix("tint", &m), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetMatrix("matVP", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetVector("matVP", &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetVector(nullptr, &v), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat("tint", 1.0f), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->SetTexture("gain", nullptr), D3DERR_INVALIDCALL);
    // The text declares no parameter of this name, so the name fails here, while gain in the line
    // above exists but is a float.
    EXPECT_EQ(effect->SetTexture("l", nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(Value(1).floats[0], 0.0f);
    EXPECT_EQ(Value(3).floats[0], 3.0f);
}

TEST_F(EffectTest, TextureIsHeldWhileSet)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(effect->SetTexture("image", texture), D3D_OK);
    // Creation gives one reference and SetTexture adds the second, so dropping ours leaves 1.
    EXPECT_EQ(texture->Release(), 1u) << "the effect keeps its own reference";
    EXPECT_EQ(Value(4).texture, texture);
    // Takes a reference of our own again. Without it, clearing the parameter would destroy the
    // texture and the Release() after it would touch a dead object.
    texture->AddRef();
    EXPECT_EQ(effect->SetTexture("image", nullptr), D3D_OK);
    EXPECT_EQ(texture->Release(), 0u) << "clearing the parameter lets the texture go";
}

TEST_F(EffectTest, SetTechniqueByName)
{
    UINT passes = 0;
    EXPECT_EQ(effect->SetTechnique("Missing"), D3DERR_INVALIDCALL);
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 2u) << "the first technique is current from the start, and a failed selection keeps it";
    EXPECT_EQ(effect->SetTechnique("Second"), D3DERR_INVALIDCALL) << "not while begun";
    EXPECT_EQ(effect->End(), D3D_OK);
    // The same call that was refused inside the bracket works after End(), and the pass count of 1
    // below proves that the selection took effect.
    EXPECT_EQ(effect->SetTechnique("Second"), D3D_OK);
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(effect->End(), D3D_OK);
    EXPECT_EQ(effect->SetTechnique(nullptr), D3DERR_INVALIDCALL);
}

TEST_F(EffectTest, PassStatesAreAppliedAndRestoredAtEnd)
{
    // The three starting values differ from what the passes set (None and CW, False, Wireframe),
    // so a state that End() failed to restore could not pass unnoticed.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    UINT passes = 0;
    // Flags of 0 ask for the device state to be saved, which is what lets End() put it back.
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_EQ(State(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(State(D3DRS_ZWRITEENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    ASSERT_EQ(effect->BeginPass(1), D3D_OK);
    EXPECT_EQ(State(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(State(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_WIREFRAME));
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
    // Checked after End() and not after EndPass(): the test fixes only that the states are back
    // once the whole bracket is closed.
    EXPECT_EQ(State(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(State(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(State(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
}

TEST_F(EffectTest, DoNotSaveStateLeavesThePassStates)
{
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    // The pass count is optional, so null is accepted here.
    ASSERT_EQ(effect->Begin(nullptr, D3DXFX_DONOTSAVESTATE), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK) << "End closes an open pass";
    // With nothing saved there is nothing to restore: the CCW set above stays replaced by the None
    // of pass Solid.
    EXPECT_EQ(State(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
}

TEST_F(EffectTest, BracketOutOfOrderIsInvalid)
{
    EXPECT_EQ(effect->BeginPass(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->EndPass(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->CommitChanges(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), D3DERR_INVALIDCALL);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_EQ(effect->Begin(&passes, 0), D3DERR_INVALIDCALL);
    // Technique First has passes 0 and 1, so 2 is the first index out of range. The refusal opens
    // no pass, since BeginPass(0) still succeeds next.
    EXPECT_EQ(effect->BeginPass(2), D3DERR_INVALIDCALL);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_EQ(effect->BeginPass(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    // The pass is already closed. The failed call leaves the bracket open, so End() below still
    // succeeds.
    EXPECT_EQ(effect->EndPass(), D3DERR_INVALIDCALL);
    EXPECT_EQ(effect->End(), D3D_OK);
}

TEST(EffectLoadTest, FailuresReturnMessagesNamingFileAndLine)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    // Writing the placeholder creates the scratch folder, whose path is then used for a file that
    // is never written.
    const std::filesystem::path missing = WriteEffectFile("placeholder.fx", "").parent_path() / "missing.fx";
    // A named pipe with no writer once hung the load in open() for good.
    const std::filesystem::path pipe = missing.parent_path() / "pipe.fx";
    // mkfifo fails if the name exists, and a pipe may be left from an earlier process that had the
    // same id.
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::filesystem::path path;
        std::string says;
    } cases[] = {
        {"MissingFile", missing, missing.string() + ": error: cannot open the effect file"},
        {"NamedPipe", pipe, pipe.string() + ": error: cannot open the effect file: not a regular file"},
        {"Folder", missing.parent_path(), missing.parent_path().string() + ": error: cannot open the effect file: not a regular file"},
        {"ParseError", WriteEffectFile("parse.fx", "float4 a;\nfloat4 a;\n"),
         WriteEffectFile("parse.fx", "float4 a;\nfloat4 a;\n").string() + "(2): error: parameter 'a' is already"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectLoad load = LoadEffect(device.get(), c.path);
        EXPECT_TRUE(FAILED(load.hr));
        EXPECT_EQ(load.effect, nullptr);
        EXPECT_NE(load.messages.find(c.says), std::string::npos) << load.messages;
    }
    std::filesystem::remove(pipe);
}

TEST(EffectLoadTest, BadArgumentsAreInvalidCalls)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXCreateEffectFromFileW(nullptr, L"x.fx", nullptr, nullptr, 0, nullptr, &effect, &errors),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateEffectFromFileW(device.get(), nullptr, nullptr, nullptr, 0, nullptr, &effect, &errors),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXCreateEffectFromFileW(device.get(), L"x.fx", nullptr, nullptr, 0, nullptr, nullptr, &errors),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(effect, nullptr);
    // A refused argument leaves no message buffer, unlike a file that cannot be opened, so a
    // caller has nothing to release.
    EXPECT_EQ(errors, nullptr);
}

TEST(EffectLoadTest, MessagesAreOptional)
{
    ComPtr<IDirect3DDevice9> device = MakeNullDevice();
    ID3DXEffect* effect = nullptr;
    // The brace is never closed, so parsing fails with a message to report while the caller gave
    // no place for it.
    const std::filesystem::path bad = WriteEffectFile("unclosed.fx", "shared {");
    EXPECT_TRUE(FAILED(D3DXCreateEffectFromFileW(device.get(), bad.wstring().c_str(), nullptr, nullptr, 0, nullptr,
                                                 &effect, nullptr)));
    EXPECT_EQ(effect, nullptr);
}

} // namespace
