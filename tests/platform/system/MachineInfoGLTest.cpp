// The probe window needs the video system; these run on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/D3D9.h"
#include "platform/system/MachineInfo.h"

namespace {

class MachineInfoVideo : public ::testing::Test {
protected:
    // The last argument 0 keeps a driver already named in the environment, so the tests can still
    // be run on another one by setting the variable.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

// While a Direct3D object is held, as the machine description holds one while it probes.
TEST_F(MachineInfoVideo, ProbeWindowsComeAndGo)
{
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    // Two windows live at once must have different handles. They go in reverse order, and
    // repeating the round shows that creation still works after earlier windows were destroyed.
    for (int round = 0; round < 3; ++round) {
        HWND first = CreateProbeWindow();
        HWND second = CreateProbeWindow();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        DestroyProbeWindow(second);
        DestroyProbeWindow(first);
    }
    direct3d->Release();
}

// What the texture-memory probe does with it: a device on the window, as on the desktop.
TEST_F(MachineInfoVideo, ProbeWindowCarriesADevice)
{
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    HWND window = CreateProbeWindow();
    ASSERT_NE(window, nullptr);
    // The braces zero every field not set here. The result is a windowed device with one 800 by
    // 600 back buffer of 16 bits a pixel.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 800;
    parameters.BackBufferHeight = 600;
    parameters.BackBufferFormat = D3DFMT_R5G6B5;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3D_OK);
    // Stops the test before the null pointer would be used, since the failed CreateDevice check
    // above lets it run on.
    ASSERT_NE(device, nullptr);
    EXPECT_GT(device->GetAvailableTextureMem(), 0u);
    // Taken down in the reverse order of creation: the device goes before the window it draws on,
    // and the Direct3D object goes last.
    device->Release();
    DestroyProbeWindow(window);
    direct3d->Release();
}

// The two monitor handles come from separate Direct3D objects, so SameMonitor has to recognise the
// display behind them even where the handle values differ.
TEST_F(MachineInfoVideo, MonitorsMatchByDisplayAcrossDirect3DObjects)
{
    IDirect3D9* first = Direct3DCreate9(D3D_SDK_VERSION);
    IDirect3D9* second = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_GE(first->GetAdapterCount(), 1u);
    EXPECT_TRUE(SameMonitor(first->GetAdapterMonitor(0), second->GetAdapterMonitor(0)));
    // A null handle is no match for a real monitor, in contrast to two nulls, which count as the
    // same.
    EXPECT_FALSE(SameMonitor(first->GetAdapterMonitor(0), nullptr));
    std::string name;
    EXPECT_TRUE(QueryMonitorName(first->GetAdapterMonitor(0), name));
    EXPECT_FALSE(name.empty());
    second->Release();
    first->Release();
}

}  // namespace
