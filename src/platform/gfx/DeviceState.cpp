// Device state with Direct3D 9's documented defaults and argument checks. A failed check is
// D3DERR_INVALIDCALL and leaves the state as it was.
#include "platform/gfx/DeviceState.h"

#include <algorithm>
#include <utility>

#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

namespace {

// Remembers what a Direct3D 9 device keeps between calls and checks each request before it reaches
// the code that draws. Setters test their arguments first and change fields last; drawing,
// clearing, presenting and resetting go on to functions such as DrawUserPrimitives, ClearRects and
// PresentFrame once the checks pass. Textures, the vertex declaration and the render target are
// held by reference count, released when replaced and on destruction. Draws need an open scene,
// while Reset needs a closed one. The present parameters feed the back buffer's description, the
// viewport and the depth test, so they must be stored before those are rebuilt.
constexpr D3DMATRIX kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The state number is used directly as an index into transforms, so this test also keeps it in
// range. Numbers in the gaps, such as 24, are refused.
bool IsTransformSlot(DWORD state)
{
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= 16 && state <= 23) ||
           (state >= D3DTS_WORLD && state < kTransformCount);
}

// The light LightEnable creates at an index nobody set: white, directional, along +z.
D3DLIGHT9 DefaultLight()
{
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    return light;
}

}  // namespace

DeviceState::DeviceState(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         const D3DPRESENT_PARAMETERS& presentationParameters)
    : creation{adapter, type, focusWindow, behaviorFlags}, present(presentationParameters)
{
    // Reads the present parameters for the viewport and the depth test, so they are set in the
    // initialiser list above.
    ResetStateToDefaults();
    backBufferSurface = Surface::OfBackBuffer(BackBufferDesc());
}

DeviceState::~DeviceState()
{
    for (Texture*& texture : textures)
        SafeRelease(texture);
    SafeRelease(declaration);
    SafeRelease(renderTarget);
    SafeRelease(backBufferSurface);
}

// Built afresh from the present parameters on each call; the back buffer surface keeps its own
// description, which TargetBackBuffer renews.
D3DSURFACE_DESC DeviceState::BackBufferDesc() const
{
    D3DSURFACE_DESC desc{};
    desc.Format = present.BackBufferFormat;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.MultiSampleType = present.MultiSampleType;
    desc.MultiSampleQuality = present.MultiSampleQuality;
    desc.Width = present.BackBufferWidth;
    desc.Height = present.BackBufferHeight;
    return desc;
}

Texture* DeviceState::TargetTexture() const
{
    // A null renderTarget stands for the back buffer. A set one belongs to a texture, because
    // SetRenderTarget stores no other kind, and the size functions below rely on that.
    return renderTarget ? renderTarget->OwnerTexture() : nullptr;
}

UINT DeviceState::TargetWidth() const
{
    // The size is that of the bound mip level: level 1 of a 256-wide texture is 128 wide.
    return renderTarget ? renderTarget->OwnerTexture()->LevelAt(renderTarget->Level()).width : present.BackBufferWidth;
}

UINT DeviceState::TargetHeight() const
{
    return renderTarget ? renderTarget->OwnerTexture()->LevelAt(renderTarget->Level()).height
                        : present.BackBufferHeight;
}

void DeviceState::TargetBackBuffer()
{
    SafeRelease(renderTarget);
    // The surface is updated in place, so callers who already hold it see the new size. After a
    // reset, the new present parameters must be stored before this runs.
    if (backBufferSurface)
        backBufferSurface->DescribeBackBuffer(BackBufferDesc());
}

HRESULT DeviceState::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    // One render target is supported, and null is refused; to draw into the back buffer again,
    // pass its surface.
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    Surface* next = AsSurface(surface);
    Texture* texture = next->OwnerTexture();
    // A surface without an owner texture is taken as the back buffer and skips this test.
    if (texture && !texture->IsRenderTarget())
        return D3DERR_INVALIDCALL;
    // The step that can fail comes before any field changes, so the old target stays in place on
    // failure.
    const HRESULT hr = BindRenderTarget(texture, next->Level());
    if (FAILED(hr))
        return hr;
    if (texture) {
        // Added before the old one is released: setting the same surface again could otherwise
        // destroy it between the two steps.
        next->AddRef();
        SafeRelease(renderTarget);
        renderTarget = next;
    } else {
        TargetBackBuffer();
    }
    // A new target resets the viewport to its whole area and full depth range, so a caller's own
    // viewport must be set after the target.
    viewport = {0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT DeviceState::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // The caller gets a reference of its own and must release it.
    Surface* current = renderTarget ? renderTarget : backBufferSurface;
    if (index != 0)
        return D3DERR_INVALIDCALL;
    // Reached when the back buffer surface could not be made in the constructor.
    if (!current)
        return E_OUTOFMEMORY;
    current->AddRef();
    *surface = current;
    return D3D_OK;
}

