// The recording callbacks: each writes a short line naming the callback and its key data.
#include "CallbackRecorder.h"

#include <cstdio>

namespace {

// The context is the `this` that Register passed on, so the cast restores exactly the type that
// went in.
CallbackRecorder* Self(void* context) { return static_cast<CallbackRecorder*>(context); }

LRESULT MsgProc(HWND, UINT msg, WPARAM wParam, LPARAM, bool* noFurther, void* context)
{
    char line[64];
    // WPARAM is wider than unsigned in a 64-bit build, so it is narrowed to match %u. A key-down
    // of W reads "msg 0x100 87".
    std::snprintf(line, sizeof line, "msg %#x %u", msg, static_cast<unsigned>(wParam));
    Self(context)->calls.emplace_back(line);
    // The flag is only ever raised here; otherwise the caller's value stands.
    if (Self(context)->stopAtMsgProc)
        *noFurther = true;
    return 0;
}

void Keyboard(UINT key, bool down, bool alt, void* context)
{
    char line[64];
    std::snprintf(line, sizeof line, "key %u %s%s", key, down ? "down" : "up", alt ? " alt" : "");
    Self(context)->calls.emplace_back(line);
}

void Mouse(bool left, bool right, bool middle, bool, bool, int wheel, int x, int y, void* context)
{
    char line[64];
    // The buttons print as digits in the order left, right, middle: "mouse 100 0 10,20" is the
    // left button at (10, 20). The two unnamed buttons are left out.
    std::snprintf(line, sizeof line, "mouse %d%d%d %d %d,%d", left, right, middle, wheel, x, y);
    Self(context)->calls.emplace_back(line);
}

void FrameMove(double, float, void* context) { Self(context)->calls.emplace_back("move"); }

bool Changing(DXUTDeviceSettings* settings, void* context)
{
    Self(context)->calls.emplace_back("changing");
    // A copy, so later changes to the framework's settings do not alter the record. Clear empties
    // `calls` alone, so this list keeps growing across it.
    Self(context)->changes.push_back(*settings);
    return Self(context)->allowChange;
}

bool Acceptable(D3DCAPS9*, D3DFORMAT, D3DFORMAT, bool, void* context)
{
    Self(context)->calls.emplace_back("acceptable");
    return Self(context)->acceptAll;
}

HRESULT Created(IDirect3DDevice9* device, const D3DSURFACE_DESC*, void* context)
{
    // The device passed in must already be the one the framework reports; otherwise the line
    // itself tells them apart.
    Self(context)->calls.emplace_back(device == DXUTGetD3D9Device() ? "created" : "created with a stranger");
    return S_OK;
}

HRESULT Reset(IDirect3DDevice9*, const D3DSURFACE_DESC* desc, void* context)
{
    Self(context)->calls.emplace_back("reset");
    Self(context)->lastReset = *desc;
    return S_OK;
}

void Lost(void* context) { Self(context)->calls.emplace_back("lost"); }
void Destroyed(void* context) { Self(context)->calls.emplace_back("destroyed"); }
void Render(IDirect3DDevice9*, double, float, void* context) { Self(context)->calls.emplace_back("render"); }

}  // namespace

// The framework keeps `this` as the context, so the recorder must stay alive and in place while
// its callbacks can still be called.
void CallbackRecorder::Register(bool includeMouseMove)
{
    DXUTSetCallbackMsgProc(MsgProc, this);
    DXUTSetCallbackKeyboard(Keyboard, this);
    DXUTSetCallbackMouse(Mouse, includeMouseMove, this);
    DXUTSetCallbackFrameMove(FrameMove, this);
    DXUTSetCallbackDeviceChanging(Changing, this);
    DXUTSetCallbackD3D9DeviceAcceptable(Acceptable, this);
    DXUTSetCallbackD3D9DeviceCreated(Created, this);
    DXUTSetCallbackD3D9DeviceReset(Reset, this);
    DXUTSetCallbackD3D9DeviceLost(Lost, this);
    DXUTSetCallbackD3D9DeviceDestroyed(Destroyed, this);
    DXUTSetCallbackD3D9FrameRender(Render, this);
}

// Kinds match as prefixes: "created" also finds "created with a stranger", and "key" finds all key
// lines.
std::vector<std::string> CallbackRecorder::Only(std::initializer_list<const char*> kinds) const
{
    std::vector<std::string> out;
    for (const std::string& call : calls)
        for (const char* kind : kinds)
            if (call.rfind(kind, 0) == 0) {
                // Stops at the first match, so a call that fits two kinds is listed once.
                out.push_back(call);
                break;
            }
    return out;
}
