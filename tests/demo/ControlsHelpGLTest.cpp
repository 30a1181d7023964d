// The controls' list in real frames: drawn in the middle of the window while H is held and gone
// when it is let go; the panel's "Controls" button shows it until pressed again. It lists every
// key the demo answers to.
#include <string>

#include "DemoFrames.h"

namespace {

// Sends keys to the demo's window, or presses its panel button, and compares captured frames
// inside the rectangle of the list's dialog.
class ControlsHelpFrames : public DemoFrameTest {
protected:
    static void SendKey(UINT message, WPARAM key)
    {
        // The last argument imitates Windows: a repeat count of 1, and for a release also the two
        // top bits, meaning the key was down and is going up. SendMessage returns only once the
        // message is handled, so the next frame already reflects it.
        SendMessage(DXUTGetHWND(), message, key, message == WM_KEYDOWN ? 1 : 0xC0000001);
    }

    RECT HelpArea() const
    {
        // Right and bottom lie one past the last pixel, as the loops in TextPixels expect.
        POINT at{};
        demo->controlsHelp.Dialog().GetLocation(at);
        return RECT{at.x, at.y, at.x + demo->controlsHelp.Dialog().GetWidth(),
                    at.y + demo->controlsHelp.Dialog().GetHeight()};
    }

    // Light text on the panel.
    static int TextPixels(const Frame& frame, const RECT& area)
    {
        int count = 0;
        for (LONG y = area.top; y < area.bottom; ++y)
            for (LONG x = area.left; x < area.right; ++x) {
                const Rgb c = frame.At(x, y);
                count += c.r > 200 && c.g > 200 && c.b > 200;
            }
        return count;
    }
};

}  // namespace

TEST_F(ControlsHelpFrames, HoldingHShowsTheListAndLettingGoHidesIt)
{
    // The frames before and after are compared pixel for pixel, so the scene has to be at rest
    // first.
    SettleGroundCache();
    const Frame before(device);
    SendKey(WM_KEYDOWN, 'H');
    const Frame held(device);
    const RECT help = HelpArea();
    const int area = (help.right - help.left) * (help.bottom - help.top);
    // An empty rectangle would let the zero-difference check at the end pass without comparing
    // anything.
    ASSERT_GT(area, 0);
    EXPECT_GE(help.left, 0);
    EXPECT_LE(help.right, 800);
    EXPECT_GE(help.top, 0);
    EXPECT_LE(help.bottom, 600);
    // More than half the area must show the bare panel colour; the text takes up part of the rest.
    EXPECT_GT(held.Matching(help, {0x10, 0x14, 0x1A}), area / 2) << "the list's panel";
    EXPECT_GT(TextPixels(held, help), 500) << "and its text";

    SendKey(WM_KEYUP, 'H');
    const Frame after(device);
    EXPECT_EQ(after.DifferingPixels(before, help), 0) << "gone once H is let go";
}

TEST_F(ControlsHelpFrames, TheControlsButtonShowsTheListUntilPressedAgain)
{
    SettleGroundCache();
    const Frame before(device);
    CDXUTButton* button = demo->hud.GetButton(kControlsButton);
    ASSERT_NE(button, nullptr);
    // Triggers the button without placing a mouse over it.
    button->OnHotkey();
    const Frame shown(device);
    // No input comes between these two frames, so the list must stay up by itself, unlike with H,
    // which has to be held.
    const Frame stillShown(device);
    const RECT help = HelpArea();
    EXPECT_GT(TextPixels(stillShown, help), 500) << "the list stays";
    EXPECT_EQ(stillShown.DifferingPixels(shown, help), 0);
    button->OnHotkey();
    // The second press must bring back exactly the picture from before the first.
    const Frame hidden(device);
    EXPECT_EQ(hidden.DifferingPixels(before, help), 0);
}

TEST(ControlsHelp, ListsEveryKeyTheDemoAnswersTo)
{
    std::string keys;
    // The separator keeps the end of one entry and the start of the next from forming a key name
    // together.
    for (const ControlsHelp::Entry& entry : ControlsHelp::Entries())
        keys += std::string(entry.keys) + " | ";
    for (const char* key : {"W A S D", "arrows", "Page Up", "Page Down", "Q", "E", "mouse", "Home", "Space", "F1", "F2",
                            "F3", "F4", "F5", "F12", "Alt+Enter", "H", "Esc", "B", "Ctrl+Z", "Ctrl+Y", "Ctrl+wheel"})
        EXPECT_NE(keys.find(key), std::string::npos) << key << " in " << keys;
}
