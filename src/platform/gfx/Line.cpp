// ID3DXLine: screen-space polylines drawn as quads of the set width (GL core contexts draw only
// one-pixel lines), through the device as pre-transformed triangles. The caller's states come
// back after every draw.
#include <cmath>
#include <new>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/DeviceState.h"

namespace {

// Turns each segment into two triangles and draws them all in one call, between saving and
// restoring the device's draw state. Begin and End only keep the begun flag paired.
class Line final : public ID3DXLine {
public:
    // Both pointers refer to the same device; the cast gives access to SaveDrawState and
    // RestoreDrawState. The reference taken here keeps both valid until the destructor releases
    // it.
    explicit Line(IDirect3DDevice9* device) : device(device), state(dynamic_cast<DeviceState*>(device))
    {
        device->AddRef();
    }

    HRESULT Begin() override
    {
        if (begun)
            return D3DERR_INVALIDCALL;
        begun = true;
        return D3D_OK;
    }

    HRESULT Draw(const D3DXVECTOR2* points, DWORD count, D3DCOLOR color) override
    {
        if (!points || count < 2)
            return D3DERR_INVALIDCALL;
        // The member order must match the FVF set below: a pre-transformed position with rhw, then
        // the diffuse colour.
        struct Vertex {
            float x, y, z, rhw;
            D3DCOLOR color;
        };
        std::vector<Vertex> vertices;
        const float half = width / 2.0f;
        // Neighbouring points form a segment, so count points give at most count - 1 quads.
        // Corners get no join geometry.
        for (DWORD i = 0; i + 1 < count; ++i) {
            const D3DXVECTOR2 a = points[i];
            const D3DXVECTOR2 b = points[i + 1];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float length = std::sqrt(dx * dx + dy * dy);
            // A repeated point has no direction, and dividing by its length would produce NaN
            // offsets.
            if (length == 0.0f)
                continue;
            // Offsets across the segment, half the width to each side.
            const float nx = -dy / length * half, ny = dx / length * half;
            // From (0,0) to (10,0) at width 2 the offset is (0,1), so the corners are (0,1),
            // (10,1), (0,-1) and (10,-1). The two triangles share the diagonal from a - n to b +
            // n.
            const Vertex quad[6] = {{a.x + nx, a.y + ny, 0, 1, color}, {b.x + nx, b.y + ny, 0, 1, color},
                                    {a.x - nx, a.y - ny, 0, 1, color}, {a.x - nx, a.y - ny, 0, 1, color},
                                    {b.x + nx, b.y + ny, 0, 1, color}, {b.x - nx, b.y - ny, 0, 1, color}};
            vertices.insert(vertices.end(), quad, quad + 6);
        }
        // When all points coincide there is nothing to draw; this succeeds before any device state
        // is touched.
        if (vertices.empty())
            return D3D_OK;
        DeviceState::DrawStateSnapshot saved = state->SaveDrawState();
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        // Keeps the caller's cull mode from dropping the quads.
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        const HRESULT hr = device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(vertices.size() / 3),
                                                   vertices.data(), sizeof(Vertex));
        // The draw's result is held until after this, so the caller's states return even when the
        // draw fails.
        state->RestoreDrawState(saved);
        return hr;
    }

    HRESULT End() override
    {
        if (!begun)
            return D3DERR_INVALIDCALL;
        begun = false;
        return D3D_OK;
    }

    HRESULT SetWidth(float next) override
    {
        // Written as a negation so that NaN is refused along with zero and negative widths.
        if (!(next > 0.0f))
            return D3DERR_INVALIDCALL;
        width = next;
        return D3D_OK;
    }

    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    ~Line() override { SafeRelease(device); }

    IDirect3DDevice9* device;
    DeviceState* state;
    float width = 1.0f;
    bool begun = false;
};

}  // namespace

HRESULT D3DXCreateLine(IDirect3DDevice9* device, ID3DXLine** line)
{
    if (!line)
        return D3DERR_INVALIDCALL;
    *line = nullptr;
    // The constructor repeats this cast without checking it, so a foreign device has to be turned
    // away here.
    if (!device || !dynamic_cast<DeviceState*>(device))
        return D3DERR_INVALIDCALL;
    *line = new (std::nothrow) Line(device);
    return *line ? D3D_OK : E_OUTOFMEMORY;
}
