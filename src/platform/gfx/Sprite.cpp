// Sprite batching. The transform multiplies sprite-space positions (x, y, 0, 1) into back-buffer
// pixels, origin top left; each run of quads with one texture and one blend setting is one
// indexed draw. Each flush sets the states a 2D overlay needs and puts the caller's back at once,
// so the device state between Begin and End is always the caller's.
#include "platform/gfx/Sprite.h"

#include <algorithm>
#include <new>

// Create has already checked that the device also implements DeviceState, so this cast cannot give
// null. Only the device is counted; `state` is the same object seen through another base and lives
// as long as that reference.
Sprite::Sprite(IDirect3DDevice9* device) : device(device), state(dynamic_cast<DeviceState*>(device))
{
    device->AddRef();
    D3DXMatrixIdentity(&transform);
}

Sprite::~Sprite()
{
    // Quads queued but never flushed still hold a texture reference for each run.
    for (Run& run : runs)
        SafeRelease(run.texture);
    SafeRelease(device);
}

HRESULT Sprite::Create(IDirect3DDevice9* device, Sprite** sprite)
{
    if (!sprite)
        return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    if (!device || !dynamic_cast<DeviceState*>(device))
        return D3DERR_INVALIDCALL;
    *sprite = new (std::nothrow) Sprite(device);
    return *sprite ? D3D_OK : E_OUTOFMEMORY;
}

// Touches no device state. The flags are only stored, and Draw later reads the alpha-blend bit
// from them.
HRESULT Sprite::Begin(DWORD beginFlags)
{
    if (begun)
        return D3DERR_INVALIDCALL;
    flags = beginFlags;
    begun = true;
    return D3D_OK;
}

// Affects only quads added afterwards, because AddQuad transforms corners as it queues them. The
// matrix survives Flush and End.
HRESULT Sprite::SetTransform(const D3DXMATRIX* next)
{
    if (!next)
        return D3DERR_INVALIDCALL;
    transform = *next;
    return D3D_OK;
}

HRESULT Sprite::GetTransform(D3DXMATRIX* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = transform;
    return D3D_OK;
}

// The center is subtracted before the transform is applied, so it is measured in sprite space:
// position 100 with center 16 puts the left edge at 84. The z of both vectors is ignored, and a
// null texture succeeds without queuing anything.
HRESULT Sprite::Draw(IDirect3DTexture9* texture, const RECT* srcRect, const D3DXVECTOR3* center,
                     const D3DXVECTOR3* position, D3DCOLOR color)
{
    if (!begun)
        return D3DERR_INVALIDCALL;
    if (!texture)
        return D3D_OK;
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)))
        return D3DERR_INVALIDCALL;
    const RECT source = srcRect ? *srcRect
                                : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    const float left = (position ? position->x : 0.0f) - (center ? center->x : 0.0f);
    const float top = (position ? position->y : 0.0f) - (center ? center->y : 0.0f);
    return AddQuad(texture, source, left, top, color, (flags & D3DXSPRITE_ALPHABLEND) != 0);
}

HRESULT Sprite::DrawBlended(IDirect3DTexture9* texture, const RECT& source, float x, float y, D3DCOLOR color)
{
    if (!begun)
        return D3DERR_INVALIDCALL;
    if (!texture)
        return D3D_OK;
    return AddQuad(texture, source, x, y, color, true);
}

