// The device's life as the application sees it, on an offscreen window with a Direct3D object
// whose devices draw nothing: creation, frames, a resize, a REF toggle, a full-screen round
// trip, a failed selection and the release at shutdown.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CallbackRecorder.h"
#include "FakeDirect3D.h"

namespace {

using Calls = std::vector<std::string>;

// Drives the framework through its public calls and compares the callbacks it makes, in order,
// with an expected list. The fixture installs a factory for the fake Direct3D object, sets a
// command line and registers the recorder; a test then starts the device, usually clears the
// recorder, performs one action and filters the calls it cares about. Framework state is global,
// so every test has to end with a shutdown and put the factory and command line back. The last
// test runs the same order without the fake and skips where no device can be made.
FakeDirect3D* nextDirect3D = nullptr;
// The factory takes no arguments, so the object reaches it through the global that SetUp fills.
IDirect3D9* MakeFake() { return nextDirect3D; }

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replaces any driver already named in the environment, so the windows need no display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        fake = new FakeDirect3D;
        nextDirect3D = fake;
        DXUTSetDirect3DFactoryForTesting(MakeFake);
        // Makes DXUTMainLoop return by itself after three frames; a test that needs other options
        // replaces the whole list.
        DXUTSetCommandLineForTesting({"-quitafterframe:3"});
        recorder.Register();
    }
    void TearDown() override
    {
        // Shutdown comes first, while the recorder is still alive, because it calls the lost and
        // destroyed callbacks.
        DXUTShutdown();
        DXUTSetDirect3DFactoryForTesting(nullptr);
        DXUTSetCommandLineForTesting({});
    }
    // Set the fake's fields and the command line before calling this, so that they hold for the
    // whole of start-up. It returns nothing because the ASSERT macros need a void function.
    void Start(int width = 800, int height = 600)
    {
        ASSERT_TRUE(SUCCEEDED(DXUTInit(true, false)));
        ASSERT_TRUE(SUCCEEDED(DXUTCreateWindow(L"Lifecycle test")));
        ASSERT_TRUE(SUCCEEDED(DXUTCreateDevice(true, width, height)));
    }

    FakeDirect3D* fake = nullptr;
    CallbackRecorder recorder;
};