void DeviceState::ResetStateToDefaults()
{
    // States not named below keep 0 as their default.
    renderStates.fill(0);
    // The depth test starts enabled only when the device was asked for its own depth buffer.
    renderStates[D3DRS_ZENABLE] = present.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    renderStates[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    renderStates[D3DRS_ZWRITEENABLE] = TRUE;
    renderStates[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates[D3DRS_LIGHTING] = TRUE;
    renderStates[D3DRS_COLORVERTEX] = TRUE;
    renderStates[D3DRS_LOCALVIEWER] = TRUE;
    renderStates[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    renderStates[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    renderStates[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    renderStates[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    renderStates[D3DRS_BLENDOP] = 1;  // D3DBLENDOP_ADD
    transforms.fill(kIdentity);
    material = {};
    lights.clear();
    // Sized to the back buffer, which is why Reset switches the target back before calling this.
    viewport = {0, 0, present.BackBufferWidth, present.BackBufferHeight, 0.0f, 1.0f};
    for (Texture*& texture : textures)
        SafeRelease(texture);
    fvf = 0;
    SafeRelease(declaration);
    inScene = false;
}

// Lighter than Reset: textures, lights, transforms and the other render states stay, and just the
// values derived from the parameters are renewed.
void DeviceState::AdoptPresentParameters(const D3DPRESENT_PARAMETERS& presentationParameters)
{
    present = presentationParameters;
    viewport = {0, 0, present.BackBufferWidth, present.BackBufferHeight, 0.0f, 1.0f};
    renderStates[D3DRS_ZENABLE] = present.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
}

HRESULT DeviceState::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    *parameters = creation;
    return D3D_OK;
}

// Zero means keep the current side: with 1280 x 720 in use, a request for 0 x 600 becomes 1280 x
// 600. If the current side is zero as well it stays zero, and Reset refuses it.
void DeviceState::CompleteBackBufferSize(D3DPRESENT_PARAMETERS& parameters) const
{
    if (parameters.BackBufferWidth == 0)
        parameters.BackBufferWidth = present.BackBufferWidth;
    if (parameters.BackBufferHeight == 0)
        parameters.BackBufferHeight = present.BackBufferHeight;
}

HRESULT DeviceState::Reset(D3DPRESENT_PARAMETERS* presentationParameters)
{
    if (!presentationParameters || inScene)
        return D3DERR_INVALIDCALL;
    // Works on a copy, so a failed reset leaves the caller's record as it was; on success the
    // completed sizes are written back.
    D3DPRESENT_PARAMETERS next = *presentationParameters;
    CompleteBackBufferSize(next);
    if (next.BackBufferWidth == 0 || next.BackBufferHeight == 0)
        return D3DERR_INVALIDCALL;
    // Done before any state is touched, because it can fail.
    const HRESULT hr = ResetSwapChain(next);
    if (FAILED(hr))
        return hr;
    *presentationParameters = next;
    // Must precede the next two calls, which read the size and depth setting from it.
    present = next;
    // A reset returns every state to its default and draws into the back buffer again, as the
    // real device does.
    TargetBackBuffer();
    ResetStateToDefaults();
    return D3D_OK;
}

HRESULT DeviceState::Present(const RECT*, const RECT*, HWND, const void*)
{
    // The rectangles, window and region are ignored; the whole frame is presented and waits for
    // the display.
    return CountedPresent(true);
}

HRESULT DeviceState::PresentEx(const RECT*, const RECT*, HWND, const void*, DWORD flags)
{
    // Only the force-immediate flag is looked at; it presents without waiting.
    return CountedPresent((flags & D3DPRESENT_FORCEIMMEDIATE) == 0);
}

HRESULT DeviceState::CountedPresent(bool waitForDisplay)
{
    const HRESULT hr = PresentFrame(waitForDisplay);
    // A failed present does not count, so GetLastPresentCount gives the number of successful ones.
    if (SUCCEEDED(hr))
        ++presentCount;
    return hr;
}

HRESULT DeviceState::GetLastPresentCount(UINT* lastPresentCount)
{
    if (!lastPresentCount)
        return D3DERR_INVALIDCALL;
    *lastPresentCount = presentCount;
    return D3D_OK;
}

HRESULT DeviceState::BeginScene()
{
    // Scenes do not nest: a second begin without an end is refused.
    if (inScene)
        return D3DERR_INVALIDCALL;
    inScene = true;
    return D3D_OK;
}

HRESULT DeviceState::EndScene()
{
    if (!inScene)
        return D3DERR_INVALIDCALL;
    inScene = false;
    return D3D_OK;
}

HRESULT DeviceState::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    // Count and rectangles must come together; a count of 0 with a non-null pointer is refused
    // too.
    if ((count > 0) != (rects != nullptr))
        return D3DERR_INVALIDCALL;
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0)
        return D3DERR_INVALIDCALL;
    // The depth buffer goes with the back buffer, so depth and stencil cannot be cleared while a
    // texture is the target.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && (!present.EnableAutoDepthStencil || renderTarget))
        return D3DERR_INVALIDCALL;
    if (z < 0.0f || z > 1.0f)
        return D3DERR_INVALIDCALL;

    // Clears never reach outside the viewport.
    const D3DRECT area = {static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                          static_cast<LONG>(viewport.X + viewport.Width),
                          static_cast<LONG>(viewport.Y + viewport.Height)};
    std::vector<D3DRECT> clipped;
    if (count == 0) {
        clipped.push_back(area);
    } else {
        for (DWORD i = 0; i < count; ++i) {
            // The overlap with the viewport, right and bottom edges excluded. In a viewport 640
            // wide, 600 to 700 becomes 600 to 640, while 700 to 800 becomes 700 to 640, which is
            // empty and dropped.
            const D3DRECT r = {std::max(rects[i].x1, area.x1), std::max(rects[i].y1, area.y1),
                               std::min(rects[i].x2, area.x2), std::min(rects[i].y2, area.y2)};
            if (r.x1 < r.x2 && r.y1 < r.y2)
                clipped.push_back(r);
        }
    }
    // Rectangles wholly outside leave nothing to do, which is a success; ClearRects thus gets at
    // least one non-empty rectangle.
    if (clipped.empty())
        return D3D_OK;
    return ClearRects(clipped, flags, color, z, stencil);
}

HRESULT DeviceState::SetViewport(const D3DVIEWPORT9* next)
{
    if (!next || next->Width == 0 || next->Height == 0)
        return D3DERR_INVALIDCALL;
    // Summed in 64 bits: an X of 0xFFFFFFFF plus a width of 2 would wrap to 1 in 32 bits and seem
    // to fit.
    const bool inside = static_cast<unsigned long long>(next->X) + next->Width <= TargetWidth() &&
                        static_cast<unsigned long long>(next->Y) + next->Height <= TargetHeight();
    // Written as a negated acceptance test so that a NaN depth, which fails every comparison, is
    // refused. Equal MinZ and MaxZ are allowed.
    if (!inside || !(next->MinZ >= 0.0f && next->MinZ <= next->MaxZ && next->MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    viewport = *next;
    return D3D_OK;
}

HRESULT DeviceState::GetViewport(D3DVIEWPORT9* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = viewport;
    return D3D_OK;
}

HRESULT DeviceState::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix || !IsTransformSlot(state))
        return D3DERR_INVALIDCALL;
    transforms[state] = *matrix;
    return D3D_OK;
}

HRESULT DeviceState::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix || !IsTransformSlot(state))
        return D3DERR_INVALIDCALL;
    *matrix = transforms[state];
    return D3D_OK;
}

HRESULT DeviceState::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // Checks the index alone; the value is stored as given, and a state nobody has set reads back
    // its default.
    if (state >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    renderStates[state] = value;
    return D3D_OK;
}

HRESULT DeviceState::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= kRenderStateCount)
        return D3DERR_INVALIDCALL;
    *value = renderStates[state];
    return D3D_OK;
}

