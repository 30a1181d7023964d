// Helpers for the effect tests: effect files written to a scratch folder and loaded by path.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/gfx/D3DX9.h"

// Writes text to a fresh file named name in a per-process scratch folder; returns its path.
inline std::filesystem::path WriteEffectFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavrune-effects-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

struct EffectLoad {
    HRESULT hr = E_FAIL;
    ID3DXEffect* effect = nullptr;
    std::string messages;
};

inline EffectLoad LoadEffect(IDirect3DDevice9* device, const std::filesystem::path& path)
{
    EffectLoad load;
    ID3DXBuffer* errors = nullptr;
    load.hr = D3DXCreateEffectFromFileW(device, path.wstring().c_str(), nullptr, nullptr, D3DXSHADER_DEBUG, nullptr,
                                        &load.effect, &errors);
    if (errors) {
        load.messages = static_cast<const char*>(errors->GetBufferPointer());
        errors->Release();
    }
    return load;
}