HRESULT Sprite::AddQuad(IDirect3DTexture9* texture, const RECT& source, float left, float top, D3DCOLOR color,
                        bool blended)
{
    D3DSURFACE_DESC desc{};
    // Empty or reversed rectangles are refused before any vertex is pushed, so `vertices` always
    // holds four entries for each queued quad.
    if (FAILED(texture->GetLevelDesc(0, &desc)) || source.right <= source.left || source.bottom <= source.top)
        return D3DERR_INVALIDCALL;
    const float width = static_cast<float>(source.right - source.left);
    const float height = static_cast<float>(source.bottom - source.top);
    const float u0 = static_cast<float>(source.left) / static_cast<float>(desc.Width);
    const float v0 = static_cast<float>(source.top) / static_cast<float>(desc.Height);
    const float u1 = static_cast<float>(source.right) / static_cast<float>(desc.Width);
    const float v1 = static_cast<float>(source.bottom) / static_cast<float>(desc.Height);
    auto corner = [&](float x, float y, float u, float v) {
        const D3DXMATRIX& m = transform;
        // Row-vector multiplication with z = 0 and w = 1: the third row drops out and the fourth
        // row is the translation.
        const float tx = x * m(0, 0) + y * m(1, 0) + m(3, 0);
        const float ty = x * m(0, 1) + y * m(1, 1) + m(3, 1);
        vertices.push_back({tx, ty, 0.0f, 1.0f, color, u, v});
    };
    // Flush's index pattern relies on this corner order: top left, top right, bottom left, bottom
    // right.
    corner(left, top, u0, v0);
    corner(left + width, top, u1, v0);
    corner(left, top + height, u0, v1);
    corner(left + width, top + height, u1, v1);

    // Only the latest run can grow. Joining an earlier run with the same texture would change the
    // drawing order of overlapping quads. The run's own reference keeps the texture alive until
    // Flush has drawn it.
    if (runs.empty() || runs.back().texture != texture || runs.back().blended != blended) {
        texture->AddRef();
        // The new quad's vertices are already in place, hence the minus one: with 12 vertices
        // stored, the run starts at quad 2.
        runs.push_back({texture, blended, vertices.size() / 4 - 1, 0});
    }
    ++runs.back().quadCount;
    return D3D_OK;
}

// Draws and empties the queue but leaves the batch open. A failed draw does not stop the later
// ones; the last failure is returned, and the queued quads are dropped either way.
HRESULT Sprite::Flush()
{
    if (!begun)
        return D3DERR_INVALIDCALL;
    HRESULT result = D3D_OK;
    if (!runs.empty()) {
        std::vector<WORD> indices;
        // Must come before the first state change below, or the restore would bring back the
        // overlay's states.
        DeviceState::DrawStateSnapshot beforeFlush = state->SaveDrawState();
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_BLENDOP, 1);
        for (const Run& run : runs) {
            // 16-bit indices reach 65536 vertices: draw long runs in slices of 16384 quads.
            constexpr size_t kQuadsPerDraw = 16384;
            // Indices restart at 0 in each slice because the vertex pointer moves along with it. A
            // run of 20000 quads becomes draws of 16384 and 3616, and the largest index is 16383 *
            // 4 + 3 = 65535.
            for (size_t first = 0; first < run.quadCount; first += kQuadsPerDraw) {
                const size_t count = std::min(kQuadsPerDraw, run.quadCount - first);
                indices.clear();
                for (size_t q = 0; q < count; ++q) {
                    const auto base = static_cast<WORD>(q * 4);
                    for (const WORD offset : {0, 1, 2, 2, 1, 3})
                        indices.push_back(static_cast<WORD>(base + offset));
                }
                device->SetTexture(0, run.texture);
                device->SetRenderState(D3DRS_ALPHABLENDENABLE, run.blended ? TRUE : FALSE);
                const HRESULT hr = device->DrawIndexedPrimitiveUP(
                    D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count * 4), static_cast<UINT>(count * 2), indices.data(),
                    D3DFMT_INDEX16, &vertices[(run.firstQuad + first) * 4], sizeof(Vertex));
                if (FAILED(hr))
                    result = hr;
            }
        }
        state->RestoreDrawState(beforeFlush);
    }
    for (Run& run : runs)
        SafeRelease(run.texture);
    runs.clear();
    vertices.clear();
    return result;
}

HRESULT Sprite::End()
{
    if (!begun)
        return D3DERR_INVALIDCALL;
    // Flush refuses to work once `begun` is false, so the flag is cleared afterwards. The batch
    // closes even when drawing failed.
    const HRESULT hr = Flush();
    begun = false;
    return hr;
}

HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite)
{
    if (!sprite)
        return D3DERR_INVALIDCALL;
    // Create leaves this null on failure, so the caller's pointer is null then too.
    Sprite* made = nullptr;
    const HRESULT hr = Sprite::Create(device, &made);
    *sprite = made;
    return hr;
}
