// Effect parameters, techniques and the Begin / BeginPass / EndPass / End bracket. Values live
// here on the CPU; the programs back end uploads them when a pass begins or changes commit.
#include "platform/gfx/Effect.h"

#include <cstring>

namespace {

bool IsMatrix(EffectParameterType type) { return type == EffectParameterType::Float4x4; }
bool IsScalar(EffectParameterType type) { return type == EffectParameterType::Float; }
bool IsTexture(EffectParameterType type) { return type == EffectParameterType::Texture; }
// Goes by size rather than by one type, so a plain float parameter can be set through SetVector as
// well as SetFloat, while a sixteen-float matrix is turned down.
bool IsVector(EffectParameterType type) { return FloatCount(type) >= 1 && FloatCount(type) <= 4; }

} // namespace

// Sizing values from source.parameters works because source is declared before values in the class
// and is therefore initialised first. From then on both lists share one index, which FindParameter
// returns and the setters use.
Effect::Effect(IDirect3DDevice9* device_, EffectSource source_, std::unique_ptr<EffectPrograms> programs_)
    : device(device_), source(std::move(source_)), programs(std::move(programs_)), values(source.parameters.size())
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i].floats = source.parameters[i].initial;
    device->AddRef();
}

Effect::~Effect()
{
    // An open bracket is closed while programs and device are both still usable, since End calls
    // into each of them.
    if (begun)
        End();
    for (ParameterValue& value : values)
        SafeRelease(value.texture);
    // The back end goes before the device reference is given up, so its destructor still runs with
    // the device held.
    programs.reset();
    device->Release();
}

// The first parameter with a matching name decides: if accepts rejects its type the result is -1,
// and later entries are not tried.
int Effect::FindParameter(D3DXHANDLE name, bool (*accepts)(EffectParameterType)) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < source.parameters.size(); ++i)
        if (source.parameters[i].name == name)
            return accepts(source.parameters[i].type) ? static_cast<int>(i) : -1;
    return -1;
}

HRESULT Effect::SetTechnique(D3DXHANDLE name)
{
    // The technique is fixed between Begin and End, because BeginPass looks its pass number up in
    // the technique selected at that moment.
    if (!name || begun)
        return D3DERR_INVALIDCALL;
    for (size_t i = 0; i < source.techniques.size(); ++i)
        if (source.techniques[i].name == name) {
            technique = i;
            return D3D_OK;
        }
    return D3DERR_INVALIDCALL;
}

HRESULT Effect::SetMatrix(D3DXHANDLE name, const D3DXMATRIX* matrix)
{
    const int index = FindParameter(name, IsMatrix);
    if (index < 0 || !matrix)
        return D3DERR_INVALIDCALL;
    // Copies the sixteen floats in memory order, m[0][0], m[0][1] and so on, without transposing.
    std::memcpy(values[index].floats.data(), &matrix->m[0][0], sizeof(float) * 16);
    return D3D_OK;
}

// A vector fills as many components as the parameter has: float takes x, float3 takes x, y, z.
HRESULT Effect::SetVector(D3DXHANDLE name, const D3DXVECTOR4* vector)
{
    const int index = FindParameter(name, IsVector);
    if (index < 0 || !vector)
        return D3DERR_INVALIDCALL;
    const float components[4] = {vector->x, vector->y, vector->z, vector->w};
    std::memcpy(values[index].floats.data(), components, sizeof(float) * FloatCount(source.parameters[index].type));
    return D3D_OK;
}

HRESULT Effect::SetFloat(D3DXHANDLE name, float value)
{
    const int index = FindParameter(name, IsScalar);
    if (index < 0)
        return D3DERR_INVALIDCALL;
    values[index].floats[0] = value;
    return D3D_OK;
}

HRESULT Effect::SetTexture(D3DXHANDLE name, IDirect3DTexture9* texture)
{
    const int index = FindParameter(name, IsTexture);
    if (index < 0)
        return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped, so setting the texture already
    // held cannot destroy it in between. Null just empties the slot.
    if (texture)
        texture->AddRef();
    SafeRelease(values[index].texture);
    values[index].texture = texture;
    return D3D_OK;
}

// Saves the render states any pass of the technique sets, unless told not to.
HRESULT Effect::Begin(UINT* passes, DWORD flags)
{
    // The index starts at 0, so an effect without techniques fails here.
    if (begun || technique >= source.techniques.size())
        return D3DERR_INVALIDCALL;
    const EffectTechnique& current = source.techniques[technique];
    savedStates.clear();
    if (!(flags & D3DXFX_DONOTSAVESTATE)) {
        for (const EffectPass& pass : current.passes)
            for (const EffectRenderState& state : pass.states) {
                // Each state is recorded once, however many passes set it: if two passes set a
                // state that is now 1, one pair with value 1 is kept. A state the device cannot
                // report is left out, so End does not touch it.
                bool known = false;
                for (const auto& saved : savedStates)
                    known = known || saved.first == state.state;
                DWORD value = 0;
                if (!known && SUCCEEDED(device->GetRenderState(state.state, &value)))
                    savedStates.emplace_back(state.state, value);
            }
    }
    begun = true;
    if (passes)
        *passes = static_cast<UINT>(current.passes.size());
    return D3D_OK;
}

HRESULT Effect::BeginPass(UINT pass)
{
    if (!begun || passActive || pass >= source.techniques[technique].passes.size())
        return D3DERR_INVALIDCALL;
    // These states stay set after EndPass and carry over into later passes until End restores
    // them.
    for (const EffectRenderState& state : source.techniques[technique].passes[pass].states)
        device->SetRenderState(state.state, state.value);
    programs->BeginPass(*this, technique, pass);
    passActive = true;
    return D3D_OK;
}

HRESULT Effect::CommitChanges()
{
    // Setters only change the stored values, so a change made during a pass reaches its program
    // through this call.
    if (!passActive)
        return D3DERR_INVALIDCALL;
    programs->CommitChanges(*this);
    return D3D_OK;
}

HRESULT Effect::EndPass()
{
    if (!passActive)
        return D3DERR_INVALIDCALL;
    programs->EndPass();
    passActive = false;
    return D3D_OK;
}

// Ends a pass left open, then puts back the saved states in reverse order of saving.
HRESULT Effect::End()
{
    if (!begun)
        return D3DERR_INVALIDCALL;
    if (passActive)
        EndPass();
    // Overwrites whatever the caller set for these states since Begin. With D3DXFX_DONOTSAVESTATE
    // the list is empty and the pass's states remain.
    for (auto it = savedStates.rbegin(); it != savedStates.rend(); ++it)
        device->SetRenderState(it->first, it->second);
    savedStates.clear();
    begun = false;
    return D3D_OK;
}
