// The controls on screen: a panel in the GUI's own style listing every key and mouse action,
// shown while H is held or from a press of the "Controls" button until the next press. It takes
// no input of its own.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/DXUTgui.h"

class ControlsHelp {
public:
    struct Entry {
        const char* keys;
        const char* action;
    };
    // Every key and mouse action, in the order the panel lists them.
    static const std::vector<Entry>& Entries();

    ControlsHelp() = default;
    ControlsHelp(const ControlsHelp&) = delete;
    ControlsHelp& operator=(const ControlsHelp&) = delete;

    void Init(CDXUTDialogResourceManager* manager);
    // H down and up.
    void SetHeld(bool held) { this->held = held; }
    // The panel's button.
    void TogglePinned() { pinned = !pinned; }
    bool IsShown() const { return held || pinned; }
    const CDXUTDialog& Dialog() const { return dialog; }

    // Draws the panel in the middle of the back buffer when shown.
    void Render(float elapsed, UINT backBufferWidth, UINT backBufferHeight);

private:
    CDXUTDialog dialog;
    bool held = false;
    bool pinned = false;
};
