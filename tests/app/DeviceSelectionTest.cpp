/*
 * Runs the checks that accept a device and adjust its settings against a fake Direct3D object, so
 * format support and caps are plain data here. The fixture begins with a hardware device of shader
 * model 2 that supports no depth format, and each test grants what it needs or takes one thing
 * away. IsDeviceAcceptable is handed its caps directly, while ModifyDeviceSettings is given only
 * the fake and the settings, so its cases change the caps held by the fake.
 */
#include "app/App.h"

#include <gtest/gtest.h>

#include <memory>

#include "FakeDirect3D.h"

namespace {

// Direct3D objects are reference counted, so unique_ptr has to give up its reference through
// Release instead of deleting the object.
struct ReleaseDeleter {
    void operator()(IUnknown* object) const { object->Release(); }
};

class DeviceSelection : public ::testing::Test {
protected:
    std::unique_ptr<FakeDirect3D, ReleaseDeleter> direct3d{FakeDirect3D::Create()};
    D3DCAPS9 caps{};

    void SetUp() override
    {
        caps.DeviceType = D3DDEVTYPE_HAL;
        caps.PixelShaderVersion = D3DPS_VERSION(2, 0);
        caps.VertexShaderVersion = D3DVS_VERSION(2, 0);
        caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        // The fake keeps its own copy: changing the fixture's caps after this point does not
        // change what the fake reports.
        direct3d->caps = caps;
    }

    DXUTDeviceSettings Settings() const
    {
        DXUTDeviceSettings settings{};
        settings.ver = DXUT_D3D9_DEVICE;
        settings.d3d9.DeviceType = D3DDEVTYPE_HAL;
        settings.d3d9.AdapterFormat = D3DFMT_X8R8G8B8;
        settings.d3d9.BehaviorFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
        settings.d3d9.pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        // D16 has no stencil bits. It is also what the settings must still hold when no stencil
        // format passes.
        settings.d3d9.pp.AutoDepthStencilFormat = D3DFMT_D16;
        return settings;
    }
};

}  // namespace

TEST_F(DeviceSelection, DepthFormatNeedsAllThreeChecks)
{
    direct3d->depthFormats.insert(D3DFMT_D24S8);
    EXPECT_FALSE(IsDepthFormatOk(direct3d.get(), D3DFMT_D24S8, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8));
    direct3d->matchingDepthFormats.insert(D3DFMT_D24S8);
    EXPECT_TRUE(IsDepthFormatOk(direct3d.get(), D3DFMT_D24S8, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8));
    // The fake ignores the back-buffer format when matching depth, so only the render-target query
    // can refuse R5G6B5 here.
    EXPECT_FALSE(IsDepthFormatOk(direct3d.get(), D3DFMT_D24S8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5))
        << "the back-buffer format must be a render target";
}

TEST_F(DeviceSelection, AcceptanceNeedsShaderModelTwoBlendingAndAStencilFormat)
{
    // A single stencil format is enough, even the 15-bit one.
    direct3d->AllowDepthFormats({D3DFMT_D15S1});
    EXPECT_TRUE(IsDeviceAcceptable(direct3d.get(), &caps, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8));

    D3DCAPS9 oldShaders = caps;
    oldShaders.PixelShaderVersion = D3DPS_VERSION(1, 4);
    EXPECT_FALSE(IsDeviceAcceptable(direct3d.get(), &oldShaders, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8));

    direct3d->blendableFormats.clear();
    EXPECT_FALSE(IsDeviceAcceptable(direct3d.get(), &caps, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8));

    // Blending is restored before the depth formats go, so each refusal has just one cause.
    direct3d->blendableFormats.insert(D3DFMT_X8R8G8B8);
    direct3d->depthFormats.clear();
    EXPECT_FALSE(IsDeviceAcceptable(direct3d.get(), &caps, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8));
}

TEST_F(DeviceSelection, PreferredDepthFormat)
{
    // The order of preference is D24S8, D24FS8, D15S1. The second row names D15S1 first and still
    // expects D24FS8.
    const struct {
        std::initializer_list<D3DFORMAT> passing;
        D3DFORMAT chosen;
    } cases[] = {
        {{D3DFMT_D24S8, D3DFMT_D24FS8, D3DFMT_D15S1}, D3DFMT_D24S8},
        {{D3DFMT_D15S1, D3DFMT_D24FS8}, D3DFMT_D24FS8},
        {{D3DFMT_D15S1}, D3DFMT_D15S1},
        {{}, D3DFMT_D16},
    };
    for (const auto& c : cases) {
        // AllowDepthFormats only adds, so without clearing both sets D24S8 from the first row
        // would win in every later row.
        direct3d->depthFormats.clear();
        direct3d->matchingDepthFormats.clear();
        direct3d->AllowDepthFormats(c.passing);
        DXUTDeviceSettings settings = Settings();
        EXPECT_TRUE(ModifyDeviceSettings(direct3d.get(), &settings));
        EXPECT_EQ(settings.d3d9.pp.AutoDepthStencilFormat, c.chosen);
        EXPECT_TRUE(settings.d3d9.pp.EnableAutoDepthStencil);
    }
}

TEST_F(DeviceSelection, SoftwareVertexProcessingWithoutHardwareTransform)
{
    // Either lack alone forces software processing: the second row has no hardware transform, the
    // third only vertex shader 1.0.
    const struct {
        DWORD devCaps;
        DWORD vertexShaderVersion;
        DWORD expectedFlags;
    } cases[] = {
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(2, 0),
         D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE},
        {0, D3DVS_VERSION(2, 0), D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DVS_VERSION(1, 0), D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    for (const auto& c : cases) {
        direct3d->caps.DevCaps = c.devCaps;
        direct3d->caps.VertexShaderVersion = c.vertexShaderVersion;
        DXUTDeviceSettings settings = Settings();
        ModifyDeviceSettings(direct3d.get(), &settings);
        // The whole flag word is compared, so a pure-device flag left beside software processing
        // would fail; a pure device requires hardware vertex processing.
        EXPECT_EQ(settings.d3d9.BehaviorFlags, c.expectedFlags);
    }
}
