// Dialog behaviour without drawing: control placement, clicks at pixel positions, hot keys,
// slider drags and which changes raise GUI events.
#include "platform/framework/DXUTgui.h"
#include "platform/framework/GuiPainter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Event {
    UINT event;
    int id;
};

// The context is the vector given to SetCallback; events are appended in the order they are
// raised.
void Record(UINT event, int id, CDXUTControl*, void* context)
{
    static_cast<std::vector<Event>*>(context)->push_back({event, id});
}

// Packs a mouse position the way Windows does, x in the low word and y in the high word.
LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The host's panel: placed at (630, 20) for an 800-wide back buffer, controls every 24 pixels.
class HudDialog : public ::testing::Test {
protected:
    // Runs before each TEST_F, so every test gets a new dialog and an empty event list.
    void SetUp() override
    {
        hud.Init(&manager);
        hud.SetCallback(Record, &events);
        hud.SetLocation(630, 20);
        hud.SetSize(170, 300);
        // The numbers are id, then x, y, width and height relative to the dialog, with an optional
        // hot key last. x = 25 therefore becomes 655 on the screen.
        hud.AddButton(0, L"Toggle full screen", 25, 0, 125, 22);
        hud.AddButton(1, L"Toggle REF (F3)", 25, 24, 125, 22, VK_F3);
        hud.AddButton(2, L"Change device (F2)", 25, 48, 125, 22, VK_F2);
        hud.AddCheckBox(3, L"Wireframe", 25, 72, 125, 22);
        // 200 wide, it reaches from 655 to 855, beyond both the dialog's 170 and the 800-wide back
        // buffer. Its clicks still count over the whole width.
        hud.AddCheckBox(4, L"Hide Gui (F1 to show)", 25, 96, 200, 22);
        hud.AddStatic(5, L"Cam speed:", 25, 120, 125, 22);
        // The last three numbers are the range, 1 to 200, and the starting value, 50.
        hud.AddSlider(6, 25, 144, 125, 22, 1, 200, 50);
        hud.AddCheckBox(7, L"Show patches", 25, 168, 125, 22);
    }

    // True when both messages were consumed. The results are stored first because `&&` on the
    // calls themselves would skip the release after a refused press.
    bool Click(int x, int y)
    {
        const bool down = hud.MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        const bool up = hud.MsgProc(nullptr, WM_LBUTTONUP, 0, At(x, y));
        return down && up;
    }

    // Declared before `hud` so that it is destroyed after it.
    CDXUTDialogResourceManager manager;
    CDXUTDialog hud;
    std::vector<Event> events;
};

TEST_F(HudDialog, ControlsKeepTheirPixelRectangles)
{
    const int ys[] = {0, 24, 48, 72, 96, 120, 144, 168};
    for (int id = 0; id <= 7; ++id) {
        CDXUTControl* control = hud.GetControl(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_EQ(control->GetX(), 25);
        EXPECT_EQ(control->GetY(), ys[id]);
        // GetX and GetY stay relative to the dialog, while the screen rectangle includes its
        // origin: control 7 has its top at 20 + 168 = 188.
        const RECT rc = control->GetScreenRect();
        EXPECT_EQ(rc.left, 655);
        EXPECT_EQ(rc.top, 20 + ys[id]);
        EXPECT_EQ(rc.bottom - rc.top, 22);
    }
    EXPECT_EQ(hud.GetControl(4)->GetWidth(), 200);
}

// An id that exists but belongs to another kind gives null, just as an unknown id does, so callers
// must test the result before using it.
TEST_F(HudDialog, LookupByKindIsNullForAnotherKind)
{
    EXPECT_NE(hud.GetButton(1), nullptr);
    EXPECT_EQ(hud.GetCheckBox(1), nullptr);
    EXPECT_NE(hud.GetCheckBox(4), nullptr);
    EXPECT_EQ(hud.GetSlider(4), nullptr);
    EXPECT_NE(hud.GetSlider(6), nullptr);
    EXPECT_NE(hud.GetStatic(5), nullptr);
    EXPECT_EQ(hud.GetButton(5), nullptr);
    EXPECT_EQ(hud.GetControl(42), nullptr);
}

TEST_F(HudDialog, ClickInsideACheckBoxTogglesItAndRaisesOneEvent)
{
    // Window pixels: the dialog's origin plus the control's; the box spans 655..854 x 116..137.
    struct Case {
        int x, y;
        bool hits;
    };
    // The corner pixels and those just outside them. The right and bottom edges are exclusive: 855
    // = 655 + 200 and 138 = 116 + 22 are already outside.
    const Case cases[] = {{655, 116, true}, {854, 137, true}, {700, 126, true},
                          {654, 126, false}, {700, 115, false}, {700, 138, false}, {855, 126, false}};
    for (const Case& c : cases) {
        CDXUTCheckBox* box = hud.GetCheckBox(4);
        // Starting unchecked makes one toggle end in checked, so `hits` can serve as the expected
        // state as well.
        box->SetChecked(false);
        events.clear();
        const bool consumed = Click(c.x, c.y);
        EXPECT_EQ(consumed, c.hits) << c.x << "," << c.y;
        EXPECT_EQ(box->GetChecked(), c.hits) << c.x << "," << c.y;
        if (c.hits) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].event, EVENT_CHECKBOX_CHANGED);
            EXPECT_EQ(events[0].id, 4);
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST_F(HudDialog, PressThatLeavesTheButtonIsNoClick)
{
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(700, 20 + 5)));
    EXPECT_TRUE(hud.GetButton(0)->IsPressed());
    // While pressed the button keeps the mouse; a release elsewhere ends the press quietly.
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_LBUTTONUP, 0, At(300, 300)));
    EXPECT_FALSE(hud.GetButton(0)->IsPressed());
    EXPECT_TRUE(events.empty());
}

