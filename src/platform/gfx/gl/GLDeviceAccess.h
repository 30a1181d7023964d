// What the rest of the platform layer (meshes, effects, the GUI back end) may ask of a device
// beyond the Direct3D 9 interface: its window and context, texture binding, drawing caller-owned
// GL buffers through the fixed-function emulation, and the hand-over while an effect draws.
// Everything here is a no-op or a failure on the null device, so callers need no special case.
//
// Conventions every shader of the layer follows:
// - Matrices are D3DX's (row-major, row vectors). Upload them with
//   glUniformMatrix4fv(location, 1, GL_TRUE, &m._11) and write `pos * M` in GLSL: that equals
//   D3DX's v x M.
// - Clip depth is Direct3D's 0..1. Put ClipDepthGLSL() into the vertex shader source (after the
//   #version line) and finish with `gl_Position = d3dClipToGL(clip);` where clip is the
//   Direct3D clip-space position. It maps depth for contexts without glClipControl and is the
//   identity where the device enabled GL_ZERO_TO_ONE.
// - The device draws into its own framebuffer object (the back buffer), bound whenever the
//   device hands control to a caller. Draw into whatever framebuffer is bound; never bind 0.
// - Texture memory row 0 is texture coordinate v = 0; no flips anywhere.
// GL objects kept by callers belong in the move-only owners of GLObjects.h, made while the
// device is current (after MakeDeviceCurrent).
#pragma once

#include <epoxy/gl.h>

#include <SDL.h>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/gl/GLObjects.h"

namespace gl {

// The window and context a GL device draws with; null for the null device.
SDL_Window* DeviceWindow(IDirect3DDevice9* device);
SDL_GLContext DeviceContext(IDirect3DDevice9* device);
// Makes the device's context current and binds its back buffer. False for the null device:
// then skip all GL work.
bool MakeDeviceCurrent(IDirect3DDevice9* device);

// A GLSL 3.30 snippet defining `vec4 d3dClipToGL(vec4 clip)` for the device's context.
const char* ClipDepthGLSL(IDirect3DDevice9* device);

// Binds `texture` to texture unit `unit` (glActiveTexture(GL_TEXTURE0 + unit) stays selected),
// creating its GL texture and uploading every level changed since the last upload. Sampling:
// linear filtering, trilinear when the texture has more than one level, wrap mode repeat.
// A null texture unbinds the unit. False (and nothing bound) on the null device.
bool BindTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture, unsigned unit);

// Draws `indexCount` indices of a triangle list starting at index `firstIndex`, from GL buffers
// the caller owns: `vertexBuffer` holds vertices laid out by `fvf` (`stride` bytes apart) and
// `indexBuffer` holds GL_UNSIGNED_SHORT or GL_UNSIGNED_INT indices (`indexType`).
// Without an active effect (below) it draws through the fixed-function emulation with the
// device's current transforms, material, lights, render states and stage-0 texture, exactly as
// DrawIndexedPrimitiveUP would. With an active effect it feeds the effect's attribute locations
// and draws with the effect's program and whatever it bound. Render states (depth, cull, fill
// mode, blending) are applied from the device's render-state table before the draw in both
// cases. Must be called between BeginScene and EndScene, as any draw.
HRESULT DrawIndexedTriangles(IDirect3DDevice9* device, GLuint vertexBuffer, GLuint indexBuffer, DWORD fvf,
                             UINT stride, GLenum indexType, UINT firstIndex, UINT indexCount);

// Where an effect's program reads the vertex elements; -1 leaves an element unfed.
struct EffectAttributes {
    GLint position = -1;
    GLint normal = -1;
    GLint color0 = -1;
    GLint texcoord0 = -1;
    GLint texcoord1 = -1;
};

// Between these calls the effect's program (already made current by the caller with
// glUseProgram) does the shading: DrawIndexedTriangles binds no program of its own and feeds
// `attributes`. BeginEffectDraw also saves the GL state an effect pass may change (program,
// the texture bound on units 0 to 15, active texture unit); EndEffectDraw restores it.
// Calls do not nest; a second BeginEffectDraw replaces the first's program and attributes but
// keeps the first saved state.
void BeginEffectDraw(IDirect3DDevice9* device, GLuint program, const EffectAttributes& attributes);
void EndEffectDraw(IDirect3DDevice9* device);

// Applies the device's render states (depth test and write, cull mode, fill mode, blending,
// viewport, scissor off) to the GL context, for callers that issue GL draws themselves.
void ApplyRenderStates(IDirect3DDevice9* device);

}  // namespace gl
