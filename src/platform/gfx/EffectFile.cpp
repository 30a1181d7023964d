// D3DXCreateEffectFromFileW: reads an effect file, parses it and has the device build its
// programs. Every failure is a failed code plus, when asked, the messages as a text buffer.
// Macros, include handlers, pools and compile flags are accepted and not used.
#include <cstring>
#include <new>
#include <vector>

#include "platform/gfx/Effect.h"
#include "platform/system/InputFile.h"
#include "platform/system/WideText.h"

namespace {

// Effect files are small; anything larger is refused before it is read.
constexpr std::size_t kMaxEffectFileBytes = 4 << 20;

// False with a message if the file cannot be read whole.
bool ReadFile(const std::string& path, std::string& text, std::string& messages)
{
    std::vector<unsigned char> bytes;
    std::string reason;
    if (!ReadRegularFile(path, kMaxEffectFileBytes, bytes, reason)) {
        messages = path + ": error: cannot open the effect file: " + reason + "\n";
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The messages as a NUL-terminated text buffer, so callers may print it as a C string.
void HandOverMessages(const std::string& messages, ID3DXBuffer** errors)
{
    if (!errors || messages.empty())
        return;
    if (SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(messages.size() + 1), errors)))
        std::memcpy((*errors)->GetBufferPointer(), messages.c_str(), messages.size() + 1);
}

HRESULT CreateEffect(IDirect3DDevice9* device, LPCWSTR srcFile, ID3DXEffect** effect, std::string& messages)
{
    const std::string path = WideToUtf8(srcFile);
    std::string text;
    if (!ReadFile(path, text, messages))
        return D3DERR_NOTFOUND;
    EffectSource source;
    if (!ParseEffectSource(text, path, source, messages))
        return D3DXERR_INVALIDDATA;
    std::unique_ptr<EffectPrograms> programs = CreateEffectPrograms(device, source, path, messages);
    if (!programs)
        return E_FAIL;
    *effect = new Effect(device, std::move(source), std::move(programs));
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                  ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** compilationErrors)
{
    if (compilationErrors)
        *compilationErrors = nullptr;
    if (effect)
        *effect = nullptr;
    if (!device || !srcFile || !effect)
        return D3DERR_INVALIDCALL;
    std::string messages;
    HRESULT hr;
    try {
        hr = CreateEffect(device, srcFile, effect, messages);
    } catch (const std::bad_alloc&) {
        messages = "error: out of memory while creating the effect\n";
        hr = E_OUTOFMEMORY;
    }
    HandOverMessages(messages, compilationErrors);
    return hr;
}
