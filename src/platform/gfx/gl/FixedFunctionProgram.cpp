// Direct3D 9's fixed-function vertex lighting and texture stage 0, in GLSL. Lighting runs in
// camera space: colour = emissive + ambient material x (global ambient + sum of light ambients)
// + sum of diffuse material x light diffuse x max(0, N.L) + Blinn specular, each light scaled by
// its attenuation and spot factor, the sum clamped to 0..1 as the fixed pipeline does.
#include "platform/gfx/gl/FixedFunctionProgram.h"

#include <cmath>
#include <string>

#include "platform/gfx/D3DXMath.h"
#include "platform/gfx/gl/ShaderBuild.h"

namespace gl {

namespace {

// Has no #version line and calls d3dClipToGL without defining it; Build puts both in front.
// Vectors stand left of matrices, as in Direct3D. Pretransformed positions are pixels: in an 800 x
// 600 viewport at the origin, (400, 150) becomes (0, 0.5), and multiplying by w cancels the later
// perspective divide while keeping interpolation perspective-correct. That path and the unlit one
// return before the light loop. Without a vertex colour they use white diffuse and black specular.
// Light type 3 uses only its direction; the others fade with distance, and type 2 adds a cone.
const char* const kVertexBody = R"(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor0;
layout(location = 3) in vec4 aColor1;
layout(location = 4) in vec2 aTexcoord0;

uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;
uniform bool uPretransformed;
uniform vec4 uViewport;
uniform bool uLighting;
uniform bool uHasNormal;
uniform bool uHasColor0;
uniform bool uHasColor1;
uniform bool uLocalViewer;
uniform bool uNormalizeNormals;
uniform int uDiffuseSource;
uniform int uAmbientSource;
uniform int uSpecularSource;
uniform int uEmissiveSource;
uniform vec4 uMaterialDiffuse;
uniform vec4 uMaterialAmbient;
uniform vec4 uMaterialSpecular;
uniform vec4 uMaterialEmissive;
uniform float uMaterialPower;
uniform vec4 uGlobalAmbient;
uniform int uLightCount;
uniform int uLightType[8];
uniform vec4 uLightDiffuse[8];
uniform vec4 uLightSpecular[8];
uniform vec4 uLightAmbient[8];
uniform vec3 uLightPosition[8];
uniform vec3 uLightDirection[8];
uniform vec4 uLightAttenuation[8];
uniform vec3 uLightSpot[8];

out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexcoord0;

vec4 MaterialColor(int source, vec4 material)
{
    if (source == 1 && uHasColor0)
        return aColor0;
    if (source == 2 && uHasColor1)
        return aColor1;
    return material;
}

void main()
{
    vTexcoord0 = aTexcoord0;
    if (uPretransformed) {
        float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = vec2((aPosition.x - uViewport.x) / uViewport.z * 2.0 - 1.0,
                        1.0 - (aPosition.y - uViewport.y) / uViewport.w * 2.0);
        gl_Position = d3dClipToGL(vec4(ndc * w, aPosition.z * w, w));
        vDiffuse = uHasColor0 ? aColor0 : vec4(1.0);
        vSpecular = uHasColor1 ? aColor1 : vec4(0.0);
        return;
    }
    vec4 viewPosition = vec4(aPosition.xyz, 1.0) * uWorldView;
    gl_Position = d3dClipToGL(viewPosition * uProjection);
    if (!uLighting) {
        vDiffuse = uHasColor0 ? aColor0 : vec4(1.0);
        vSpecular = uHasColor1 ? aColor1 : vec4(0.0);
        return;
    }

    vec4 diffuseMaterial = MaterialColor(uDiffuseSource, uMaterialDiffuse);
    vec4 ambientMaterial = MaterialColor(uAmbientSource, uMaterialAmbient);
    vec4 specularMaterial = MaterialColor(uSpecularSource, uMaterialSpecular);
    vec4 emissiveMaterial = MaterialColor(uEmissiveSource, uMaterialEmissive);
    vec3 normal = uHasNormal ? aNormal * uNormalMatrix : vec3(0.0);
    if (uNormalizeNormals && dot(normal, normal) > 0.0)
        normal = normalize(normal);
    vec3 toViewer = uLocalViewer ? normalize(-viewPosition.xyz) : vec3(0.0, 0.0, 1.0);

    vec3 ambient = uGlobalAmbient.rgb;
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight;
        float attenuation = 1.0;
        float spot = 1.0;
        if (uLightType[i] == 3) {
            toLight = normalize(-uLightDirection[i]);
        } else {
            vec3 offset = uLightPosition[i] - viewPosition.xyz;
            float distance = length(offset);
            toLight = distance > 0.0 ? offset / distance : vec3(0.0);
            vec4 a = uLightAttenuation[i];
            float denominator = a.x + a.y * distance + a.z * distance * distance;
            attenuation = (distance > a.w || denominator <= 0.0) ? 0.0 : 1.0 / denominator;
            if (uLightType[i] == 2) {
                float rho = dot(normalize(-uLightDirection[i]), toLight);
                vec3 s = uLightSpot[i];
                if (rho <= s.y)
                    spot = 0.0;
                else if (rho <= s.x)
                    spot = pow(max((rho - s.y) / max(s.x - s.y, 1e-6), 0.0), s.z);
            }
        }
        float scale = attenuation * spot;
        ambient += uLightAmbient[i].rgb * scale;
        float lambert = max(dot(normal, toLight), 0.0);
        diffuse += uLightDiffuse[i].rgb * lambert * scale;
        float facing = dot(normal, normalize(toViewer + toLight));
        if (facing > 0.0 && uMaterialPower > 0.0)
            specular += uLightSpecular[i].rgb * pow(facing, uMaterialPower) * scale;
    }
    vec3 color = emissiveMaterial.rgb + ambientMaterial.rgb * ambient + diffuseMaterial.rgb * diffuse;
    vDiffuse = clamp(vec4(color, diffuseMaterial.a), 0.0, 1.0);
    vSpecular = clamp(vec4(specularMaterial.rgb * specular, specularMaterial.a), 0.0, 1.0);
}
)";

