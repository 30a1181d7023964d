// The road of a window message: keyboard callback, mouse callback, message callback, then the
// kit's own handling, which turns Escape into a close that reaches the message callback first.
#include <gtest/gtest.h>

#include "CallbackRecorder.h"

namespace {

using Calls = std::vector<std::string>;

// Sends messages straight to the framework's window procedure and compares the recorder's log,
// which holds every callback with its arguments in the order they came. No test creates a device,
// so only the routing is at work. Each test registers the callbacks it needs, and the shutdown
// afterwards clears the way for the next.
class MessageRouting : public ::testing::Test {
protected:
    void TearDown() override { DXUTShutdown(); }
    CallbackRecorder recorder;
};

TEST_F(MessageRouting, KeyGoesToKeyboardThenMessageCallback)
{
    recorder.Register();
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, 'W', 1);
    // 0xC0000001 is what a real release carries: bits 30 and 31 set for a key that was down and is
    // going up, and a repeat count of 1.
    SendMessage(DXUTGetHWND(), WM_KEYUP, 'W', static_cast<LPARAM>(0xC0000001u));
    EXPECT_EQ(recorder.calls, (Calls{"key 87 down", "msg 0x100 87", "key 87 up", "msg 0x101 87"}));
}

TEST_F(MessageRouting, AutoRepeatsOfAHeldKeyReachOnlyTheMessageCallback)
{
    recorder.Register();
    // Bit 30 says the key was already down, which marks a press as an automatic repeat.
    const LPARAM repeat = static_cast<LPARAM>(1u | (1u << 30));
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_SPACE, 1);
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_SPACE, repeat);
    // Bit 29 adds Alt; the system form of a repeat is held back from the keyboard callback as
    // well.
    SendMessage(DXUTGetHWND(), WM_SYSKEYDOWN, VK_SPACE, repeat | static_cast<LPARAM>(1u << 29));
    SendMessage(DXUTGetHWND(), WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0000001u));
    // Nor does a repeated Escape close the window again.
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_ESCAPE, repeat);
    EXPECT_EQ(recorder.calls, (Calls{"key 32 down", "msg 0x100 32", "msg 0x100 32", "msg 0x104 32", "key 32 up",
                                     "msg 0x101 32", "msg 0x100 27"}));
}

TEST_F(MessageRouting, AltCombinationsArriveAsSystemKeysWithAltDown)
{
    recorder.Register();
    SendMessage(DXUTGetHWND(), WM_SYSKEYDOWN, 'X', static_cast<LPARAM>(1u | (1u << 29)));
    EXPECT_EQ(recorder.calls, (Calls{"key 88 down alt", "msg 0x104 88"}));
}

TEST_F(MessageRouting, MouseButtonsGoToMouseThenMessageCallback)
{
    recorder.Register();
    SendMessage(DXUTGetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 45));
    // The wheel distance is the signed high word: -240 is stored as 0xFF10 and must come out as
    // -240, not 65296. The message callback gets the packed value unchanged.
    SendMessage(DXUTGetHWND(), WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(3, 4));
    EXPECT_EQ(recorder.calls, (Calls{"mouse 100 0 120,45", "msg 0x201 1", "mouse 000 -240 3,4",
                                     "msg 0x20a " + std::to_string(MAKEWPARAM(0, -240))}));
}

TEST_F(MessageRouting, MouseMovesReachTheMouseCallbackOnlyWhenAsked)
{
    recorder.Register(false);
    SendMessage(DXUTGetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    // The move is withheld from the mouse callback only; the message callback still sees it.
    EXPECT_EQ(recorder.calls, (Calls{"msg 0x200 0"}));
    recorder.Clear();
    recorder.Register(true);
    SendMessage(DXUTGetHWND(), WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(5, 6));
    EXPECT_EQ(recorder.calls, (Calls{"mouse 010 0 5,6", "msg 0x200 2"}));
}

TEST_F(MessageRouting, EscapeBecomesACloseThroughTheMessageCallback)
{
    recorder.Register();
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_ESCAPE, 1);
    // 0x10 is WM_CLOSE, sent after the message callback has seen the key, so the application can
    // still act on the close.
    EXPECT_EQ(recorder.calls, (Calls{"key 27 down", "msg 0x100 27", "msg 0x10 0"}));
}

TEST_F(MessageRouting, NoFurtherProcessingStopsTheKit)
{
    recorder.Register();
    recorder.stopAtMsgProc = true;
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_ESCAPE, 1);
    // The close is missing because the callback ended processing at the key message.
    EXPECT_EQ(recorder.calls, (Calls{"key 27 down", "msg 0x100 27"}));
}

TEST_F(MessageRouting, WithoutCallbacksNothingBreaks)
{
    // Nothing is registered and no device exists, so Escape, a resize and the wheel must each cope
    // with both being absent.
    SendMessage(DXUTGetHWND(), WM_KEYDOWN, VK_ESCAPE, 1);
    SendMessage(DXUTGetHWND(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(10, 10));
    SendMessage(DXUTGetHWND(), WM_MOUSEWHEEL, 0, 0);
    EXPECT_EQ(DXUTGetD3D9Device(), nullptr);
}

}  // namespace
