// The settings dialog's choices and their application, on the fake Direct3D object.
#include "platform/framework/DXUTSettingsDlg.h"
#include "platform/framework/SettingsDialogModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "CallbackRecorder.h"
#include "FakeDirect3D.h"

namespace {

using Calls = std::vector<std::string>;

// MakeFake takes no arguments, so the object it hands out travels through this variable, which
// SetUp fills before DXUTInit.
FakeDirect3D* nextDirect3D = nullptr;
IDirect3D9* MakeFake() { return nextDirect3D; }

// Each test starts with the framework initialised on a fake with two adapters, an 800 x 600
// windowed device already created and a recorder emptied of start-up callbacks, so what the
// recorder holds was caused by the test body.
class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SDL picks its video driver from the environment when video starts, so this has to
        // precede DXUTInit; the offscreen driver needs no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        fake = new FakeDirect3D;
        fake->adapterCount = 2;
        nextDirect3D = fake;
        DXUTSetDirect3DFactoryForTesting(MakeFake);
        DXUTSetCommandLineForTesting({"-quitafterframe:1"});
        recorder.Register();
        ASSERT_TRUE(SUCCEEDED(DXUTInit(true, false)));
        ASSERT_TRUE(SUCCEEDED(DXUTCreateDevice(true, 800, 600)));
        dialog.Init(&manager);
        // The tests that call Apply compare whole callback sequences, so callbacks from the first
        // device creation must not stand in front of them.
        recorder.Clear();
    }
    void TearDown() override
    {
        // The factory and command line are overrides that outlive the fixture, so they are put
        // back after shutdown and a later test does not inherit them.
        DXUTShutdown();
        DXUTSetDirect3DFactoryForTesting(nullptr);
        DXUTSetCommandLineForTesting({});
    }

    FakeDirect3D* fake = nullptr;
    CallbackRecorder recorder;
    CDXUTDialogResourceManager manager;
    CD3DSettingsDlg dialog;
};