// The order matters: the texture modulates the diffuse colour first, specular is then added to rgb
// only and capped at 1, and the alpha test sees the textured alpha, untouched by specular.
// Comparison numbers not listed in Passes let the fragment through.
const char* const kFragmentSource = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexcoord0;
uniform bool uTextured;
uniform sampler2D uTexture0;
uniform bool uSpecularEnable;
uniform bool uAlphaTest;
uniform int uAlphaFunc;
uniform float uAlphaReference;
out vec4 fragColor;

bool Passes(float alpha)
{
    if (uAlphaFunc == 1) return false;
    if (uAlphaFunc == 2) return alpha < uAlphaReference;
    if (uAlphaFunc == 3) return alpha == uAlphaReference;
    if (uAlphaFunc == 4) return alpha <= uAlphaReference;
    if (uAlphaFunc == 5) return alpha > uAlphaReference;
    if (uAlphaFunc == 6) return alpha != uAlphaReference;
    if (uAlphaFunc == 7) return alpha >= uAlphaReference;
    return true;
}

void main()
{
    vec4 color = vDiffuse;
    if (uTextured)
        color *= texture(uTexture0, vTexcoord0);
    if (uSpecularEnable)
        color.rgb = min(color.rgb + vSpecular.rgb, vec3(1.0));
    if (uAlphaTest && !Passes(color.a))
        discard;
    fragColor = color;
}
)";

void SetColor(GLint location, const D3DCOLORVALUE& color)
{
    glUniform4f(location, color.r, color.g, color.b, color.a);
}

// Unpacks alpha from the top byte, then red, green and blue: 0x80FF0000 becomes red 1, green and
// blue 0, and alpha 128 / 255, about 0.502.
D3DCOLORVALUE FromArgb(D3DCOLOR color)
{
    return {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
            ((color >> 24) & 0xFF) / 255.0f};
}

// Normals follow the inverse transpose of the world-view matrix's upper 3 x 3, so non-uniform
// scaling keeps them perpendicular; a singular matrix falls back to the matrix itself.
void NormalMatrix(const D3DXMATRIX& worldView, float out[9])
{
    const float a = worldView(0, 0), b = worldView(0, 1), c = worldView(0, 2);
    const float d = worldView(1, 0), e = worldView(1, 1), f = worldView(1, 2);
    const float g = worldView(2, 0), h = worldView(2, 1), i = worldView(2, 2);
    // Signed 2 x 2 minors, stored row by row. The first three belong to the matrix's first row,
    // which lets the determinant below reuse them.
    const float cofactors[9] = {e * i - f * h, -(d * i - f * g), d * h - e * g,
                                -(b * i - c * h), a * i - c * g, -(a * h - b * g),
                                b * f - c * e, -(a * f - c * d), a * e - b * d};
    const float determinant = a * cofactors[0] + b * cofactors[1] + c * cofactors[2];
    // Dividing by a determinant this close to zero would blow the normals up. The determinant
    // grows with the cube of a uniform scale, so a scale of 1e-7 (determinant 1e-21) also lands
    // here; the plain matrix still turns normals the right way then, only with a different length.
    if (std::fabs(determinant) < 1e-20f) {
        const float plain[9] = {a, b, c, d, e, f, g, h, i};
        for (int k = 0; k < 9; ++k)
            out[k] = plain[k];
        return;
    }
    // (M^-1)^T is the cofactor matrix over the determinant.
    for (int k = 0; k < 9; ++k)
        out[k] = cofactors[k] / determinant;
}

