// The progress indicator: a white frame with a caption and a filled bar, drawn and presented
// on its own while a scene build blocks the frame loop. Its lines log as the utilities'.
#define TAVRUNE_LOG_SOURCE "Utilities"
#include "diagnostics/BuildCancel.h"
#include "diagnostics/Logger.h"
#include "diagnostics/ProgressLayout.h"
#include "diagnostics/ProgressObserver.h"
#include "diagnostics/ProgressSpan.h"
#include "diagnostics/QuietProgress.h"
#include "diagnostics/Utilities.h"
#include "platform/framework/DXUT.h"
#include "platform/gfx/D3DX9.h"

namespace {

ID3DXFont* progressFont = nullptr;
ID3DXFont* hintFont = nullptr;  // the line under the bar that says how to cancel
constexpr const char* kCancelHint = "Press Escape to cancel";
ProgressObserver progressObserver;

// The progress frame on the window while nothing else has been presented since. A build reports
// once per row, and on a large map most rows move the bar by less than a pixel: a call that would
// draw the very same pixels leaves the window as it is.
struct ShownProgressFrame {
    IDirect3DDevice9* device = nullptr;
    UINT presentCount = 0;
    std::string message;
    ProgressLayout layout{};
    bool withCaption = false;
    bool withHint = false;

    bool Shows(const ShownProgressFrame& frame) const
    {
        return device == frame.device && presentCount == frame.presentCount && message == frame.message &&
               withCaption == frame.withCaption && withHint == frame.withHint && layout == frame.layout;
    }
};
ShownProgressFrame shownFrame;

UINT LastPresentCount(IDirect3DDevice9* device)
{
    UINT count = 0;
    device->GetLastPresentCount(&count);
    return count;
}

constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kFillBlue = 0xFF87CEFA;
constexpr DWORD kCentredNoClip = DT_CENTER | DT_VCENTER | DT_NOCLIP;  // 0x105

}  // namespace

void SetProgressObserverForTesting(ProgressObserver observer)
{
    progressObserver = std::move(observer);
}

bool operator==(const ProgressLayout& a, const ProgressLayout& b)
{
    auto sameRect = [](const D3DRECT& r, const D3DRECT& q) {
        return r.x1 == q.x1 && r.y1 == q.y1 && r.x2 == q.x2 && r.y2 == q.y2;
    };
    return a.caption.left == b.caption.left && a.caption.top == b.caption.top && a.caption.right == b.caption.right &&
           a.caption.bottom == b.caption.bottom && sameRect(a.frame, b.frame) &&
           sameRect(a.background, b.background) && sameRect(a.fill, b.fill);
}

ProgressLayout ComputeProgressLayout(UINT backBufferWidth, UINT backBufferHeight, float fraction)
{
    const LONG cx = static_cast<LONG>(backBufferWidth / 2);
    const LONG cy = static_cast<LONG>(backBufferHeight / 2);
    ProgressLayout layout{};
    layout.caption = {cx - 200, cy - 125, cx + 200, cy + 25};
    layout.frame = {cx - 200, cy - 25, cx + 200, cy + 25};
    layout.background = {cx - 198, cy - 23, cx + 198, cy + 23};
    const LONG fillEnd = static_cast<LONG>(static_cast<double>(cx - 198) + static_cast<double>(fraction) * 396.0);
    layout.fill = {cx - 198, cy - 23, fillEnd, cy + 23};
    return layout;
}

bool CreateProgressFont()
{
    shownFrame = {};
    IDirect3DDevice9* device = DXUTGetD3D9Device();
    const HRESULT hr = device ? D3DXCreateFontW(device, 40, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial", &progressFont)
                              : E_FAIL;
    if (FAILED(hr)) {
        progressFont = nullptr;
        LOG_ERROR("Failed to create font for progress indicator");
        return false;
    }
    if (FAILED(D3DXCreateFontW(device, 20, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH | FF_DONTCARE, L"Arial", &hintFont)))
        hintFont = nullptr;
    return true;
}

void ReleaseProgressFont()
{
    shownFrame = {};
    SafeRelease(progressFont);
    SafeRelease(hintFont);
}

void ShowProgress(std::string message, float fraction)
{
    // Asked even while the frames are held, so an Escape during the first quarter second counts.
    if (BuildCancellable() && DXUTConsumeQueuedKeyPress(VK_ESCAPE))
        CancelBuild();
    if (ProgressFramesHeld())
        return;
    fraction = ProgressOnWholeBar(fraction);
    if (progressObserver)
        progressObserver(message, fraction);

    IDirect3DDevice9* device = DXUTGetD3D9Device();
    const D3DSURFACE_DESC* backBuffer = DXUTGetD3D9BackBufferSurfaceDesc();
    if (!device || !backBuffer)
        return;
    const ProgressLayout layout = ComputeProgressLayout(backBuffer->Width, backBuffer->Height, fraction);
    const bool withHint = hintFont != nullptr && BuildCancellable();
    ShownProgressFrame frame{device, LastPresentCount(device), message, layout, progressFont != nullptr, withHint};
    if (shownFrame.Shows(frame))
        return;
    constexpr DWORD kTargetAndDepth = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;

    device->Clear(0, nullptr, kTargetAndDepth, kWhite, 1.0f, 0);
    device->BeginScene();
    if (progressFont) {
        RECT caption = layout.caption;
        progressFont->DrawTextW(nullptr, NarrowToWideStatic(message.c_str()), -1, &caption, kCentredNoClip, kBlack);
    }
    device->Clear(1, &layout.frame, kTargetAndDepth, kBlack, 1.0f, 0);
    device->Clear(1, &layout.background, kTargetAndDepth, kWhite, 1.0f, 0);
    device->Clear(1, &layout.fill, kTargetAndDepth, kFillBlue, 1.0f, 0);
    if (withHint) {
        RECT hint = layout.caption;
        hint.top = layout.frame.y2 + 10;
        hint.bottom = hint.top + 40;
        hintFont->DrawTextW(nullptr, NarrowToWideStatic(kCancelHint), -1, &hint, kCentredNoClip, kBlack);
    }
    device->EndScene();
    // A build's frames follow each other faster than a display refreshes; waiting for it
    // would make the build several times slower than its work.
    if (SUCCEEDED(device->PresentEx(nullptr, nullptr, nullptr, nullptr, D3DPRESENT_FORCEIMMEDIATE))) {
        frame.presentCount = LastPresentCount(device);
        shownFrame = std::move(frame);
    } else {
        shownFrame = {};
    }
}