TEST_F(Lifecycle, CreationAsksAcceptanceThenModifyThenCreatesAndResets)
{
    Start();
    const Calls device = recorder.Only({"acceptable", "changing", "created", "reset", "lost", "destroyed"});
    // One acceptance question at least, plus the three creation calls. How many combinations are
    // asked about is left open, so only the first call and the last three are compared; this check
    // also keeps end() - 3 inside the list.
    ASSERT_GE(device.size(), 4u);
    EXPECT_EQ(device.front(), "acceptable");
    EXPECT_EQ(Calls(device.end() - 3, device.end()), (Calls{"changing", "created", "reset"}));
    EXPECT_EQ(recorder.lastReset.Width, 800u);
    EXPECT_EQ(recorder.lastReset.Height, 600u);
    EXPECT_EQ(DXUTGetD3D9BackBufferSurfaceDesc()->Width, 800u);
    EXPECT_EQ(DXUTGetD3D9Object(), fake);
    EXPECT_NE(DXUTGetD3D9Device(), nullptr);
    ASSERT_EQ(recorder.changes.size(), 1u);
    const DXUTDeviceSettings& offered = recorder.changes[0];
    EXPECT_EQ(offered.ver, DXUT_D3D9_DEVICE);
    EXPECT_EQ(offered.d3d9.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(offered.d3d9.pp.Windowed, TRUE);
    // The fake offers D24S8 and D16, and the first is the one expected.
    EXPECT_EQ(offered.d3d9.pp.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(offered.d3d9.BehaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
}

TEST_F(Lifecycle, FramesMoveThenRenderUntilQuitAfterFrame)
{
    Start();
    recorder.Clear();
    EXPECT_TRUE(SUCCEEDED(DXUTMainLoop()));
    // Three pairs for three frames, then 0x10, which is WM_CLOSE. Neither lost nor destroyed
    // appears, since the loop leaves the device for DXUTShutdown to release.
    EXPECT_EQ(recorder.Only({"move", "render", "msg 0x10", "lost", "destroyed"}),
              (Calls{"move", "render", "move", "render", "move", "render", "msg 0x10 0"}));
    recorder.Clear();
    DXUTShutdown();
    EXPECT_EQ(recorder.calls, (Calls{"lost", "destroyed"}));
    EXPECT_EQ(DXUTGetD3D9Device(), nullptr);
    DXUTShutdown();
    EXPECT_EQ(recorder.calls.size(), 2u) << "a second shutdown releases nothing";
}

TEST_F(Lifecycle, ResizeIsLostResetAndReset)
{
    Start();
    recorder.Clear();
    SendMessage(DXUTGetHWND(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));
    // A resize keeps the device and does not ask the modify callback again, unlike a REF or
    // full-screen toggle.
    EXPECT_EQ(recorder.Only({"changing", "created", "reset", "lost", "destroyed"}), (Calls{"lost", "reset"}));
    EXPECT_EQ(recorder.lastReset.Width, 640u);
    EXPECT_EQ(recorder.lastReset.Height, 400u);
    EXPECT_EQ(DXUTGetD3D9BackBufferSurfaceDesc()->Height, 400u);
    recorder.Clear();
    SendMessage(DXUTGetHWND(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));
    SendMessage(DXUTGetHWND(), WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(recorder.Only({"reset", "lost"}), Calls{}) << "same size or minimised: no reset";
}

TEST_F(Lifecycle, ToggleRefRecreatesTheDeviceAfterAskingAgain)
{
    Start();
    recorder.Clear();
    EXPECT_TRUE(SUCCEEDED(DXUTToggleREF()));
    // The question comes before the old device is touched, and the old one is destroyed before the
    // new one is created.
    EXPECT_EQ(recorder.Only({"changing", "created", "reset", "lost", "destroyed"}),
              (Calls{"changing", "lost", "destroyed", "created", "reset"}));
    EXPECT_EQ(fake->createdTypes, (std::vector<D3DDEVTYPE>{D3DDEVTYPE_HAL, D3DDEVTYPE_REF}));
    EXPECT_EQ(DXUTGetDeviceSettings().d3d9.DeviceType, D3DDEVTYPE_REF);
    const std::wstring stats = DXUTGetDeviceStats();
    // rfind from position 0 tests only the beginning, as more text may follow the driver name.
    EXPECT_EQ(stats.rfind(L"REF (Fake adapter), Fake driver 1.0", 0), 0u) << std::string(stats.begin(), stats.end());
    EXPECT_TRUE(SUCCEEDED(DXUTToggleREF()));
    EXPECT_EQ(DXUTGetDeviceSettings().d3d9.DeviceType, D3DDEVTYPE_HAL);
}

TEST_F(Lifecycle, ToggleRefWithoutAReferenceDeviceKeepsTheDevice)
{
    // From here CheckDeviceType refuses the reference type, while HAL still starts normally.
    fake->refAvailable = false;
    Start();
    recorder.Clear();
    IDirect3DDevice9* before = DXUTGetD3D9Device();
    EXPECT_TRUE(FAILED(DXUTToggleREF()));
    // "changing" is not in the filter, so this does not settle whether the callback is asked
    // before the toggle fails.
    EXPECT_EQ(recorder.Only({"created", "reset", "lost", "destroyed"}), Calls{});
    EXPECT_EQ(DXUTGetD3D9Device(), before);
}

TEST_F(Lifecycle, FullScreenRoundTripResetsAndRestoresTheWindowedSize)
{
    Start(800, 600);
    recorder.Clear();
    EXPECT_TRUE(SUCCEEDED(DXUTToggleFullScreen()));
    EXPECT_EQ(recorder.Only({"changing", "created", "reset", "lost", "destroyed"}),
              (Calls{"changing", "lost", "reset"}));
    EXPECT_FALSE(DXUTIsWindowed());
    // 1024 is the width of the fake's desktop mode and of the largest mode it lists, not the 800
    // of the window.
    EXPECT_EQ(recorder.lastReset.Width, 1024u);
    EXPECT_TRUE(SUCCEEDED(DXUTToggleFullScreen()));
    EXPECT_TRUE(DXUTIsWindowed());
    EXPECT_EQ(recorder.lastReset.Width, 800u);
    EXPECT_EQ(recorder.lastReset.Height, 600u);
}

TEST_F(Lifecycle, NoAcceptableDeviceFailsWithoutCreating)
{
    recorder.acceptAll = false;
    ASSERT_TRUE(SUCCEEDED(DXUTInit(true, false)));
    EXPECT_EQ(DXUTCreateDevice(true, 800, 600), DXUTERR_NOCOMPATIBLEDEVICES);
    EXPECT_EQ(recorder.Only({"changing", "created", "reset"}), Calls{});
    EXPECT_NE(DXUTGetExitCode(), 0);
    // Without a device the loop has to fail at once; no frame could be counted towards the quit
    // limit.
    EXPECT_TRUE(FAILED(DXUTMainLoop()));
}

TEST_F(Lifecycle, ModifyRuleCanRefuseTheDevice)
{
    recorder.allowChange = false;
    ASSERT_TRUE(SUCCEEDED(DXUTInit(true, false)));
    EXPECT_TRUE(FAILED(DXUTCreateDevice(true, 800, 600)));
    // The refusal comes from the modify callback, so the order stops before any device is created.
    EXPECT_EQ(recorder.Only({"created", "reset"}), Calls{});
    EXPECT_EQ(DXUTGetD3D9Device(), nullptr);
}

TEST_F(Lifecycle, SoftwareVertexProcessingWithoutTransformAndLight)
{
    fake->halHasTransformAndLight = false;
    Start();
    EXPECT_EQ(DXUTGetDeviceSettings().d3d9.BehaviorFlags, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
}

TEST_F(Lifecycle, CommandLineSizeAndReferenceDeviceWin)
{
    // The empty -width: comes after -width:320 and must not undo it. The invalid and unknown
    // arguments still count among the six that DXUTGetCommandLineArguments returns.
    DXUTSetCommandLineForTesting({"-width:320", "-height:200", "-forceref", "-width:", "-bogus", "-quitafterframe:1"});
    Start(800, 600);
    EXPECT_EQ(recorder.lastReset.Width, 320u);
    EXPECT_EQ(recorder.lastReset.Height, 200u);
    EXPECT_EQ(DXUTGetDeviceSettings().d3d9.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(DXUTGetCommandLineArguments().size(), 6u);
}

TEST_F(Lifecycle, FrameStatsNameSizeAndVsync)
{
    DXUTSetCommandLineForTesting({"-forcevsync:0", "-quitafterframe:1"});
    Start(800, 600);
    EXPECT_EQ(std::wstring(DXUTGetFrameStats(false)), L"(800x600), vsync off");
    const std::wstring withFps = DXUTGetFrameStats(true);
    // Only the text after the figure is compared, since the rate itself varies from run to run.
    EXPECT_NE(withFps.find(L" fps (800x600), vsync off"), std::wstring::npos);
}

TEST_F(Lifecycle, PausedTimeStandsStill)
{
    Start();
    // The first argument stops time and the second would stop rendering, so the two frames below
    // are still drawn while the clock stands.
    DXUTPause(true, false);
    EXPECT_TRUE(DXUTIsTimePaused());
    const double before = DXUTGetTime();
    DXUTRender3DEnvironment();
    DXUTRender3DEnvironment();
    EXPECT_EQ(DXUTGetTime(), before);
    EXPECT_EQ(DXUTGetElapsedTime(), 0.0f);
    DXUTPause(false, false);
    EXPECT_FALSE(DXUTIsTimePaused());
}

}  // namespace

namespace {

// The same order on the OpenGL device of the offscreen driver.
TEST(LifecycleGLTest, RealDeviceCreateResizeToggleQuit)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DXUTSetDirect3DFactoryForTesting(nullptr);
    DXUTSetCommandLineForTesting({"-quitafterframe:2", "-noerrormsgboxes"});
    CallbackRecorder recorder;
    recorder.Register();
    ASSERT_TRUE(SUCCEEDED(DXUTInit()));
    ASSERT_TRUE(SUCCEEDED(DXUTCreateWindow(L"Lifecycle on GL")));
    const HRESULT created = DXUTCreateDevice(true, 320, 240);
    // A machine without a usable OpenGL device skips the test and does not fail it. There is no
    // fixture here, so the shutdown has to be done before leaving.
    if (FAILED(created)) {
        DXUTShutdown();
        GTEST_SKIP() << "no OpenGL 3.3 device on this machine";
    }
    SendMessage(DXUTGetHWND(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    // The result is kept because the toggle may fail on a real device, and the expected list is
    // built to match.
    const HRESULT toggled = DXUTToggleREF();
    EXPECT_TRUE(SUCCEEDED(DXUTMainLoop()));
    DXUTShutdown();
    DXUTSetCommandLineForTesting({});

    // The first three calls are the creation and the last two the resize to 300 by 200.
    Calls expected{"changing", "created", "reset", "lost", "reset"};
    if (SUCCEEDED(toggled))
        expected.insert(expected.end(), {"changing", "lost", "destroyed", "created", "reset"});
    // Two frames, the close message, then the release by the shutdown.
    expected.insert(expected.end(), {"move", "render", "move", "render", "msg 0x10 0", "lost", "destroyed"});
    EXPECT_EQ(recorder.Only({"changing", "created", "reset", "lost", "destroyed", "move", "render", "msg 0x10"}),
              expected);
    // The size from the resize must hold to the end, also when the toggle made a new device.
    EXPECT_EQ(recorder.lastReset.Width, 300u);
    EXPECT_EQ(recorder.lastReset.Height, 200u);
}

}  // namespace
