// The viewport holds the band, so a band's patches are drawn with their placement stretched
// over it: texture v maps onto the viewport as (v * size - firstRow) / rows.
#include "terrain/groundcache/MapSpaceDrawing.h"

namespace {

// What shows where a band's drawing leaves a gap (it never should): the grounds' middle grey
// rather than black.
constexpr D3DCOLOR kGapColour = 0xFF606060;

}  // namespace

RenderTargetKeeper::RenderTargetKeeper(IDirect3DDevice9* device_) : device(device_)
{
    device->GetViewport(&viewport);
    if (FAILED(device->GetRenderTarget(0, &target)))
        target = nullptr;
}

RenderTargetKeeper::~RenderTargetKeeper()
{
    if (!target)
        return;
    device->SetRenderTarget(0, target);
    device->SetViewport(&viewport);
    SafeRelease(target);
}

bool DrawInto(IDirect3DDevice9* device, IDirect3DTexture9* texture)
{
    IDirect3DSurface9* surface = nullptr;
    const bool bound =
        SUCCEEDED(texture->GetSurfaceLevel(0, &surface)) && SUCCEEDED(device->SetRenderTarget(0, surface));
    SafeRelease(surface);
    return bound;
}

D3DXVECTOR4 MirroredAcrossU(const D3DXVECTOR4& textureFromMap, float edge)
{
    // m * s + o becomes (2e - m) * s + o = m * -s + (2es + o).
    D3DXVECTOR4 mirrored = textureFromMap;
    mirrored.x = -textureFromMap.x;
    mirrored.z = 2.0f * edge * textureFromMap.x + textureFromMap.z;
    return mirrored;
}

D3DXVECTOR4 MirroredAcrossV(const D3DXVECTOR4& textureFromMap, float edge)
{
    D3DXVECTOR4 mirrored = textureFromMap;
    mirrored.y = -textureFromMap.y;
    mirrored.w = 2.0f * edge * textureFromMap.y + textureFromMap.w;
    return mirrored;
}

MapSpaceBand::MapSpaceBand(IDirect3DDevice9* device, ID3DXEffect* effect_, const char* technique, int size,
                           int firstRow, int rows, float footprintLog2)
    : effect(effect_),
      bandScale(static_cast<float>(size) / static_cast<float>(rows)),
      bandOffset(static_cast<float>(firstRow) / static_cast<float>(rows))
{
    const D3DVIEWPORT9 band{0, static_cast<DWORD>(firstRow), static_cast<DWORD>(size), static_cast<DWORD>(rows), 0.0f,
                            1.0f};
    device->SetViewport(&band);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kGapColour, 1.0f, 0);
    effect->SetFloat("tileFootprint", footprintLog2);
    effect->SetTechnique(technique);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
}

MapSpaceBand::~MapSpaceBand()
{
    effect->EndPass();
    effect->End();
}

void MapSpaceBand::Place(const D3DXVECTOR4& textureFromMap)
{
    D3DXVECTOR4 placement = textureFromMap;
    placement.y *= bandScale;
    placement.w = placement.w * bandScale - bandOffset;
    effect->SetVector("tileFromMap", &placement);
    effect->CommitChanges();
}
