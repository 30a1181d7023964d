// The effect-file reader: what a well-formed file yields, and the line and text of each error.
#include <gtest/gtest.h>

#include "platform/gfx/EffectGlsl.h"
#include "platform/gfx/EffectSource.h"

namespace {

const char* const kExample = R"(// A small but complete effect.
float4x4 matWorld;
float4 tint = {0.5, 1, -2, 1.5f};
float gain = 2;
float3 axis = {1, 0, 0};
texture diffuse;
texture light { Filter = Point; Address = Clamp; };

varyings {
    vec2 uv;   // a comment
    flat int id;
}

shared { vec4 Scale(vec4 c) { return c * gain; } }

vertex {
    vec4 PlainVS() { uv = TEXCOORD0; id = 1; return vec4(POSITION, 1.0) * matWorld; } // }
}

pixel {
    /* { */ vec4 PlainPS() { return Scale(texture(diffuse, uv) * tint); }
}

technique Plain {
    pass P0 {
        VertexShader = PlainVS;
        PixelShader = PlainPS;
        CullMode = None;
        zwriteenable = false;
    }
    pass P1 { VertexShader = PlainVS; PixelShader = PlainPS; FillMode = Wireframe; AlphaBlendEnable = True; }
}
technique Other { pass Only { VertexShader = PlainVS; PixelShader = PlainPS; } }
)";

TEST(EffectSourceTest, ReadsACompleteFile)
{
    EffectSource source;
    std::string messages;
    ASSERT_TRUE(ParseEffectSource(kExample, "example.fx", source, messages)) << messages;
    EXPECT_TRUE(messages.empty());

    // The size is asserted before the loop indexes the vector, so a short result stops the test
    // instead of reading past the end.
    ASSERT_EQ(source.parameters.size(), 6u);
    const struct {
        const char* name;
        EffectParameterType type;
        int line;
    } expected[] = {{"matWorld", EffectParameterType::Float4x4, 2}, {"tint", EffectParameterType::Float4, 3},
                    {"gain", EffectParameterType::Float, 4},        {"axis", EffectParameterType::Float3, 5},
                    {"diffuse", EffectParameterType::Texture, 6},   {"light", EffectParameterType::Texture, 7}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(source.parameters[i].name, expected[i].name);
        EXPECT_EQ(source.parameters[i].type, expected[i].type);
        EXPECT_EQ(source.parameters[i].line, expected[i].line);
    }
    // The initialiser of tint mixes number forms on purpose: a plain decimal, an integer, a
    // negative number and one with an f suffix.
    EXPECT_EQ(source.parameters[1].initial[0], 0.5f);
    EXPECT_EQ(source.parameters[1].initial[2], -2.0f);
    EXPECT_EQ(source.parameters[1].initial[3], 1.5f);
    EXPECT_EQ(source.parameters[2].initial[0], 2.0f);
    // diffuse has no sampler block and so shows the defaults, linear filtering and wrapping. light
    // sets both states and shows that they are overridden.
    EXPECT_EQ(source.parameters[4].filter, TextureFilter::Linear);
    EXPECT_EQ(source.parameters[4].address, TextureAddress::Wrap);
    EXPECT_EQ(source.parameters[5].filter, TextureFilter::Point);
    EXPECT_EQ(source.parameters[5].address, TextureAddress::Clamp);

    ASSERT_EQ(source.varyings.size(), 2u);
    // The stored declaration has neither the semicolon nor the comment that follows it in the
    // file.
    EXPECT_EQ(source.varyings[0].declaration, "vec2 uv");
    EXPECT_EQ(source.varyings[0].line, 10);
    EXPECT_EQ(source.varyings[1].declaration, "flat int id");
    EXPECT_EQ(source.varyings[1].line, 11);

    ASSERT_EQ(source.sharedCode.size(), 1u);
    // firstLine is the line of the block's opening brace, because the stored text starts right
    // behind that brace.
    EXPECT_EQ(source.sharedCode[0].firstLine, 14);
    ASSERT_EQ(source.vertexCode.size(), 1u);
    EXPECT_EQ(source.vertexCode[0].firstLine, 16);
    EXPECT_NE(source.vertexCode[0].text.find("// }"), std::string::npos);
    ASSERT_EQ(source.pixelCode.size(), 1u);
    // The pixel block has the opposite trap, an opening brace inside a comment. Counting it would
    // leave the block unclosed at its real end.
    EXPECT_NE(source.pixelCode[0].text.find("Scale(texture(diffuse, uv) * tint)"), std::string::npos);

    ASSERT_EQ(source.techniques.size(), 2u);
    const EffectTechnique& plain = source.techniques[0];
    EXPECT_EQ(plain.name, "Plain");
    ASSERT_EQ(plain.passes.size(), 2u);
    EXPECT_EQ(plain.passes[0].name, "P0");
    EXPECT_EQ(plain.passes[0].vertexFunction, "PlainVS");
    // The line of the VertexShader assignment, not of the function. The generated main carries it,
    // as the stage test below shows.
    EXPECT_EQ(plain.passes[0].vertexLine, 26);
    EXPECT_EQ(plain.passes[0].pixelFunction, "PlainPS");
    EXPECT_EQ(plain.passes[0].pixelLine, 27);
    // The two shader assignments are kept apart from the render states, so four lines in the pass
    // give two states, in file order.
    ASSERT_EQ(plain.passes[0].states.size(), 2u);
    EXPECT_EQ(plain.passes[0].states[0].state, D3DRS_CULLMODE);
    EXPECT_EQ(plain.passes[0].states[0].value, static_cast<DWORD>(D3DCULL_NONE));
    // The file spells this state in lower case, so state names match regardless of case.
    EXPECT_EQ(plain.passes[0].states[1].state, D3DRS_ZWRITEENABLE);
    EXPECT_EQ(plain.passes[0].states[1].value, static_cast<DWORD>(FALSE));
    ASSERT_EQ(plain.passes[1].states.size(), 2u);
    EXPECT_EQ(plain.passes[1].states[0].value, static_cast<DWORD>(D3DFILL_WIREFRAME));
    // True is written with a capital here and false without one in P0; both spellings are
    // accepted.
    EXPECT_EQ(plain.passes[1].states[1].value, static_cast<DWORD>(TRUE));
    EXPECT_EQ(source.techniques[1].name, "Other");
}

