// The effect behind ID3DXEffect: parameter values by name, technique and pass selection, and
// the render states a pass sets, saved at Begin and restored at End. Programs and drawing are
// left to an EffectPrograms back end (gl/GLEffect), which is a no-op on a device without picture.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/EffectSource.h"

class Effect;

// What a device back end keeps for an effect: one program per pass, ready to draw with.
class EffectPrograms {
public:
    virtual ~EffectPrograms() = default;
    // From BeginPass to EndPass the pass's program draws the meshes; values are uploaded at
    // BeginPass and again at each CommitChanges.
    virtual void BeginPass(const Effect& effect, size_t technique, size_t pass) = 0;
    virtual void CommitChanges(const Effect& effect) = 0;
    virtual void EndPass() = 0;
};

// Compiles and links every pass for the device. Null with the compiler's messages (naming the
// file and line) on failure; a back end that does nothing when the device draws nothing.
std::unique_ptr<EffectPrograms> CreateEffectPrograms(IDirect3DDevice9* device, const EffectSource& source,
                                                     std::string_view fileName, std::string& messages);

class Effect final : public ID3DXEffect {
public:
    struct ParameterValue {
        std::array<float, 16> floats{};
        IDirect3DTexture9* texture = nullptr; // a reference is held while set
    };

    Effect(IDirect3DDevice9* device, EffectSource source, std::unique_ptr<EffectPrograms> programs);

    HRESULT SetTechnique(D3DXHANDLE technique) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT SetFloat(D3DXHANDLE parameter, float value) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DTexture9* texture) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

    const EffectSource& Source() const { return source; }
    // In the order of Source().parameters.
    const std::vector<ParameterValue>& Values() const { return values; }

private:
    ~Effect() override;
    // Index of the named parameter of that type, or -1.
    int FindParameter(D3DXHANDLE name, bool (*accepts)(EffectParameterType)) const;

    IDirect3DDevice9* device;
    EffectSource source;
    std::unique_ptr<EffectPrograms> programs;
    std::vector<ParameterValue> values;
    size_t technique = 0;
    bool begun = false;
    bool passActive = false;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> savedStates;
};
