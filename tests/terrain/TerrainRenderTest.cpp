// Drawing the terrain: per-patch frustum culling, the three counters, the order and values of
// the effect calls, and agreement between the effect and the plain patch drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TerrainTestSupport.h"
#include "camera/Camera.h"
#include "terrain/Patch.h"

using namespace terrain_test;

namespace {

// A camera whose matrices and eye are set directly, frustum included.
class PlacedCamera : public Camera {
public:
    // The field of view is vertical and in radians, 90 degrees by default. UpdateFrustum comes
    // last, when both matrices are in place, so that culling matches the view that is drawn.
    PlacedCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, const D3DXVECTOR3& up, float fov = D3DX_PI / 2)
    {
        m_vEye = eye;
        D3DXMatrixLookAtLH(&m_mView, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&m_mProj, fov, 4.0f / 3.0f, 1.0f, 1000.0f);
        UpdateFrustum();
    }
};

// Looks straight down, so the up vector has to be +Z: +Y would be parallel to the view direction
// and leave the look-at matrix undefined. At 90 degrees from a height of 400 the view reaches 400
// units each way along z and about 533 along x at y = 0, enough for every patch.
PlacedCamera OverheadCamera()
{
    return PlacedCamera({0.0f, 400.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
}

// The view direction (0, -5, 1) is steeply downward, about 11 degrees off vertical, so the 45
// degree half-angle reaches some 34 degrees behind the eye. That edge meets y = 0 near z = 175 -
// 13 = 162, and the tests rely on the terrain ending before it.
PlacedCamera LookingAwayCamera()
{
    return PlacedCamera({0.0f, 20.0f, 175.0f}, {0.0f, 15.0f, 176.0f}, {0.0f, 1.0f, 0.0f});
}

// A narrow view into the middle of the terrain: some boxes inside, some straddling, some out.
PlacedCamera NarrowCamera()
{
    // 0.4 radians is about 23 degrees. The effect parameter test repeats this eye position as
    // literals, so change both together.
    return PlacedCamera({-10.0f, 40.0f, -60.0f}, {5.0f, 0.0f, 10.0f}, {0.0f, 1.0f, 0.0f}, 0.4f);
}

// Records every call the terrain makes on its effect.
class RecordingEffect final : public ID3DXEffect {
public:
    // The handle is turned into a string, so these methods need a non-null name and would not work
    // with an opaque handle.
    HRESULT SetTechnique(D3DXHANDLE technique) override { return Note("technique " + std::string(technique)); }
    HRESULT SetMatrix(D3DXHANDLE name, const D3DXMATRIX* matrix) override
    {
        // The matrix is copied, because the caller's object may be gone by the time the test
        // compares it.
        matrices.emplace_back(name, *matrix);
        return Note("matrix " + std::string(name));
    }
    HRESULT SetVector(D3DXHANDLE name, const D3DXVECTOR4* vector) override
    {
        vectors.emplace_back(name, *vector);
        return Note("vector " + std::string(name));
    }
    // Only the name is kept; the value passed is not recorded.
    HRESULT SetFloat(D3DXHANDLE name, float) override { return Note("float " + std::string(name)); }
    HRESULT SetTexture(D3DXHANDLE name, IDirect3DTexture9* texture) override
    {
        // Keeps the bare pointer, null included, without taking a reference, so it serves for
        // comparison only.
        textures.emplace_back(name, texture);
        return Note("texture " + std::string(name));
    }
    HRESULT Begin(UINT* passes, DWORD flags) override
    {
        // Reporting a single pass makes the caller's pass loop run once, which is why the expected
        // calls hold just "begin pass 0".
        if (passes)
            *passes = 1;
        return Note("begin " + std::to_string(flags));
    }
    HRESULT BeginPass(UINT pass) override { return Note("begin pass " + std::to_string(pass)); }
    HRESULT CommitChanges() override { return Note("commit"); }
    HRESULT EndPass() override { return Note("end pass"); }
    HRESULT End() override { return Note("end"); }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    std::vector<std::string> calls;
    std::vector<std::pair<std::string, D3DXMATRIX>> matrices;
    std::vector<std::pair<std::string, D3DXVECTOR4>> vectors;
    // The three value lists each keep their own call order, while calls holds the order across all
    // kinds.
    std::vector<std::pair<std::string, IDirect3DTexture9*>> textures;

private:
    // Answers S_OK to every recorded call, so the terrain never sees the effect fail.
    HRESULT Note(std::string call)
    {
        calls.push_back(std::move(call));
        return S_OK;
    }
};

struct Counts {
    int vertices, triangles, patches;
    bool operator==(const Counts&) const = default;
};

// Takes a snapshot, since the next draw overwrites the terrain's counters.
Counts CountsOf(const Terrain& terrain)
{
    return {terrain.VerticesDrawn(), terrain.TrianglesDrawn(), terrain.PatchesDrawn()};
}

class TerrainRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Heights run from 3 to 27, inside the default maximum of 30. With 256 points there are
        // 255 cells a side, which 10 patches cannot share equally, so patch meshes differ in size.
        map = MakeHeightMap(256, 256, [](int x, int z) { return 15.0f + 12.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f); });
        CutTerrain(terrain, device.get(), map.get(), D3DXVECTOR3(-0.577f, 0.577f, -0.577f), 10);
        effect = new RecordingEffect();
        terrain.ReplaceEffect(effect);
    }

    DevicePtr device = MakeNullDevice();
    std::unique_ptr<HeightMap> map;
    // Declared after the device and the map, so it is destroyed before both of the objects it was
    // attached to.
    Terrain terrain;
    RecordingEffect* effect = nullptr;  // owned by the terrain
};

}  // namespace