TEST_F(HudDialog, ButtonClickRaisesButtonClicked)
{
    // y = 78 falls in the third row, 68 to 89, which is the button with id 2.
    EXPECT_TRUE(Click(700, 20 + 48 + 10));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, EVENT_BUTTON_CLICKED);
    EXPECT_EQ(events[0].id, 2);
}

// Events tell of what the user did. Code that sets a control from its own state gets no callback,
// and so cannot set off a loop of updates.
TEST_F(HudDialog, SetCheckedRaisesNoEvent)
{
    hud.GetCheckBox(4)->SetChecked(true);
    hud.GetCheckBox(4)->SetChecked(false);
    hud.GetSlider(6)->SetValue(120);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(hud.GetSlider(6)->GetValue(), 120);
}

TEST_F(HudDialog, HotKeysFireTheirButtonsAndAreConsumed)
{
    // An lParam of 1 means a repeat count of one with bit 30 clear, a first press.
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_KEYDOWN, VK_F3, 1));
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_KEYDOWN, VK_F2, 1));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, EVENT_BUTTON_CLICKED);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(events[1].id, 2);
    // Key releases and keys without a control pass on.
    EXPECT_FALSE(hud.MsgProc(nullptr, WM_KEYUP, VK_F3, 1));
    // F1 appears only in a label's text; no control has it as a hot key, so the key must be passed
    // on.
    EXPECT_FALSE(hud.MsgProc(nullptr, WM_KEYDOWN, VK_F1, 1));
    EXPECT_FALSE(hud.MsgProc(nullptr, WM_KEYDOWN, 'W', 1));
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(HudDialog, AHeldHotKeyFiresOnceAndItsRepeatsAreConsumed)
{
    // Bit 30 says that the key was already down, which marks an automatic repeat.
    const LPARAM repeat = static_cast<LPARAM>(1u | (1u << 30));
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_KEYDOWN, VK_F3, 1));
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_KEYDOWN, VK_F3, repeat));
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_KEYDOWN, VK_F3, repeat));
    // A real release has bits 30 and 31 set. It is passed on, and the press after it counts as
    // new, so four key-downs give two events.
    EXPECT_FALSE(hud.MsgProc(nullptr, WM_KEYUP, VK_F3, static_cast<LPARAM>(0xC0000001u)));
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_KEYDOWN, VK_F3, 1));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, 1);
    EXPECT_EQ(events[1].id, 1);
}

TEST_F(HudDialog, ClicksOutsideControlsAndOnLabelsPassOn)
{
    EXPECT_FALSE(Click(100, 100));
    // y = 145 is inside the label's rows, 140 to 161, so this is a hit on the label and not a miss
    // beside it.
    EXPECT_FALSE(Click(700, 20 + 120 + 5));  // "Cam speed:" is a label.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(hud.MsgProc(nullptr, WM_MOUSEMOVE, 0, At(400, 300)));
}