HRESULT DeviceState::SetMaterial(const D3DMATERIAL9* next)
{
    if (!next)
        return D3DERR_INVALIDCALL;
    material = *next;
    return D3D_OK;
}

HRESULT DeviceState::GetMaterial(D3DMATERIAL9* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = material;
    return D3D_OK;
}

HRESULT DeviceState::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
        return D3DERR_INVALIDCALL;
    // Indices are sparse in principle; keep the table within what a caller can sensibly use.
    if (index >= 4096)
        return D3DERR_INVALIDCALL;
    // Growing fills the gap as well: setting light 5 in an empty table creates 0 to 5, all
    // disabled, and GetLight can then read each of them.
    if (index >= lights.size())
        lights.resize(index + 1, LightSlot{DefaultLight(), false});
    // The enabled flag is left alone, so changing a light that is on keeps it on.
    lights[index].light = *light;
    return D3D_OK;
}

HRESULT DeviceState::GetLight(DWORD index, D3DLIGHT9* light)
{
    if (!light || index >= lights.size())
        return D3DERR_INVALIDCALL;
    *light = lights[index].light;
    return D3D_OK;
}

HRESULT DeviceState::LightEnable(DWORD index, BOOL enable)
{
    if (index >= 4096)
        return D3DERR_INVALIDCALL;
    if (index >= lights.size())
        lights.resize(index + 1, LightSlot{DefaultLight(), false});
    // Enabling an index nobody set turns on the default light made just above.
    lights[index].enabled = enable != FALSE;
    return D3D_OK;
}