// One malformed text with the line the error must name and a fragment of its message. The name
// becomes the test's name, so it must be unique and made of letters and digits.
struct ErrorCase {
    const char* name;
    const char* text;
    int line;
    const char* says;
};

class EffectSourceErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(EffectSourceErrorTest, NamesFileLineAndFault)
{
    const ErrorCase& c = GetParam();
    EffectSource source;
    // Puts a leftover parameter into the result beforehand. The check for emptiness at the end
    // then also covers what the caller's object held before the parse, even where the text fails
    // at its first word.
    source.parameters.push_back({});
    std::string messages;
    EXPECT_FALSE(ParseEffectSource(c.text, "bad.fx", source, messages));
    const std::string where = "bad.fx(" + std::to_string(c.line) + "): error: ";
    // rfind with position 0 can match only at the start, so the messages must begin with this
    // location, for example "bad.fx(3): error: ".
    EXPECT_EQ(messages.rfind(where, 0), 0u) << messages;
    EXPECT_NE(messages.find(c.says), std::string::npos) << messages;
    EXPECT_TRUE(source.parameters.empty()) << "a failed parse leaves nothing half-read";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectSourceErrorTest,
    ::testing::Values(
        ErrorCase{"DuplicateParameter", "float4 a;\n\nfloat4 a;", 3, "already declared on line 1"},
        ErrorCase{"TooFewNumbers", "\nfloat4 x = {1, 2, 3};", 2, "4 numbers are needed"},
        ErrorCase{"TooManyNumbers", "float2 x = {1, 2, 3};", 1, "exactly 2 numbers"},
        ErrorCase{"NotANumber", "float a = 1e;", 1, "'1e' is not a number"},
        ErrorCase{"MissingSemicolon", "float a = 1\nfloat b;", 2, "expected ';' after the parameter but found 'float'"},
        ErrorCase{"EndOfFile", "float a = ", 1, "before the end of the file"},
        ErrorCase{"StrayWord", "\n\nbanana;", 3, "expected a parameter, a code block or a technique but found 'banana'"},
        ErrorCase{"ControlCharacter", "float a;\n\x01", 2, "found '?'"},
        ErrorCase{"ReservedSemanticName", "float4x4 POSITION;", 1, "reserved"},
        ErrorCase{"ReservedPrefix", "float gl_thing;", 1, "reserved"},
        ErrorCase{"UnknownSamplerState", "texture t {\n Filter = Cubic; }", 2, "unknown sampler state 'Filter = Cubic'"},
        ErrorCase{"UnclosedBlock", "float a;\nshared {\n void f() {\n", 2, "not closed"},
        ErrorCase{"UnclosedComment", "float a;\n/* never\n closed", 2, "comment is not closed"},
        ErrorCase{"CommentHidesTheBrace", "vertex { /* } */", 1, "not closed"},
        ErrorCase{"TechniqueWithoutPass", "technique T\n{\n}", 1, "has no pass"},
        ErrorCase{"DuplicateTechnique",
                  "technique T { pass P { VertexShader = V; PixelShader = F; } }\n"
                  "technique T { pass P { VertexShader = V; PixelShader = F; } }",
                  2, "already declared on line 1"},
        ErrorCase{"PassWithoutPixelShader", "technique T {\n pass P {\n VertexShader = V;\n }\n}", 2,
                  "has no PixelShader"},
        ErrorCase{"PassWithoutVertexShader", "technique T { pass P { PixelShader = F; } }", 1, "has no VertexShader"},
        ErrorCase{"BadStateValue", "technique T { pass P {\n CullMode = Sideways; } }", 2,
                  "'Sideways' is not a value of CullMode"},
        ErrorCase{"UnknownState", "technique T { pass P {\n\n Blah = X; } }", 3, "unknown pass state 'Blah'"},
        ErrorCase{"SomethingElseInTechnique", "technique T { float a; }", 1, "expected 'pass' or '}'"},
        ErrorCase{"VaryingWithoutSemicolon", "varyings {\n vec2 uv\n}", 2, "needs a ';'"},
        ErrorCase{"BadCharacterInVaryings", "varyings {\n vec2 uv = 1; }", 2, "unexpected '='"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// Every stage source starts with the version, and each piece of file text is preceded by a
// #line naming where it came from, so compiler messages point into the effect file.
TEST(EffectGlslTest, StagesCarryFileLines)
{
    EffectSource source;
    std::string messages;
    ASSERT_TRUE(ParseEffectSource(kExample, "example.fx", source, messages)) << messages;
    const EffectPass& pass = source.techniques[0].passes[0];
    const std::string clip = "vec4 d3dClipToGL(vec4 c) { return c; }\n";
    const std::string vertex = EffectVertexStage(source, pass, clip);
    const std::string pixel = EffectPixelStage(source, pass);
    for (const std::string* each : {&vertex, &pixel}) {
        const std::string& stage = *each;
        EXPECT_EQ(stage.rfind("#version 330 core\n", 0), 0u);
        // Comparing addresses tells which stage is being looked at: the conversion function must
        // be in the vertex stage and must be absent from the pixel stage.
        EXPECT_EQ(stage.find("d3dClipToGL(vec4 c)") != std::string::npos, &stage == &vertex);
        // The uniforms are expected in both stages whether or not the stage uses them; PlainPS
        // never reads matWorld. The effect types become GLSL types here, such as float4x4 to mat4
        // and texture to sampler2D.
        EXPECT_NE(stage.find("#line 2\nuniform mat4 matWorld;\n"), std::string::npos);
        EXPECT_NE(stage.find("#line 3\nuniform vec4 tint;\n"), std::string::npos);
        EXPECT_NE(stage.find("#line 4\nuniform float gain;\n"), std::string::npos);
        EXPECT_NE(stage.find("#line 5\nuniform vec3 axis;\n"), std::string::npos);
        EXPECT_NE(stage.find("#line 6\nuniform sampler2D diffuse;\n"), std::string::npos);
        // The space before vec4 is the one behind the opening brace in the file, so the block's
        // text is carried over unchanged.
        EXPECT_NE(stage.find("#line 14\n vec4 Scale"), std::string::npos);
    }
    // One varying serves both stages, as an output of the vertex stage and an input of the pixel
    // stage. The flat qualifier has to stay in front of out or in, so the direction is inserted
    // after it.
    EXPECT_NE(vertex.find("#line 10\nout vec2 uv;\n#line 11\nflat out int id;\n"), std::string::npos);
    EXPECT_NE(pixel.find("#line 10\nin vec2 uv;\n#line 11\nflat in int id;\n"), std::string::npos);
    EXPECT_NE(vertex.find("in vec3 POSITION;"), std::string::npos);
    // Vertex inputs such as POSITION are declared for the vertex stage alone.
    EXPECT_EQ(pixel.find("in vec3 POSITION;"), std::string::npos);
    EXPECT_NE(vertex.find("#line 16\n"), std::string::npos);
    // Pixel code must stay out of the vertex stage, where names meant for the other stage could
    // fail to compile.
    EXPECT_EQ(vertex.find("PlainPS() {"), std::string::npos);
    EXPECT_NE(vertex.find("#line 26\nvoid main() { gl_Position = d3dClipToGL(PlainVS()); }"),
              std::string::npos);
    EXPECT_NE(pixel.find("#line 27\nout vec4 fx_color; void main() { fx_color = PlainPS(); }"), std::string::npos);
}

} // namespace