TEST_F(HudDialog, SliderFollowsADragAndClampsToItsRange)
{
    CDXUTSlider* slider = hud.GetSlider(6);
    const int y = 20 + 144 + 11;
    // x = 773 is 7 pixels short of the slider's right edge at 780, and the value is already at its
    // maximum there.
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, At(655 + 125 - 7, y)));
    EXPECT_EQ(slider->GetValue(), 200);
    // The press made the slider keep the mouse, so moves far outside it still count, above or
    // beside it as well. Positions past an end are held to the range.
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(0, y)));
    EXPECT_EQ(slider->GetValue(), 1);
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_MOUSEMOVE, MK_LBUTTON, At(5000, 900)));
    EXPECT_EQ(slider->GetValue(), 200);
    EXPECT_TRUE(hud.MsgProc(nullptr, WM_LBUTTONUP, 0, At(5000, 900)));
    // After the release the slider no longer follows: a move over its left end is not consumed and
    // the value stays 200.
    EXPECT_FALSE(hud.MsgProc(nullptr, WM_MOUSEMOVE, 0, At(655, y)));
    EXPECT_EQ(slider->GetValue(), 200);
    // One event for each change of value: to 200, to 1 and back to 200. The release changes
    // nothing and adds none.
    ASSERT_EQ(events.size(), 3u);
    for (const Event& e : events) {
        EXPECT_EQ(e.event, EVENT_SLIDER_VALUE_CHANGED);
        EXPECT_EQ(e.id, 6);
    }
}

TEST_F(HudDialog, DisabledControlsIgnoreInput)
{
    hud.GetCheckBox(3)->SetEnabled(false);
    hud.GetButton(1)->SetEnabled(false);
    // y = 97 is inside the check box's rows, 92 to 113, so the click is turned away because the
    // box is disabled.
    EXPECT_FALSE(Click(700, 20 + 72 + 5));
    EXPECT_FALSE(hud.MsgProc(nullptr, WM_KEYDOWN, VK_F3, 1));
    EXPECT_FALSE(hud.GetCheckBox(3)->GetChecked());
    EXPECT_TRUE(events.empty());
}

TEST(Dialog, RenderWithoutADeviceFailsQuietly)
{
    CDXUTDialogResourceManager manager;
    CDXUTDialog dialog;
    // Without Init there is no manager to draw through. The second call has a manager but no
    // device, and must fail the same way.
    EXPECT_TRUE(FAILED(dialog.OnRender(0.016f)));
    dialog.Init(&manager);
    dialog.AddButton(1, L"OK", 0, 0, 50, 20);
    EXPECT_TRUE(FAILED(dialog.OnRender(0.016f)));
}

TEST(Dialog, OutlivingItsManagerIsSafe)
{
    std::vector<Event> events;
    CDXUTDialog dialog;
    {
        CDXUTDialogResourceManager manager;
        dialog.Init(&manager);
        EXPECT_EQ(manager.GetDialogs().size(), 1u);
    }
    EXPECT_EQ(dialog.GetManager(), nullptr);
    EXPECT_TRUE(FAILED(dialog.OnRender(0.0f)));
}

TEST(Dialog, ReversedSliderRangeIsSwapped)
{
    CDXUTDialog dialog;
    CDXUTSlider* slider = nullptr;
    // The range is given as 50 to 10 with a value of 70. It is turned into 10 to 50 first, and the
    // value is then held to 50. The new slider comes back through the last argument.
    dialog.AddSlider(1, 0, 0, 100, 20, 50, 10, 70, false, &slider);
    ASSERT_NE(slider, nullptr);
    int lo = 0;
    int hi = 0;
    slider->GetRange(lo, hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 50);
    EXPECT_EQ(slider->GetValue(), 50);
}

}  // namespace

TEST(DialogLook, ALabelTooWideForItsRoomShrinksToFitButNotBeyondReading)
{
    struct Case {
        float textWidth, room, expected;
    };
    // The size shrinks by room over text width: 14 * 112 / 122 is about 12.85. For 200 in 100 that
    // would be 7, so the floor of 9.8 applies. No room has to be a case of its own, or it too
    // would end at the floor and not at 14.
    const Case cases[] = {
        {100.0f, 112.0f, 14.0f},           // fits: its own size
        {122.0f, 112.0f, 14.0f * 112.0f / 122.0f},  // "Hide Gui (F1 to show)" beside the screen edge
        {200.0f, 100.0f, 14.0f * 0.7f},    // would be unreadable: no smaller than seven tenths
        {122.0f, 0.0f, 14.0f},             // no room at all: left as it is
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(LabelSizeToFit(14.0f, c.textWidth, c.room), c.expected) << c.textWidth << " in " << c.room;
}