TEST_F(TerrainRender, TheWholeTerrainInViewDrawsEveryPatch)
{
    const PlacedCamera camera = OverheadCamera();
    terrain.Render(camera);
    // 255 cells a side give 255 * 255 * 2 = 130050 triangles. Neighbouring patches each hold their
    // own copy of the shared edge, so a side counts 255 + 10 = 265 vertices, and 265 * 265 =
    // 70225.
    EXPECT_EQ(CountsOf(terrain), (Counts{70225, 130050, 100}));
    terrain.RenderPatches(camera);
    EXPECT_EQ(CountsOf(terrain), (Counts{70225, 130050, 100}));
}

TEST_F(TerrainRender, LookingAwayDrawsNothingButStillRunsTheEffect)
{
    const PlacedCamera camera = LookingAwayCamera();
    terrain.Render(camera);
    EXPECT_EQ(CountsOf(terrain), (Counts{0, 0, 0}));
    // The last four calls must be begin, begin pass, end pass and end, even though no patch lies
    // between them.
    ASSERT_GE(effect->calls.size(), 4u);
    EXPECT_EQ(effect->calls[effect->calls.size() - 4], "begin 0");
    EXPECT_EQ(effect->calls.back(), "end");
    terrain.RenderPatches(camera);
    EXPECT_EQ(CountsOf(terrain), (Counts{0, 0, 0}));
}

TEST_F(TerrainRender, BothWaysCountTheBoxesTheCameraAccepts)
{
    const PlacedCamera cameras[] = {OverheadCamera(), LookingAwayCamera(), NarrowCamera(),
                                    PlacedCamera({100.0f, 30.0f, 100.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f})};
    for (const PlacedCamera& camera : cameras) {
        // The expected totals are summed here from the patch bounds and mesh sizes, independently
        // of the terrain's own counters. Every patch still has its mesh in this test, so the loop
        // can read it without a null check.
        Counts expected{0, 0, 0};
        for (Patch* patch : terrain.Patches()) {
            if (camera.BoxInFrustum(patch->bounds.min, patch->bounds.max))
                expected = {expected.vertices + static_cast<int>(patch->mesh->GetNumVertices()),
                            expected.triangles + static_cast<int>(patch->mesh->GetNumFaces()), expected.patches + 1};
        }
        terrain.Render(camera);
        const Counts withEffect = CountsOf(terrain);
        terrain.RenderPatches(camera);
        // Equal figures after a second draw also show that the counters restart with each draw
        // instead of adding up.
        EXPECT_EQ(CountsOf(terrain), withEffect);
        EXPECT_EQ(withEffect, expected);
    }
}

