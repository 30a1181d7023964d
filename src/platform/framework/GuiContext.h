// The GUI's drawing state while a device exists: a Dear ImGui context with its font, the
// OpenGL 3 renderer, and the pointer and keys fed from window messages. Dialogs draw between
// BeginFrame and EndFrame; the result lands in whatever the device is drawing into.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "platform/framework/GuiPainter.h"
#include "platform/gfx/D3D9.h"

struct ImGuiContext;

class GuiContext {
public:
    GuiContext() = default;
    ~GuiContext();
    GuiContext(const GuiContext&) = delete;
    GuiContext& operator=(const GuiContext&) = delete;

    // False for a device without a picture, or when the renderer cannot start; the object then
    // stays empty and harmless.
    bool Create(IDirect3DDevice9* device);
    void Destroy();
    bool IsReady() const { return context != nullptr && rendererReady; }

    // Pointer, buttons, wheel and keys for widgets drawn with ImGui's own controls.
    void HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Forgets pointer input not yet drawn and waits one frame before taking more: a dialog
    // that just appeared must be laid out once before a click can find its controls.
    void DiscardPendingInput();

    // The width in pixels of one line of UTF-8 text in the GUI's font; negative without a
    // context.
    float TextWidth(const std::string& utf8);

    // Pointer input goes to the modal owner's frames alone while there is one (a panel that
    // takes all input, drawn after the others in the same frame); `owner` says whose frame this is.
    bool BeginFrame(UINT width, UINT height, float elapsed, const void* owner = nullptr);
    void SetModalOwner(const void* owner) { modalOwner = owner; }
    GuiPainter& Painter();
    void EndFrame();

private:
    IDirect3DDevice9* device = nullptr;
    ImGuiContext* context = nullptr;
    std::optional<GuiPainter> painter;
    bool rendererReady = false;
    bool inFrame = false;

    // Pointer input reaches ImGui one button change per frame, so a press and release between
    // two frames still make a click.
    struct PointerEvent {
        float x, y;
        int button;  // -1 for a move
        bool down;
    };
    std::deque<PointerEvent> pointerEvents;
    int framesToHold = 0;
    const void* modalOwner = nullptr;
};
