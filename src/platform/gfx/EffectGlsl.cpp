// GLSL assembly for effect passes: uniforms from the parameters, inputs by semantic, varyings
// as out/in, the code blocks in file order, and a main that calls the pass's function.
#include "platform/gfx/EffectGlsl.h"

namespace {

// The line after the directive takes the given number, so a compiler message about it points into
// the effect file. The directive must start a line of its own, so the text before it has to end in
// a newline.
void AppendLine(std::string& out, int line)
{
    out.append("#line ").append(std::to_string(line)).append("\n");
}

void AppendCommon(std::string& out, const EffectSource& source, std::string_view prelude)
{
    // GLSL allows nothing but blanks and comments ahead of #version, so it goes first. A nonempty
    // prelude has to end in a newline, or a following #line would land inside its last line.
    out.append("#version 330 core\n").append(prelude);
    for (const EffectParameter& p : source.parameters) {
        AppendLine(out, p.line);
        out.append("uniform ").append(GlslTypeOf(p.type)).append(" ").append(p.name).append(";\n");
    }
}

// "flat int id" becomes "flat out int id": GLSL 3.30 wants interpolation before storage.
void AppendVaryings(std::string& out, const EffectSource& source, std::string_view storage)
{
    for (const EffectVarying& varying : source.varyings) {
        AppendLine(out, varying.line);
        std::string_view declaration = varying.declaration;
        // The match needs the keyword and one space at the very start. ParseVaryings joins tokens
        // with single spaces, so "flat   int id" in the file arrives as "flat int id". Without a
        // match, "vec2 uv" becomes "out vec2 uv".
        for (std::string_view interpolation : {"flat ", "smooth ", "noperspective "})
            if (declaration.substr(0, interpolation.size()) == interpolation) {
                out.append(interpolation);
                declaration.remove_prefix(interpolation.size());
                break;
            }
        out.append(storage).append(" ").append(declaration).append(";\n");
    }
}

void AppendCode(std::string& out, const std::vector<EffectCode>& blocks)
{
    for (const EffectCode& code : blocks) {
        AppendLine(out, code.firstLine);
        // The text stops just before the closing brace, possibly in mid-line; the newline lets the
        // next #line start its own line.
        out.append(code.text).append("\n");
    }
}

void AppendInput(std::string& out, unsigned location, std::string_view type, std::string_view name)
{
    out.append("layout(location = ").append(std::to_string(location)).append(") in ");
    out.append(type).append(" ").append(name).append(";\n");
}

} // namespace

std::string_view GlslTypeOf(EffectParameterType type)
{
    switch (type) {
    case EffectParameterType::Float: return "float";
    case EffectParameterType::Float2: return "vec2";
    case EffectParameterType::Float3: return "vec3";
    case EffectParameterType::Float4: return "vec4";
    case EffectParameterType::Float4x4: return "mat4";
    case EffectParameterType::Texture: return "sampler2D";
    }
    return "float";
}

std::string EffectVertexStage(const EffectSource& source, const EffectPass& pass, std::string_view clipSnippet)
{
    std::string out;
    AppendCommon(out, source, clipSnippet);
    AppendInput(out, kEffectAttributePosition, "vec3", "POSITION");
    AppendInput(out, kEffectAttributeNormal, "vec3", "NORMAL");
    AppendInput(out, kEffectAttributeColor0, "vec4", "COLOR0");
    AppendInput(out, kEffectAttributeTexCoord0, "vec2", "TEXCOORD0");
    AppendInput(out, kEffectAttributeTexCoord1, "vec2", "TEXCOORD1");
    // Uniforms, inputs and varyings come before the blocks, and shared code before vertex code,
    // because GLSL needs a name declared before it is used.
    AppendVaryings(out, source, "out");
    AppendCode(out, source.sharedCode);
    AppendCode(out, source.vertexCode);
    AppendLine(out, pass.vertexLine);
    // The pass function is called without arguments; "VS" gives gl_Position = d3dClipToGL(VS()).
    out.append("void main() { gl_Position = d3dClipToGL(").append(pass.vertexFunction).append("()); }\n");
    return out;
}

std::string EffectPixelStage(const EffectSource& source, const EffectPass& pass)
{
    std::string out;
    AppendCommon(out, source, "");
    AppendVaryings(out, source, "in");
    AppendCode(out, source.sharedCode);
    AppendCode(out, source.pixelCode);
    AppendLine(out, pass.pixelLine);
    // fx_color is declared after the blocks, so their code cannot name it, and shares one line
    // with main so that errors in either report pixelLine.
    out.append("out vec4 fx_color; void main() { fx_color = ").append(pass.pixelFunction).append("(); }\n");
    return out;
}
