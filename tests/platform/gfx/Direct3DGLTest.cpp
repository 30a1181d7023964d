// The Direct3D object's answers: adapters, identifier, caps and the format checks the host's
// device-selection rules ask.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gfx/D3D9.h"

namespace {

// Checks what the Direct3D object reports before any drawing happens. The fixture creates a fresh
// IDirect3D9 for each test and releases it afterwards, so no test depends on another. The queries
// run from adapter identity and display mode through device caps to format support, and the last
// test creates a device with CreateDevice and asks it about its own origin. Adapter 0 serves as
// the valid case throughout, and out-of-range indices and unsupported formats must be refused with
// a specific error code.
class Direct3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The final 0 tells setenv not to overwrite, so a driver already chosen in the environment
        // stays in force.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        direct3d = Direct3DCreate9(D3D_SDK_VERSION);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // direct3d without checking it again.
        ASSERT_NE(direct3d, nullptr);
    }
    void TearDown() override { SafeRelease(direct3d); }
    IDirect3D9* direct3d = nullptr;
};

TEST_F(Direct3DTest, EveryDisplayIsAnAdapterWithAnIdentity)
{
    ASSERT_GE(direct3d->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER9 identifier{};
    ASSERT_EQ(direct3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_GT(std::strlen(identifier.Description), 0u);
    EXPECT_GT(std::strlen(identifier.Driver), 0u);
    EXPECT_STREQ(identifier.DeviceName, "\\\\.\\DISPLAY1");
    EXPECT_NE(identifier.DriverVersion, 0);
    EXPECT_NE(direct3d->GetAdapterMonitor(0), nullptr);
    // Adapter indices start at 0, so the count itself is the first index that must be refused:
    // with one display, index 1.
    EXPECT_EQ(direct3d->GetAdapterIdentifier(direct3d->GetAdapterCount(), 0, &identifier), D3DERR_INVALIDCALL);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(direct3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_GT(mode.Width, 0u);
    EXPECT_GE(direct3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 1u);
}

TEST_F(Direct3DTest, CapsOfferShaderModelThree)
{
    for (const D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
        D3DCAPS9 caps{};
        ASSERT_EQ(direct3d->GetDeviceCaps(0, type, &caps), D3D_OK);
        EXPECT_EQ(caps.DeviceType, type);
        EXPECT_GE(caps.PixelShaderVersion, D3DPS_VERSION(2, 0));
        EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(3, 0));
        EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(3, 0));
        EXPECT_GE(caps.MaxTextureWidth, 2048u);
        EXPECT_GE(caps.MaxActiveLights, 8u);
    }
    // This is asked outside the loop because the hardware transform bit is checked for the
    // reference device alone.
    D3DCAPS9 reference{};
    direct3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &reference);
    EXPECT_EQ(reference.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u) << "the software rasterizer has no hardware T&L";
}

TEST_F(Direct3DTest, FormatChecksAnswerForWhatGLProvides)
{
    // One row of the table: the arguments that vary between calls and whether the call should
    // succeed.
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        bool available;
    };
    const Case cases[] = {
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D32, true},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X4S4, false},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, false},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24FS8, false},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, true},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_A8R8G8B8, true},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_R5G6B5, true},
        {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, true},
        {D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_L8, true},
        {0, D3DRTYPE_TEXTURE, D3DFMT_D24S8, false},
    };
    for (const Case& c : cases) {
        // The adapter format stays the same for every row, so only usage, resource type and format
        // decide the answer. SUCCEEDED reduces the result to yes or no, so a row does not pin down
        // which error code a refusal uses.
        const HRESULT hr = direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format);
        EXPECT_EQ(SUCCEEDED(hr), c.available) << "usage " << c.usage << " format " << c.format;
    }
    EXPECT_EQ(direct3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D24S8),
              D3D_OK);
    EXPECT_EQ(direct3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D15S1),
              D3DERR_NOTAVAILABLE);
    // An L8 texture is accepted on adapter 0 in the table above, so the refusal here comes from
    // the index. This needs a machine with fewer than ten adapters.
    EXPECT_EQ(direct3d->CheckDeviceFormat(9, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_L8),
              D3DERR_INVALIDCALL);
}

TEST_F(Direct3DTest, DeviceReportsItsTextureMemoryAndParameters)
{
    // Zero initialisation leaves BackBufferFormat at D3DFMT_UNKNOWN, which is 0. CreateDevice has
    // to write the format it picked back into this structure.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 320;
    parameters.BackBufferHeight = 200;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                     &device),
              D3D_OK);
    EXPECT_EQ(parameters.BackBufferFormat, D3DFMT_X8R8G8B8) << "an unknown windowed format becomes the desktop's";
    EXPECT_GE(device->GetAvailableTextureMem(), 64u * 1024u * 1024u);
    D3DDEVICE_CREATION_PARAMETERS creation{};
    ASSERT_EQ(device->GetCreationParameters(&creation), D3D_OK);
    EXPECT_EQ(creation.DeviceType, D3DDEVTYPE_REF);
    // GetDirect3D hands out a counted reference, so parent needs its own release although it is
    // the same object as direct3d.
    IDirect3D9* parent = nullptr;
    ASSERT_EQ(device->GetDirect3D(&parent), D3D_OK);
    EXPECT_EQ(parent, direct3d);
    SafeRelease(parent);
    SafeRelease(device);

    parameters.AutoDepthStencilFormat = D3DFMT_D24X4S4;
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &device), D3DERR_INVALIDCALL);
    // A refused creation must leave no device pointer in the caller's variable.
    EXPECT_EQ(device, nullptr);
}

}  // namespace
