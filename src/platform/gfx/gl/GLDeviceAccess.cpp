// The access functions forward to the GL device and do nothing for any other device.
#include "platform/gfx/gl/GLDeviceAccess.h"

#include "platform/gfx/gl/GLDevice.h"

namespace gl {

// Translates calls made on a plain device interface pointer into calls on the GL device behind it.
// Each function asks AsGLDevice on every call and keeps nothing, so there is no state here to go
// stale. Arguments pass through unchanged; when no GL device is found, the answer is a null, a
// false, a fixed value or no action at all.
SDL_Window* DeviceWindow(IDirect3DDevice9* device)
{
    GLDevice* glDevice = AsGLDevice(device);
    return glDevice ? glDevice->Window() : nullptr;
}

SDL_GLContext DeviceContext(IDirect3DDevice9* device)
{
    GLDevice* glDevice = AsGLDevice(device);
    return glDevice ? glDevice->Context() : nullptr;
}

bool MakeDeviceCurrent(IDirect3DDevice9* device)
{
    GLDevice* glDevice = AsGLDevice(device);
    return glDevice && glDevice->MakeCurrent();
}

const char* ClipDepthGLSL(IDirect3DDevice9* device)
{
    GLDevice* glDevice = AsGLDevice(device);
    // The fallback still defines the function, so shader source built around this snippet has the
    // same shape on either kind of device.
    return glDevice ? glDevice->ClipDepthSnippet() : "vec4 d3dClipToGL(vec4 clip) { return clip; }\n";
}

bool BindTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture, unsigned unit)
{
    GLDevice* glDevice = AsGLDevice(device);
    return glDevice && glDevice->BindTexture(texture, unit);
}

HRESULT DrawIndexedTriangles(IDirect3DDevice9* device, GLuint vertexBuffer, GLuint indexBuffer, DWORD fvf,
                             UINT stride, GLenum indexType, UINT firstIndex, UINT indexCount)
{
    GLDevice* glDevice = AsGLDevice(device);
    // A null pointer is a caller error, but a device of another kind counts as a successful draw
    // of nothing.
    if (!glDevice)
        return device ? D3D_OK : D3DERR_INVALIDCALL;
    return glDevice->DrawCallerBuffers(vertexBuffer, indexBuffer, fvf, stride, indexType, firstIndex, indexCount);
}

void BeginEffectDraw(IDirect3DDevice9* device, GLuint program, const EffectAttributes& attributes)
{
    if (GLDevice* glDevice = AsGLDevice(device))
        glDevice->BeginEffect(program, attributes);
}

void EndEffectDraw(IDirect3DDevice9* device)
{
    if (GLDevice* glDevice = AsGLDevice(device))
        glDevice->EndEffect();
}

void ApplyRenderStates(IDirect3DDevice9* device)
{
    if (GLDevice* glDevice = AsGLDevice(device))
        glDevice->ApplyRenderStates();
}

}  // namespace gl