HRESULT DeviceState::GetLightEnable(DWORD index, BOOL* enable)
{
    if (!enable || index >= lights.size())
        return D3DERR_INVALIDCALL;
    *enable = lights[index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

// Takes enabled lights in index order up to the limit; enabled ones beyond it are left out, so
// lower indices win.
std::vector<D3DLIGHT9> DeviceState::ActiveLights() const
{
    std::vector<D3DLIGHT9> active;
    for (const LightSlot& slot : lights) {
        if (slot.enabled && active.size() < kMaxActiveLights)
            active.push_back(slot.light);
    }
    return active;
}

HRESULT DeviceState::SetTexture(DWORD stage, IDirect3DTexture9* texture)
{
    if (stage >= kTextureStages)
        return D3DERR_INVALIDCALL;
    // The device holds a reference, so a texture released while bound stays valid until unbound.
    if (texture)
        texture->AddRef();
    // Follows the AddRef, so binding the texture already in this stage cannot destroy it. A null
    // texture just empties the stage.
    SafeRelease(textures[stage]);
    textures[stage] = AsTexture(texture);
    return D3D_OK;
}

// The vertex format and the declaration replace each other: this drops the declaration, and
// SetVertexDeclaration zeroes fvf, so at most one describes the vertices.
HRESULT DeviceState::SetFVF(DWORD next)
{
    fvf = next;
    SafeRelease(declaration);
    return D3D_OK;
}

HRESULT DeviceState::GetFVF(DWORD* out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = fvf;
    return D3D_OK;
}

HRESULT DeviceState::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                             IDirect3DVertexDeclaration9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    VertexDeclaration* made = nullptr;
    const HRESULT hr = VertexDeclaration::Create(elements, &made);
    *out = made;
    return hr;
}

HRESULT DeviceState::SetVertexDeclaration(IDirect3DVertexDeclaration9* next)
{
    // Takes the new reference first, for the case where next is the declaration already set.
    if (next)
        next->AddRef();
    SafeRelease(declaration);
    declaration = static_cast<VertexDeclaration*>(next);
    fvf = 0;
    return D3D_OK;
}

std::vector<D3DVERTEXELEMENT9> DeviceState::CurrentElements() const
{
    if (declaration)
        return declaration->Elements();
    return ElementsFromFVF(fvf);
}

// Ten triangles need 30 vertices as a list and 12 as a strip or fan. Indexed draws use the same
// figure as their index count. An unknown type gives 0, which both draws refuse.
UINT DeviceState::VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_LINELIST:
        return primitiveCount * 2;
    case D3DPT_LINESTRIP:
        return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

namespace {

// The largest draw accepted in one call, so counts cannot overflow the byte arithmetic.
constexpr UINT kMaxPrimitivesPerDraw = 1u << 24;

}  // namespace

HRESULT DeviceState::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                     UINT vertexStride)
{
    // May wrap for a huge count, but it is used only after the limit below has passed; there the
    // most is 3 * 2^24, which fits.
    const UINT vertexCount = VertexCount(type, primitiveCount);
    if (!inScene || !vertexData || vertexStride == 0 || primitiveCount == 0 || vertexCount == 0 ||
        primitiveCount > kMaxPrimitivesPerDraw || CurrentElements().empty())
        return D3DERR_INVALIDCALL;
    // Zero indices and a null pointer mark a draw without indices.
    return DrawUserPrimitives(type, vertexCount, vertexData, vertexStride, 0, nullptr, D3DFMT_INDEX16);
}