// Multiplies a row vector by the upper 3 x 3 and leaves the translation out, since moving the
// camera must not change a direction. The result keeps any scale in the matrix; the shader
// normalizes light directions itself.
D3DVECTOR TransformDirection(const D3DVECTOR& v, const D3DMATRIX& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// As for a direction, plus the translation held in the matrix's fourth row.
D3DVECTOR TransformPoint(const D3DVECTOR& v, const D3DMATRIX& m)
{
    const D3DVECTOR d = TransformDirection(v, m);
    return {d.x + m.m[3][0], d.y + m.m[3][1], d.z + m.m[3][2]};
}

}  // namespace

bool FixedFunctionProgram::Build(const char* clipDepthGLSL, std::string& error)
{
    // GLSL wants #version ahead of all other code, and the clip-depth snippet must declare
    // d3dClipToGL before the body calls it. The snippet therefore goes between the two.
    const std::string vertexSource = std::string("#version 330 core\n") + clipDepthGLSL + kVertexBody;
    program = BuildProgram(vertexSource, kFragmentSource, error);
    // Uniform locations belong to one linked program, so those remembered from an earlier build
    // would point at the wrong uniforms.
    locations.clear();
    return static_cast<bool>(program);
}

// Asks GL once per name and remembers the answer. That includes -1, which GL gives for a uniform
// the linked program does not use; glUniform calls ignore that location, so callers need no check.
GLint FixedFunctionProgram::Location(const std::string& name) const
{
    const auto found = locations.find(name);
    if (found != locations.end())
        return found->second;
    const GLint location = glGetUniformLocation(program.Name(), name.c_str());
    locations.emplace(name, location);
    return location;
}

