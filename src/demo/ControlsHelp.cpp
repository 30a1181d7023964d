/*
 * Holds the list of controls and lays it out as a two-column dialog, keys on the left and actions
 * on the right. The dialog is filled once at initialisation and sized from the list, so a new
 * entry needs no layout change. Rendering recentres it each time it is shown, which lets it follow
 * a resized back buffer.
 */
#include "demo/ControlsHelp.h"

#include <algorithm>

#include "platform/system/WideText.h"

namespace {

constexpr int kKeysWidth = 130;
constexpr int kActionWidth = 200;
constexpr int kRowHeight = 18;
constexpr int kTitleHeight = 22;
constexpr int kTitle = 1;
// Row k uses the ids 100 + 2k for its keys and 101 + 2k for its action, clear of the title's id 1.
constexpr int kFirstRow = 100;

}  // namespace

const std::vector<ControlsHelp::Entry>& ControlsHelp::Entries()
{
    static const std::vector<Entry> entries = {
        {"W A S D, arrows", "move"},
        {"E, Page Up", "rise"},
        {"Q, Page Down", "sink"},
        {"Left mouse drag", "look around"},
        {"Home", "back to the start view"},
        {"Space", "new random terrain"},
        {"F1", "hide or show the panels"},
        {"F2", "change device"},
        {"F3", "reference device on or off"},
        {"F4", "terrain lab"},
        {"F5", "export the terrain"},
        {"F12", "screenshot"},
        {"Alt+Enter", "full screen or window"},
        {"H (hold)", "this list"},
        {"B", "brush mode: left button brushes, right looks"},
        {"Ctrl+Z, Ctrl+Y", "undo, redo a stroke"},
        {"Ctrl+wheel", "brush radius"},
        {"1 .. 9 (brush mode)", "paint that ground"},
        {"Esc", "quit"},
    };
    return entries;
}

void ControlsHelp::Init(CDXUTDialogResourceManager* manager)
{
    dialog.Init(manager);
    // Forces the alpha byte to full, so the scene does not show through behind the text.
    dialog.SetBackgroundColors(kPanelColour | 0xFF000000);
    const std::vector<Entry>& entries = Entries();
    // The 19 entries give a height of 22 + 18 * 19 = 364.
    dialog.SetSize(kKeysWidth + kActionWidth, kTitleHeight + kRowHeight * static_cast<int>(entries.size()));
    dialog.AddStatic(kTitle, L"Controls", 0, 0, kKeysWidth + kActionWidth, kTitleHeight - 4);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int y = kTitleHeight + kRowHeight * static_cast<int>(k);
        const int id = kFirstRow + 2 * static_cast<int>(k);
        dialog.AddStatic(id, Utf8ToWide(entries[k].keys).c_str(), 0, y, kKeysWidth, kRowHeight);
        dialog.AddStatic(id + 1, Utf8ToWide(entries[k].action).c_str(), kKeysWidth, y, kActionWidth, kRowHeight);
    }
}

void ControlsHelp::Render(float elapsed, UINT backBufferWidth, UINT backBufferHeight)
{
    if (!IsShown())
        return;
    // The casts keep the subtraction signed. A 300-pixel back buffer gives (300 - 330) / 2 = -15,
    // which becomes 0, so the panel's left edge with the key names stays visible.
    const int left = std::max(0, (static_cast<int>(backBufferWidth) - dialog.GetWidth()) / 2);
    const int top = std::max(0, (static_cast<int>(backBufferHeight) - dialog.GetHeight()) / 2);
    dialog.SetLocation(left, top);
    dialog.OnRender(elapsed);
}