TEST_F(SettingsDialog, RefreshOffersWhatTheDirect3DObjectSupports)
{
    ASSERT_TRUE(SUCCEEDED(dialog.Refresh()));
    SettingsDialogModel& model = dialog.GetModel();
    EXPECT_EQ(model.AdapterNames(), (std::vector<std::string>{"Fake adapter", "Second fake adapter"}));
    EXPECT_EQ(model.DeviceTypes(), (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
    ASSERT_EQ(model.Resolutions().size(), 3u) << "800 x 600 is both a mode and the window";
    EXPECT_EQ(model.Resolutions()[0].width, 640u);
    EXPECT_EQ(model.Resolutions()[2].width, 1024u);
    EXPECT_EQ(model.MultiSampleTypes(), (std::vector<D3DMULTISAMPLE_TYPE>{D3DMULTISAMPLE_NONE,
                                                                            static_cast<D3DMULTISAMPLE_TYPE>(4)}));
    EXPECT_EQ(model.DepthStencilFormats(), (std::vector<D3DFORMAT>{D3DFMT_D24S8, D3DFMT_D16}));
    EXPECT_EQ(model.Pending().d3d9.pp.BackBufferWidth, 800u);
    EXPECT_TRUE(model.IsAcceptable());
}

// Each call passes a value that Refresh did not offer: 8 samples beside none and 4, D32 beside
// D24S8 and D16, adapter 7 of two, and an empty size. The refusal shows as pending settings that
// keep their old values.
TEST_F(SettingsDialog, ChoicesNotOfferedAreRefused)
{
    ASSERT_TRUE(SUCCEEDED(dialog.Refresh()));
    SettingsDialogModel& model = dialog.GetModel();
    model.SelectMultiSampleType(static_cast<D3DMULTISAMPLE_TYPE>(8));
    model.SelectDepthStencilFormat(D3DFMT_D32);
    model.SelectAdapter(7);
    model.SelectResolution({0, 0});
    EXPECT_EQ(model.Pending().d3d9.pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(model.Pending().d3d9.pp.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(model.Pending().d3d9.AdapterOrdinal, 0u);
    EXPECT_EQ(model.Pending().d3d9.pp.BackBufferWidth, 800u);
}

// A Direct3D 9 device cannot change its type through Reset, so the old device is lost and
// destroyed before the new one is created and reset.
TEST_F(SettingsDialog, ApplyingAnotherDeviceTypeRecreatesTheDevice)
{
    ASSERT_TRUE(SUCCEEDED(dialog.Refresh()));
    SettingsDialogModel& model = dialog.GetModel();
    model.SelectDeviceType(D3DDEVTYPE_REF);
    // D16 differs from the D24S8 that was pending before, so the last check cannot pass on an
    // unchanged value.
    model.SelectDepthStencilFormat(D3DFMT_D16);
    ASSERT_TRUE(SUCCEEDED(model.Apply()));
    EXPECT_EQ(recorder.Only({"changing", "created", "reset", "lost", "destroyed"}),
              (Calls{"changing", "lost", "destroyed", "created", "reset"}));
    EXPECT_EQ(DXUTGetDeviceSettings().d3d9.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(DXUTGetDeviceSettings().d3d9.pp.AutoDepthStencilFormat, D3DFMT_D16);
}

// Back buffer size and vsync are presentation parameters, which Reset can change on the living
// device; hence neither "destroyed" nor "created" may appear.
TEST_F(SettingsDialog, ApplyingANewSizeOrVsyncIsAReset)
{
    ASSERT_TRUE(SUCCEEDED(dialog.Refresh()));
    SettingsDialogModel& model = dialog.GetModel();
    model.SelectResolution({640, 480});
    model.SetVsync(false);
    ASSERT_TRUE(SUCCEEDED(model.Apply()));
    EXPECT_EQ(recorder.Only({"changing", "created", "reset", "lost", "destroyed"}), (Calls{"changing", "lost", "reset"}));
    EXPECT_EQ(recorder.lastReset.Width, 640u);
    EXPECT_EQ(std::wstring(DXUTGetFrameStats(false)), L"(640x480), vsync off");
}

TEST_F(SettingsDialog, ARefusedDeviceIsNotApplied)
{
    ASSERT_TRUE(SUCCEEDED(dialog.Refresh()));
    // Switched off after Refresh, so the pending settings are otherwise acceptable and the refusal
    // is what makes Apply fail. Not even "changing" may be recorded then.
    recorder.acceptAll = false;
    EXPECT_FALSE(dialog.GetModel().IsAcceptable());
    EXPECT_TRUE(FAILED(dialog.GetModel().Apply()));
    EXPECT_EQ(recorder.Only({"changing", "created", "reset", "lost", "destroyed"}), Calls{});
}

TEST_F(SettingsDialog, F2ClosesAnOpenDialog)
{
    dialog.SetActive(true);
    // An ordinary key comes first to show that the dialog stays open for it. An lParam of 1 has
    // bit 30 clear, which marks a fresh press.
    EXPECT_EQ(dialog.MsgProc(DXUTGetHWND(), WM_KEYDOWN, 'A', 1), 0);
    EXPECT_TRUE(dialog.IsActive());
    dialog.MsgProc(DXUTGetHWND(), WM_KEYDOWN, VK_F2, 1);
    EXPECT_FALSE(dialog.IsActive());
}

TEST_F(SettingsDialog, TheRepeatsOfTheF2ThatOpenedItLeaveItOpen)
{
    dialog.SetActive(true);
    // Bit 30 of a WM_KEYDOWN lParam says the key was already down, so this is an auto-repeat and
    // must not count as a second press.
    dialog.MsgProc(DXUTGetHWND(), WM_KEYDOWN, VK_F2, static_cast<LPARAM>(1u | (1u << 30)));
    EXPECT_TRUE(dialog.IsActive());
}

TEST_F(SettingsDialog, RenderingOnADeviceWithoutAPictureFailsQuietly)
{
    dialog.SetActive(true);
    ASSERT_TRUE(SUCCEEDED(dialog.Refresh()));
    EXPECT_TRUE(FAILED(dialog.OnRender(0.016f)));
    EXPECT_TRUE(dialog.IsActive());
}

// A plain TEST without the fixture, so no device has been created here; both calls must report
// failure instead of reaching for one.
TEST(SettingsDialogWithoutDevice, RefreshFails)
{
    CD3DSettingsDlg dialog;
    EXPECT_TRUE(FAILED(dialog.Refresh()));
    EXPECT_TRUE(FAILED(dialog.OnRender(0.0f)));
}

}  // namespace
