// The sprite batch: textured screen-space quads gathered between Begin and End and drawn as
// pre-transformed triangles through the device, so it draws on any device and draws nothing on
// the null one. The font adds its glyphs here; they always blend their coverage.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/DeviceState.h"

class Sprite final : public ID3DXSprite {
public:
    static HRESULT Create(IDirect3DDevice9* device, Sprite** sprite);

    HRESULT Begin(DWORD flags) override;
    HRESULT SetTransform(const D3DXMATRIX* transform) override;
    HRESULT GetTransform(D3DXMATRIX* transform) override;
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* srcRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR color) override;
    HRESULT Flush() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

    // A quad of `source` texels of the texture with its top-left corner at (x, y) in sprite
    // space, blended by its alpha whatever Begin's flags say.
    HRESULT DrawBlended(IDirect3DTexture9* texture, const RECT& source, float x, float y, D3DCOLOR color);
    bool IsBegun() const { return begun; }

private:
    explicit Sprite(IDirect3DDevice9* device);
    ~Sprite() override;

    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    };
    struct Run {
        IDirect3DTexture9* texture;
        bool blended;
        std::size_t firstQuad;
        std::size_t quadCount;
    };

    HRESULT AddQuad(IDirect3DTexture9* texture, const RECT& source, float left, float top, D3DCOLOR color,
                    bool blended);

    IDirect3DDevice9* device;
    DeviceState* state;
    DWORD flags = 0;
    bool begun = false;
    D3DXMATRIX transform;
    std::vector<Vertex> vertices;
    std::vector<Run> runs;
};