TEST_F(TerrainRender, ABoxStraddlingAPlaneIsDrawnWhole)
{
    const PlacedCamera camera = NarrowCamera();
    int straddling = 0;
    for (Patch* patch : terrain.Patches()) {
        const AABB& b = patch->bounds;
        int inside = 0;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose max or min for x, y and z: corner 5, binary 101, is
            // max x, min y, max z.
            const D3DXVECTOR3 p(corner & 1 ? b.max.x : b.min.x, corner & 2 ? b.max.y : b.min.y,
                                corner & 4 ? b.max.z : b.min.z);
            // A box whose min and max are the same point turns the box test into a point test.
            inside += camera.BoxInFrustum(p, p) ? 1 : 0;
        }
        // One to seven corners inside means that a plane cuts the box. A box can also cross the
        // view with no corner inside, so this is a lower bound, which is enough to show that the
        // case occurs.
        straddling += (inside > 0 && inside < 8) ? 1 : 0;
    }
    ASSERT_GT(straddling, 0);
    terrain.RenderPatches(camera);
    EXPECT_GT(terrain.PatchesDrawn(), 0);
    EXPECT_LT(terrain.PatchesDrawn(), 100);
}

TEST_F(TerrainRender, EffectParametersAreSetByNameInOrderBeforeThePass)
{
    const PlacedCamera camera = NarrowCamera();
    // With no light map the "texture l" call must still appear in the list, carrying null.
    terrain.ReplaceLightMap(nullptr);
    terrain.Render(camera);
    const std::vector<std::string> expected = {
        "matrix matWorld", "matrix matVP", "vector dirToLight", "vector eyePos", "texture a",  "texture a2",
        "texture a3",      "texture t1",   "texture t2",        "texture t3",    "texture t4", "texture t5",
        "texture t6",      "texture t7",   "texture t8",        "texture t9",    "texture l",  "technique TerrainTech",
        "begin 0",         "begin pass 0", "end pass",          "end"};
    // The whole list of 22 calls is compared, so an added call such as a commit fails the test
    // just as a missing or reordered one does.
    EXPECT_EQ(effect->calls, expected);

    D3DXMATRIX identity, viewProjection;
    D3DXMatrixIdentity(&identity);
    // View comes before projection, as row vectors require. The comparison below is byte for byte,
    // so the order and the multiplying function both matter.
    D3DXMatrixMultiply(&viewProjection, camera.GetViewMatrix(), camera.GetProjMatrix());
    ASSERT_EQ(effect->matrices.size(), 2u);
    EXPECT_EQ(std::memcmp(&effect->matrices[0].second, &identity, sizeof(D3DXMATRIX)), 0);
    EXPECT_EQ(std::memcmp(&effect->matrices[1].second, &viewProjection, sizeof(D3DXMATRIX)), 0);
    ASSERT_EQ(effect->vectors.size(), 2u);
    const D3DXVECTOR4 toLight = effect->vectors[0].second;
    EXPECT_EQ(toLight.x, terrain.DirToLight().x);
    EXPECT_EQ(toLight.y, terrain.DirToLight().y);
    EXPECT_EQ(toLight.z, terrain.DirToLight().z);
    EXPECT_EQ(toLight.w, 1.0f);
    const D3DXVECTOR4 eye = effect->vectors[1].second;
    EXPECT_EQ(eye.x, -10.0f);
    EXPECT_EQ(eye.y, 40.0f);
    EXPECT_EQ(eye.z, -60.0f);
}

