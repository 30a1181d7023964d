// Reading the picture a device shows, for screenshots and render tests, and what it drew into a
// render-target texture, which cannot be locked. The GL device's back buffer keeps the frame it
// last presented until the next clear or draw, so reading right after Present returns exactly
// what went to the window. The null device has no picture.
#pragma once

#include <vector>

#include "platform/gfx/D3D9.h"

// RGBA8, rows top to bottom, alpha always 255. D3DERR_INVALIDCALL for a device without a picture.
HRESULT CaptureBackBuffer(IDirect3DDevice9* device, std::vector<unsigned char>& rgba, UINT& width, UINT& height);
// A level of a D3DUSAGE_RENDERTARGET texture as the device drew it, RGBA8, rows top to bottom.
// D3DERR_INVALIDCALL for another texture or a device without a picture.
HRESULT CaptureRenderTarget(IDirect3DDevice9* device, IDirect3DTexture9* texture, UINT level,
                            std::vector<unsigned char>& rgba, UINT& width, UINT& height);
// The same picture as a PNG file. E_FAIL when the file cannot be written.
HRESULT SaveBackBufferToPNG(IDirect3DDevice9* device, const char* path);
