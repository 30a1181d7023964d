// Turns one pass of a parsed effect into GLSL 3.30 source for each stage. Text only: compiling
// and linking belong to the GL side. #line directives keep compiler lines equal to file lines.
#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/EffectSource.h"

// Vertex attribute locations of the inputs named by semantic.
constexpr unsigned kEffectAttributePosition = 0;
constexpr unsigned kEffectAttributeNormal = 1;
constexpr unsigned kEffectAttributeColor0 = 2;
constexpr unsigned kEffectAttributeTexCoord0 = 3;
constexpr unsigned kEffectAttributeTexCoord1 = 4;

// clipSnippet: GLSL defining `vec4 d3dClipToGL(vec4 clip)`, the device's mapping of Direct3D
// clip space onto GL's; the vertex function's result goes through it into gl_Position.
std::string EffectVertexStage(const EffectSource& source, const EffectPass& pass, std::string_view clipSnippet);
std::string EffectPixelStage(const EffectSource& source, const EffectPass& pass);

// The GLSL type a parameter is declared with: float, vec2..vec4, mat4 or sampler2D.
std::string_view GlslTypeOf(EffectParameterType type);