TEST_F(TerrainRender, TexturesGoToTheirNamesAndMissingOnesAreSetNull)
{
    std::vector<IDirect3DTexture9*> made;
    auto make = [&]() {
        IDirect3DTexture9* texture = nullptr;
        D3DXCreateTexture(device.get(), 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
        made.push_back(texture);
        return texture;
    };
    // Slot 5 is left null on purpose. It belongs to the name t6, because slots count from 0 and
    // names from 1.
    for (int k = 0; k < 9; ++k)
        terrain.ReplaceSplatTexture(static_cast<size_t>(k), k == 5 ? nullptr : make());
    for (int k = 0; k < 3; ++k)
        terrain.ReplaceBlendMap(static_cast<size_t>(k), make());
    terrain.ReplaceLightMap(make());
    terrain.Render(OverheadCamera());
    // Positions 0 to 2 are the blend maps, 3 to 11 the splat textures and 12 the light map; the
    // null slot 5 is therefore entry 3 + 5 = 8.
    ASSERT_EQ(effect->textures.size(), 13u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(effect->textures[static_cast<size_t>(k)].second, terrain.BlendMaps()[static_cast<size_t>(k)]);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(effect->textures[static_cast<size_t>(3 + k)].first, "t" + std::to_string(k + 1));
        EXPECT_EQ(effect->textures[static_cast<size_t>(3 + k)].second, terrain.SplatTextures()[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(effect->textures[12].second, terrain.LightMap());
    EXPECT_EQ(terrain.PatchesDrawn(), 100);
}

TEST_F(TerrainRender, WithoutAnEffectRenderDrawsNothingAndPlainDrawingStillWorks)
{
    terrain.Render(OverheadCamera());
    // Starting from 100 makes the zeros below meaningful: Render without an effect has to reset
    // the counters, not leave the old ones.
    ASSERT_EQ(terrain.PatchesDrawn(), 100);
    // The terrain owned the recording effect, so the fixture's effect pointer must not be used
    // after this.
    terrain.ReplaceEffect(nullptr);
    terrain.Render(OverheadCamera());
    EXPECT_EQ(CountsOf(terrain), (Counts{0, 0, 0}));
    terrain.RenderPatches(OverheadCamera());
    EXPECT_EQ(terrain.PatchesDrawn(), 100);
}

TEST_F(TerrainRender, PatchesWithoutMeshesAreNeitherDrawnNorCounted)
{
    // The face counts are read before the meshes are released, and measured rather than assumed
    // because patches differ in size.
    const int removed = static_cast<int>(terrain.Patches()[0]->mesh->GetNumFaces() + terrain.Patches()[55]->mesh->GetNumFaces());
    terrain.Patches()[0]->ReleaseMesh();
    terrain.Patches()[55]->ReleaseMesh();
    terrain.RenderPatches(OverheadCamera());
    EXPECT_EQ(terrain.PatchesDrawn(), 98);
    EXPECT_EQ(terrain.TrianglesDrawn(), 130050 - removed);
}

TEST(TerrainRenderWithEffectFile, AnEffectLoadedByInitDrawsAndCountsLikeThePlainPatches)
{
    // The effect has to be written after the folder switch and before Init, which looks for
    // Terrain.fx in the working directory.
    ScratchFolder folder;
    std::ofstream("Terrain.fx") << R"(
float4x4 matWorld;
float4x4 matVP;
float4   dirToLight;
float4   eyePos;
texture  l;

varyings {
    vec2 uv;
}

vertex {
    vec4 TerrainVS()
    {
        uv = TEXCOORD0;
        return vec4(POSITION, 1.0) * matWorld * matVP;
    }
}

pixel {
    vec4 TerrainPS() { return texture(l, uv) * max(dirToLight.y, 0.0); }
}

technique TerrainTech {
    pass P0 {
        VertexShader = TerrainVS;
        PixelShader  = TerrainPS;
    }
}
)";
    DevicePtr device = MakeNullDevice();
    auto map = MakeHeightMap(256, 256, [](int x, int z) { return 10.0f + 5.0f * std::sin(x * 0.1f + z * 0.03f); });
    const float light[3] = {0.57735026f, -0.57735026f, 0.57735026f};
    LogCapture log;
    Terrain terrain;
    terrain.Init(device.get(), map.get(), light, 10);
    // Required before going on, because Render without an effect would count nothing.
    ASSERT_NE(terrain.Effect(), nullptr);
    // The folder holds no textures, so other error lines are expected; only the effect's failure
    // line must be absent.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("Failed to load terrain effect file."), std::string::npos) << line;

    terrain.Render(OverheadCamera());
    // The same totals as in the fixture tests, since they depend on the 256 by 256 grid and the 10
    // patches a side, not on the heights.
    EXPECT_EQ(CountsOf(terrain), (Counts{70225, 130050, 100}));
    const PlacedCamera narrow = NarrowCamera();
    terrain.Render(narrow);
    const Counts withEffect = CountsOf(terrain);
    terrain.RenderPatches(narrow);
    EXPECT_EQ(CountsOf(terrain), withEffect);
    terrain.Render(LookingAwayCamera());
    EXPECT_EQ(CountsOf(terrain), (Counts{0, 0, 0}));
}
