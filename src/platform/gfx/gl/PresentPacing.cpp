// The GL device's count of presents that waited for its stand-in vertical blank.
#include "platform/gfx/PresentPacing.h"

#include "platform/gfx/gl/GLDevice.h"

UINT PacedPresentCount(IDirect3DDevice9* device)
{
    const gl::GLDevice* glDevice = gl::AsGLDevice(device);
    return glDevice ? glDevice->PacedPresents() : 0;
}
