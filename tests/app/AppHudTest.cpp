// The host's panel, keys and grid, on an App that has no device yet.
#include "app/App.h"

#include <gtest/gtest.h>

#include <sstream>

#include "diagnostics/Logger.h"

namespace {

// Each test gets a fresh App that has been through OneTimeInit, with the log captured in a stream
// the test can search.
class AppHud : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Redirected before OneTimeInit, so that anything logged during start-up lands in the
        // stream too.
        previousLog = logging::RedirectForTesting(&log);
        app.OneTimeInit();
    }
    // Must put the old stream back here: the fixture's members, the captured stream among them,
    // are destroyed after TearDown, and the logger would be left with a dead one.
    void TearDown() override { logging::RedirectForTesting(previousLog); }

    std::ostringstream log;
    std::ostream* previousLog = nullptr;
    App app;
};

}  // namespace

TEST_F(AppHud, SevenControlsStackedEvery24Pixels)
{
    const struct {
        int id;
        DXUT_CONTROL_TYPE type;
        int y, width;
        UINT hotkey;
    } controls[] = {
        {kToggleFullScreen, DXUT_CONTROL_BUTTON, 0, 125, 0},
        {kToggleRef, DXUT_CONTROL_BUTTON, 24, 125, VK_F3},
        {kChangeDevice, DXUT_CONTROL_BUTTON, 48, 125, VK_F2},
        {kWireframe, DXUT_CONTROL_CHECKBOX, 72, 125, 0},
        {kHideGui, DXUT_CONTROL_CHECKBOX, 96, 200, 0},
        {kCamSpeedLabel, DXUT_CONTROL_STATIC, 120, 125, 0},
        {kCamSpeedSlider, DXUT_CONTROL_SLIDER, 144, 125, 0},
    };
    for (const auto& c : controls) {
        const CDXUTControl* control = app.hud.GetControl(c.id);
        // An ASSERT, since the checks below dereference the pointer; the streamed id tells which
        // row of the table failed.
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->GetType(), c.type) << c.id;
        EXPECT_EQ(control->GetX(), 25) << c.id;
        EXPECT_EQ(control->GetY(), c.y) << c.id;
        EXPECT_EQ(control->GetWidth(), c.width) << c.id;
        EXPECT_EQ(control->GetHeight(), 22) << c.id;
        EXPECT_EQ(control->GetHotkey(), c.hotkey) << c.id;
    }
    // Holds the y of the last control placed, 6 * 24 = 144, not the next free position, 168.
    EXPECT_EQ(app.nextControlY, 144);

    CDXUTSlider* slider = app.hud.GetSlider(kCamSpeedSlider);
    int low = 0, high = 0;
    slider->GetRange(low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 200);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_FALSE(app.hud.GetCheckBox(kWireframe)->GetChecked());
    EXPECT_FALSE(app.hud.GetCheckBox(kHideGui)->GetChecked());
}

// F1 flips the check box and the overlays each from its own current value, while a click changes
// only the box. The two therefore run in step until a click puts them out of step.
TEST_F(AppHud, F1AndTheHideGuiCheckBoxAreIndependent)
{
    CDXUTCheckBox* hideGui = app.hud.GetCheckBox(kHideGui);
    app.OnKeyboard(VK_F1, true, false);
    EXPECT_TRUE(hideGui->GetChecked());
    EXPECT_FALSE(app.overlaysVisible);
    app.OnKeyboard(VK_F1, false, false);  // key up changes nothing
    EXPECT_TRUE(hideGui->GetChecked());
    app.OnKeyboard(VK_F1, true, false);
    EXPECT_FALSE(hideGui->GetChecked());
    EXPECT_TRUE(app.overlaysVisible);

    // A click on the check box hides the HUD but leaves the overlays alone...
    hideGui->SetChecked(true);
    // The event is handed over directly, in place of the dialog that would send it on a real
    // click.
    app.OnGUIEvent(EVENT_CHECKBOX_CHANGED, kHideGui, hideGui);
    EXPECT_TRUE(app.overlaysVisible);
    // ...so the next F1 shows the HUD again and hides the overlays.
    app.OnKeyboard(VK_F1, true, false);
    EXPECT_FALSE(hideGui->GetChecked());
    // Box clear and overlays hidden: a pairing that F1 alone, from the starting state, never
    // reaches.
    EXPECT_FALSE(app.overlaysVisible);
}

TEST_F(AppHud, EscapeAndCloseSetTheShuttingDownFlag)
{
    EXPECT_FALSE(app.shuttingDown);
    app.OnKeyboard(VK_ESCAPE, true, false);
    EXPECT_TRUE(app.shuttingDown);

    // A second App, because Escape has already set the flag on the fixture's one. It gets WM_CLOSE
    // without OneTimeInit having run.
    App closed;
    EXPECT_EQ(closed.MsgProc(nullptr, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(closed.shuttingDown);
    // Both Apps log to the same stream, so this shows that the line was written, not which of the
    // two wrote it.
    EXPECT_NE(log.str().find("INFO: Shutting down application..."), std::string::npos);
}

TEST_F(AppHud, GridHas202LinesCentredOnTheOrigin)
{
    // An ASSERT, because the loop's bound and the fixed index 403 below both rest on this count.
    ASSERT_EQ(app.gridLineCount, 202);
    // Starts inside out, so that the first vertex replaces both corners.
    D3DXVECTOR3 low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    for (int i = 0; i < 2 * app.gridLineCount; ++i) {
        const D3DXVECTOR3& p = app.gridVertices[i];
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    EXPECT_EQ(low, D3DXVECTOR3(-500, 0, -500));
    EXPECT_EQ(high, D3DXVECTOR3(500, 0, 500));
    // The first line runs along x at z = -500; the last closes the far x edge.
    EXPECT_EQ(app.gridVertices[0], D3DXVECTOR3(-500, 0, -500));
    EXPECT_EQ(app.gridVertices[1], D3DXVECTOR3(500, 0, -500));
    // With two vertices to a line, 202 lines fill indices 0 to 403, so this is the end of the last
    // one.
    EXPECT_EQ(app.gridVertices[403], D3DXVECTOR3(500, 0, 500));
}

// Reuses one buffer for both lines: had the queue kept the pointer, both entries would read
// "Xirst".
TEST_F(AppHud, QueuedHudLinesAreCopies)
{
    char buffer[32] = "first";
    app.AddHudLine(buffer);
    buffer[0] = 'X';
    app.AddHudLine(buffer);
    EXPECT_EQ(app.hudLines, (std::vector<std::string>{"first", "Xirst"}));
}
