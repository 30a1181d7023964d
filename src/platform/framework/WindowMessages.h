// SDL events as the window messages the framework's callbacks speak: keys as virtual-key
// codes, mouse buttons with their MK_ flags, wheel steps of 120, sizes, closes and dropped files.
// Keeps the button state itself so synthetic events translate the same as real ones.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/system/DroppedFiles.h"
#include "platform/system/Win32Messages.h"

struct WindowMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// 0 for keys the framework has no code for.
UINT VirtualKeyFromSDL(SDL_Keycode key);

class MessageTranslator {
public:
    // Events of other windows (earlier ones included) are dropped; 0 accepts every window.
    void SetWindow(Uint32 windowId) { window = windowId; }
    std::vector<WindowMessage> Translate(const SDL_Event& event);
    // MK_ flags of the buttons currently held.
    WPARAM ButtonFlags() const { return buttons; }
    void Forget() { buttons = 0; }

private:
    bool ForOtherWindow(const SDL_Event& event) const;

    Uint32 window = 0;
    WPARAM buttons = 0;
    int lastX = 0;
    int lastY = 0;
    // The file of the last WM_DROPFILES; its HDROP stays valid until the next drop.
    DroppedFiles dropped;
};