HRESULT DeviceState::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                            UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                            const void* vertexData, UINT vertexStride)
{
    const UINT indexCount = VertexCount(type, primitiveCount);
    if (!inScene || !vertexData || !indexData || vertexStride == 0 || primitiveCount == 0 || indexCount == 0 ||
        primitiveCount > kMaxPrimitivesPerDraw || numVertices == 0 || CurrentElements().empty())
        return D3DERR_INVALIDCALL;
    if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)
        return D3DERR_INVALIDCALL;
    // An index past the vertices the caller declared would read outside its array.
    const unsigned long long end = static_cast<unsigned long long>(minVertexIndex) + numVertices;
    // Every index is read before drawing: with minVertexIndex 4 and numVertices 10, indices 4 to
    // 13 pass and 14 refuses the whole draw.
    for (UINT i = 0; i < indexCount; ++i) {
        const unsigned long long index = indexFormat == D3DFMT_INDEX16
                                             ? static_cast<const WORD*>(indexData)[i]
                                             : static_cast<const DWORD*>(indexData)[i];
        if (index < minVertexIndex || index >= end)
            return D3DERR_INVALIDCALL;
    }
    // Indices count from the start of vertexData, so the vertex count passed on is the end of the
    // range, 14 in that example, not numVertices.
    return DrawUserPrimitives(type, static_cast<UINT>(end), vertexData, vertexStride, indexCount, indexData,
                              indexFormat);
}

HRESULT DeviceState::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                   D3DPOOL pool, IDirect3DTexture9** out, void* sharedHandle)
{
    // Shared handles are refused, and in that case out is left untouched.
    if (!out || sharedHandle)
        return D3DERR_INVALIDCALL;
    // Asked for as a render target where drawing to textures is not possible: a separate error
    // code tells this from a bad argument.
    if ((usage & D3DUSAGE_RENDERTARGET) && !RendersToTextures()) {
        *out = nullptr;
        return D3DERR_NOTAVAILABLE;
    }
    Texture* made = nullptr;
    const HRESULT hr = Texture::Create(width, height, levels, usage, format, pool, &made);
    *out = made;
    return hr;
}

DeviceState::DrawStateSnapshot::DrawStateSnapshot(DrawStateSnapshot&& other) noexcept
{
    *this = std::move(other);
}

// Gives up what this snapshot held, then takes over the other's references and leaves it empty, so
// its destructor does not release them again. The self test matters because Clear would drop the
// very references being moved. The move constructor comes through here too, so the pointers must
// already be null when it does.
DeviceState::DrawStateSnapshot& DeviceState::DrawStateSnapshot::operator=(DrawStateSnapshot&& other) noexcept
{
    if (this != &other) {
        Clear();
        taken = std::exchange(other.taken, false);
        renderStates = other.renderStates;
        fvf = other.fvf;
        declaration = std::exchange(other.declaration, nullptr);
        texture0 = std::exchange(other.texture0, nullptr);
    }
    return *this;
}

DeviceState::DrawStateSnapshot::~DrawStateSnapshot()
{
    Clear();
}

void DeviceState::DrawStateSnapshot::Clear()
{
    SafeRelease(declaration);
    SafeRelease(texture0);
    taken = false;
}

// Covers the render states, the vertex format and texture stage 0; transforms, viewport, material
// and the other stages are not saved. The snapshot holds references of its own, so what it saved
// survives being unbound in between.
DeviceState::DrawStateSnapshot DeviceState::SaveDrawState() const
{
    DrawStateSnapshot snapshot;
    snapshot.taken = true;
    snapshot.renderStates = renderStates;
    snapshot.fvf = fvf;
    snapshot.declaration = declaration;
    if (declaration)
        declaration->AddRef();
    snapshot.texture0 = textures[0];
    if (textures[0])
        textures[0]->AddRef();
    return snapshot;
}

void DeviceState::RestoreDrawState(DrawStateSnapshot& snapshot)
{
    // A snapshot restores once: it is cleared at the end, and an empty one changes nothing.
    if (!snapshot.taken)
        return;
    renderStates = snapshot.renderStates;
    // Only one of the two setters may run, since each undoes the other: calling SetFVF after the
    // declaration was set would drop it.
    if (snapshot.declaration)
        SetVertexDeclaration(snapshot.declaration);
    else
        SetFVF(snapshot.fvf);
    SetTexture(0, snapshot.texture0);
    // Comes last: the setters have taken their own references by now, so dropping the snapshot's
    // cannot destroy what was just bound.
    snapshot.Clear();
}
