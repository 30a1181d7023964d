// An effect file taken apart: parameters, GLSL code blocks and techniques with their passes.
// Pure text work with no GL; turning the blocks into programs is EffectGlsl's and the device's.
// The file format is described in docs/effect-format.md.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/D3D9Types.h"

enum class EffectParameterType { Float, Float2, Float3, Float4, Float4x4, Texture };

enum class TextureFilter { Linear, Point };
enum class TextureAddress { Wrap, Clamp, Mirror };

struct EffectParameter {
    std::string name;
    EffectParameterType type = EffectParameterType::Float;
    std::array<float, 16> initial{};
    TextureFilter filter = TextureFilter::Linear;
    TextureAddress address = TextureAddress::Wrap;
    int line = 0;
};

// Raw GLSL text; firstLine is the file line its first character stands on.
struct EffectCode {
    std::string text;
    int firstLine = 0;
};

// One vertex-to-pixel value, e.g. "vec2 uv" or "flat int id", without the in/out.
struct EffectVarying {
    std::string declaration;
    int line = 0;
};

struct EffectRenderState {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

struct EffectPass {
    std::string name;
    std::string vertexFunction;
    int vertexLine = 0;
    std::string pixelFunction;
    int pixelLine = 0;
    std::vector<EffectRenderState> states;
    int line = 0;
};

struct EffectTechnique {
    std::string name;
    std::vector<EffectPass> passes;
    int line = 0;
};

struct EffectSource {
    std::vector<EffectParameter> parameters;
    std::vector<EffectVarying> varyings;
    std::vector<EffectCode> sharedCode;
    std::vector<EffectCode> vertexCode;
    std::vector<EffectCode> pixelCode;
    std::vector<EffectTechnique> techniques;
};

// Parses text; on failure returns false with "file(line): error: ..." lines in messages.
// Never throws; any byte sequence is safe to pass.
bool ParseEffectSource(std::string_view text, std::string_view fileName, EffectSource& source,
                       std::string& messages);

// Number of floats a parameter of this type holds (0 for textures).
unsigned FloatCount(EffectParameterType type);