// Makes the program current and loads every uniform it reads from the device state. Build must
// have succeeded and a GL context must be current. The texture itself is not bound here;
// `textured` only tells the shader whether to sample it.
void FixedFunctionProgram::Use(const DeviceState& state, const VertexInputs& inputs, bool textured) const
{
    // Must come first, because glUniform calls write to whichever program is current.
    glUseProgram(program.Name());
    const D3DXMATRIX world(state.Transform(D3DTS_WORLD));
    const D3DXMATRIX view(state.Transform(D3DTS_VIEW));
    // With row vectors the left matrix applies first: object to world, then world to camera.
    const D3DXMATRIX worldView = world * view;
    // GL_TRUE tells GL that the memory is row by row, so the shader sees the same rows as Direct3D
    // and its vector-times-matrix products match.
    glUniformMatrix4fv(Location("uWorldView"), 1, GL_TRUE, &worldView.m[0][0]);
    glUniformMatrix4fv(Location("uProjection"), 1, GL_TRUE, &state.Transform(D3DTS_PROJECTION).m[0][0]);
    float normalMatrix[9];
    NormalMatrix(worldView, normalMatrix);
    // Built row by row like the 4 x 4 matrices, so it needs the same transpose flag.
    glUniformMatrix3fv(Location("uNormalMatrix"), 1, GL_TRUE, normalMatrix);

    const D3DVIEWPORT9& viewport = state.Viewport();
    glUniform1i(Location("uPretransformed"), inputs.pretransformed);
    glUniform4f(Location("uViewport"), static_cast<float>(viewport.X), static_cast<float>(viewport.Y),
                static_cast<float>(viewport.Width), static_cast<float>(viewport.Height));
    glUniform1i(Location("uHasNormal"), inputs.normal);
    glUniform1i(Location("uHasColor0"), inputs.color0);
    glUniform1i(Location("uHasColor1"), inputs.color1);

    // Pretransformed vertices have no camera-space position to light. Turning lighting off for
    // them also leaves the light list below empty.
    const bool lighting = state.RenderState(D3DRS_LIGHTING) != FALSE && !inputs.pretransformed;
    glUniform1i(Location("uLighting"), lighting);
    glUniform1i(Location("uLocalViewer"), state.RenderState(D3DRS_LOCALVIEWER) != FALSE);
    glUniform1i(Location("uNormalizeNormals"), state.RenderState(D3DRS_NORMALIZENORMALS) != FALSE);
    // Without COLORVERTEX every colour comes from the material.
    const bool colorVertex = state.RenderState(D3DRS_COLORVERTEX) != FALSE;
    // The state's number goes to the shader unchanged: 1 picks the first vertex colour and 2 the
    // second, each only if the vertices carry it. Everything else falls back to the material.
    auto source = [&](D3DRENDERSTATETYPE which) {
        return colorVertex ? static_cast<GLint>(state.RenderState(which)) : static_cast<GLint>(D3DMCS_MATERIAL);
    };
    glUniform1i(Location("uDiffuseSource"), source(D3DRS_DIFFUSEMATERIALSOURCE));
    glUniform1i(Location("uAmbientSource"), source(D3DRS_AMBIENTMATERIALSOURCE));
    glUniform1i(Location("uSpecularSource"), source(D3DRS_SPECULARMATERIALSOURCE));
    glUniform1i(Location("uEmissiveSource"), source(D3DRS_EMISSIVEMATERIALSOURCE));
    const D3DMATERIAL9& material = state.Material();
    SetColor(Location("uMaterialDiffuse"), material.Diffuse);
    SetColor(Location("uMaterialAmbient"), material.Ambient);
    SetColor(Location("uMaterialSpecular"), material.Specular);
    SetColor(Location("uMaterialEmissive"), material.Emissive);
    glUniform1f(Location("uMaterialPower"), material.Power);
    SetColor(Location("uGlobalAmbient"), FromArgb(state.RenderState(D3DRS_AMBIENT)));

    // With lighting off the count is 0 and the loop is skipped. Values left in the light arrays by
    // an earlier draw do no harm, as the shader reads only the first uLightCount entries. Those
    // arrays have eight entries, the most this list may fill.
    const std::vector<D3DLIGHT9> lights = lighting ? state.ActiveLights() : std::vector<D3DLIGHT9>();
    glUniform1i(Location("uLightCount"), static_cast<GLint>(lights.size()));
    for (size_t i = 0; i < lights.size(); ++i) {
        const D3DLIGHT9& light = lights[i];
        // Array elements are looked up under their full names, such as uLightType[2], and each is
        // cached separately by Location.
        const std::string index = "[" + std::to_string(i) + "]";
        glUniform1i(Location("uLightType" + index), static_cast<GLint>(light.Type));
        SetColor(Location("uLightDiffuse" + index), light.Diffuse);
        SetColor(Location("uLightSpecular" + index), light.Specular);
        SetColor(Location("uLightAmbient" + index), light.Ambient);
        // Lights are given in world space, so they take the view matrix alone, not worldView, to
        // meet the vertices in camera space.
        const D3DVECTOR position = TransformPoint(light.Position, view);
        const D3DVECTOR direction = TransformDirection(light.Direction, view);
        glUniform3f(Location("uLightPosition" + index), position.x, position.y, position.z);
        glUniform3f(Location("uLightDirection" + index), direction.x, direction.y, direction.z);
        // The range travels as the fourth component, and beyond it the light contributes nothing.
        // Within range, factors 1, 0 and 0.25 at distance 2 give 1 / (1 + 0 + 1) = 0.5.
        glUniform4f(Location("uLightAttenuation" + index), light.Attenuation0, light.Attenuation1,
                    light.Attenuation2, light.Range);
        // Theta and Phi span the whole cone, while the shader compares the cosine of the angle
        // from the axis, hence the halves. With Theta 60 and Phi 90 degrees the limits are about
        // 0.866 and 0.707: above the first the light is full, below the second it is gone, and a
        // cosine of 0.787 lies about half way, giving roughly 0.5 raised to Falloff.
        glUniform3f(Location("uLightSpot" + index), std::cos(light.Theta / 2), std::cos(light.Phi / 2),
                    light.Falloff);
    }

    glUniform1i(Location("uTextured"), textured);
    // The sampler reads texture unit 0, so the stage 0 texture has to be bound there.
    glUniform1i(Location("uTexture0"), 0);
    glUniform1i(Location("uSpecularEnable"), state.RenderState(D3DRS_SPECULARENABLE) != FALSE);
    glUniform1i(Location("uAlphaTest"), state.RenderState(D3DRS_ALPHATESTENABLE) != FALSE);
    glUniform1i(Location("uAlphaFunc"), static_cast<GLint>(state.RenderState(D3DRS_ALPHAFUNC)));
    // Only the low byte counts, scaled to the 0..1 range of the shader's alpha: a reference of 128
    // becomes about 0.502.
    glUniform1f(Location("uAlphaReference"), static_cast<float>(state.RenderState(D3DRS_ALPHAREF) & 0xFF) / 255.0f);
}

}  // namespace gl
