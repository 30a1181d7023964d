// Back-buffer and render-target read-back, and the back buffer's PNG file through the image
// encoder the texture saver uses.
#include "platform/gfx/FrameCapture.h"

#include <cstdio>
#include <string>

#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/gl/GLDevice.h"
#include "platform/system/DurableFile.h"

HRESULT CaptureBackBuffer(IDirect3DDevice9* device, std::vector<unsigned char>& rgba, UINT& width, UINT& height)
{
    gl::GLDevice* glDevice = gl::AsGLDevice(device);
    if (!glDevice)
        return D3DERR_INVALIDCALL;
    return glDevice->ReadBackBuffer(rgba, width, height);
}

HRESULT CaptureRenderTarget(IDirect3DDevice9* device, IDirect3DTexture9* texture, UINT level,
                            std::vector<unsigned char>& rgba, UINT& width, UINT& height)
{
    gl::GLDevice* glDevice = gl::AsGLDevice(device);
    if (!glDevice || !texture)
        return D3DERR_INVALIDCALL;
    return glDevice->ReadRenderTarget(*AsTexture(texture), level, rgba, width, height);
}

HRESULT SaveBackBufferToPNG(IDirect3DDevice9* device, const char* path)
{
    if (!path)
        return D3DERR_INVALIDCALL;
    std::vector<unsigned char> rgba;
    UINT width = 0, height = 0;
    const HRESULT hr = CaptureBackBuffer(device, rgba, width, height);
    if (FAILED(hr))
        return hr;
    std::vector<BYTE> file;
    if (!EncodeImage(D3DXIFF_PNG, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                     static_cast<int>(width) * 4, file))
        return E_FAIL;
    // Under a hidden name first: a full disk never leaves a cut-off file under the one asked for.
    std::string error;
    if (!ReplaceFileDurably(path, file.data(), file.size(), error)) {
        std::fprintf(stderr, "SaveBackBufferToPNG: %s: cannot write the file (%s)\n", path, error.c_str());
        return E_FAIL;
    }
    return D3D_OK;
}
