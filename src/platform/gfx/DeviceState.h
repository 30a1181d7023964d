// Everything a device remembers between calls, with Direct3D 9's defaults and argument checks:
// render states, transforms, lights, material, viewport, vertex layout, bound textures, the
// scene bracket, and resource creation. Drawing back ends derive from it and add the picture.
#pragma once

#include <array>
#include <vector>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/VertexDeclaration.h"

class Surface;
class Texture;

// The most lights the fixed-function emulation takes into account at once.
constexpr DWORD kMaxActiveLights = 8;
constexpr DWORD kTextureStages = 8;
constexpr UINT kRenderStateCount = 256;
constexpr UINT kTransformCount = 512;

class DeviceState : public IDirect3DDevice9 {
public:
    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT PresentEx(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const void* dirtyRegion,
                      DWORD flags) override;
    HRESULT GetLastPresentCount(UINT* lastPresentCount) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetTexture(DWORD stage, IDirect3DTexture9* texture) override;

    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT vertexStride) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** indexBuffer, void* sharedHandle) override;

    // Read by the drawing back ends and by the sprite, font and line.
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return present; }
    DWORD RenderState(D3DRENDERSTATETYPE state) const { return renderStates[state]; }
    const D3DMATRIX& Transform(D3DTRANSFORMSTATETYPE state) const { return transforms[state]; }
    const D3DMATERIAL9& Material() const { return material; }
    const D3DVIEWPORT9& Viewport() const { return viewport; }
    Texture* BoundTexture(DWORD stage) const { return textures[stage]; }
    // The texture whose level is drawn into, or null while the back buffer is.
    Texture* TargetTexture() const;
    UINT TargetWidth() const;
    UINT TargetHeight() const;
    bool InScene() const { return inScene; }
    // The current vertex layout, from the declaration if one is set, else from the FVF.
    std::vector<D3DVERTEXELEMENT9> CurrentElements() const;
    // The enabled lights, lowest index first, at most kMaxActiveLights.
    std::vector<D3DLIGHT9> ActiveLights() const;

    static UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);

    // What the sprite, font and line change to draw, so they can put it back afterwards:
    // every render state, the vertex layout and the stage-0 texture. Holds references.
    class DrawStateSnapshot {
    public:
        DrawStateSnapshot() = default;
        DrawStateSnapshot(DrawStateSnapshot&& other) noexcept;
        DrawStateSnapshot& operator=(DrawStateSnapshot&& other) noexcept;
        DrawStateSnapshot(const DrawStateSnapshot&) = delete;
        DrawStateSnapshot& operator=(const DrawStateSnapshot&) = delete;
        ~DrawStateSnapshot();

    private:
        friend class DeviceState;
        void Clear();
        bool taken = false;
        std::array<DWORD, kRenderStateCount> renderStates{};
        DWORD fvf = 0;
        VertexDeclaration* declaration = nullptr;
        Texture* texture0 = nullptr;
    };
    DrawStateSnapshot SaveDrawState() const;
    // Puts back what the snapshot holds and empties it; an empty snapshot changes nothing.
    void RestoreDrawState(DrawStateSnapshot& snapshot);

protected:
    DeviceState(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                const D3DPRESENT_PARAMETERS& presentationParameters);
    ~DeviceState() override;

    // The back end's share of each call, run after the arguments were checked and the state
    // updated. Rectangles are already clipped to the viewport and never empty.
    virtual HRESULT ClearRects(const std::vector<D3DRECT>& rects, DWORD flags, D3DCOLOR color, float z,
                               DWORD stencil) = 0;
    virtual HRESULT DrawUserPrimitives(D3DPRIMITIVETYPE type, UINT vertexCount, const void* vertexData,
                                       UINT vertexStride, UINT indexCount, const void* indexData,
                                       D3DFORMAT indexFormat) = 0;
    virtual HRESULT PresentFrame(bool waitForDisplay) = 0;
    // presentationParameters has been validated and its zero sizes filled in.
    virtual HRESULT ResetSwapChain(const D3DPRESENT_PARAMETERS& presentationParameters) = 0;
    // Points drawing at `texture`'s `level`, or at the back buffer for a null texture. The
    // texture is a render target of a format the back end was asked to accept.
    virtual HRESULT BindRenderTarget(Texture* texture, UINT level) = 0;
    // Whether render-target textures can be made at all.
    virtual bool RendersToTextures() const { return true; }

    // Fills zero back-buffer sizes from the window, or from the current sizes.
    virtual void CompleteBackBufferSize(D3DPRESENT_PARAMETERS& presentationParameters) const;
    void ResetStateToDefaults();
    // For back ends that learn the final back-buffer size only while they set up.
    void AdoptPresentParameters(const D3DPRESENT_PARAMETERS& presentationParameters);

private:
    HRESULT CountedPresent(bool waitForDisplay);
    D3DSURFACE_DESC BackBufferDesc() const;
    void TargetBackBuffer();

    D3DDEVICE_CREATION_PARAMETERS creation;
    D3DPRESENT_PARAMETERS present;
    std::array<DWORD, kRenderStateCount> renderStates{};
    std::array<D3DMATRIX, kTransformCount> transforms{};
    D3DMATERIAL9 material{};
    struct LightSlot {
        D3DLIGHT9 light{};
        bool enabled = false;
    };
    std::vector<LightSlot> lights;
    D3DVIEWPORT9 viewport{};
    std::array<Texture*, kTextureStages> textures{};
    DWORD fvf = 0;
    VertexDeclaration* declaration = nullptr;
    bool inScene = false;
    UINT presentCount = 0;
    Surface* backBufferSurface = nullptr;
    Surface* renderTarget = nullptr;  // null while the back buffer is the target
};
