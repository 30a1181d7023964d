// The ground cache on the real device: a checkerboard ground over flat ground seen from above,
// drawn with tiles and through the full blend. Wherever the two differ, they must differ no
// more at the patches' edges than inside them: a wrong border, a misplaced or a missing tile
// shows first at the edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "TerrainTestSupport.h"
#include "camera/Camera.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/FrameCapture.h"
#include "support/PresentParameters.h"
#include "terrain/groundcache/GroundCache.h"

using namespace terrain_test;

namespace {

constexpr UINT kWidth = 256, kHeight = 192;

// Looks straight down at (3, 0, 2) from the given height, writing the base camera's matrices
// itself; UpdateFrustum comes last because it needs the finished matrices.
class OverheadCamera : public Camera {
public:
    explicit OverheadCamera(float height = 50.0f)
    {
        // Up is +z because +y is parallel to the line of sight and would leave the look-at matrix
        // undefined.
        const D3DXVECTOR3 eye(3.0f, height, 2.0f), at(3.0f, 0.0f, 2.0f), up(0.0f, 0.0f, 1.0f);
        m_vEye = eye;
        D3DXMatrixLookAtLH(&m_mView, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&m_mProj, 0.8f, 4.0f / 3.0f, 1.0f, 1000.0f);
        UpdateFrustum();
    }
};

std::wstring EffectPath()
{
    const char* source = std::getenv("TAVRUNE_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/Terrain.fx";
    return std::wstring(path.begin(), path.end());
}

using Picture = std::vector<unsigned char>;

class GroundCacheGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, with both pointers
        // left null.
        ASSERT_EQ(CreateWindowedTestDevice(kWidth, kHeight, &direct3d, &device), D3D_OK);
        // 65 points a side make 64 cells, cut into 4 by 4 patches of 16 by 16 cells.
        map = MakeFlatMap(65, 65, 1.0f);
        CutTerrain(terrain, device, map.get(), {-0.577f, 0.577f, -0.577f}, 4);
        ID3DXEffect* effect = nullptr;
        ASSERT_EQ(D3DXCreateEffectFromFileW(device, EffectPath().c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr),
                  D3D_OK);
        // The effect and textures made here are handed to the terrain; the fixture does not
        // release them itself.
        terrain.ReplaceEffect(effect);
        terrain.ReplaceSplatTexture(0, Checkerboard());
        terrain.ReplaceSplatTexture(8, nullptr);
        terrain.ReplaceBlendMap(0, Solid(D3DFMT_A8R8G8B8, 0xFFFF0000));  // all weight on the first ground
        terrain.ReplaceBlendMap(1, Solid(D3DFMT_A8R8G8B8, 0xFF000000));
        terrain.ReplaceBlendMap(2, Solid(D3DFMT_A8R8G8B8, 0xFF000000));
        terrain.ReplaceLightMap(Solid(D3DFMT_L8, 0xFF));
    }

    void TearDown() override
    {
        // The terrain lets go of its resources while the device still exists; its own destructor
        // runs after the device has been released.
        terrain.Release();
        SafeRelease(device);
        SafeRelease(direct3d);
    }

    // `side` x `side` texels of squares two world units wide, every level filtered, two colours
    // that tell the channels apart.
    IDirect3DTexture9* Checkerboard(UINT side = 64)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(side, side, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        for (UINT level = 0; texture && level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc{};
            texture->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT locked{};
            texture->LockRect(level, &locked, nullptr, 0);
            // A square is a quarter of the side and halves with each level: for 64 it is 16, 8, 4,
            // 2, 1, then 0. At 0 a texel covers several squares, so it takes a colour between the
            // two; that case is tested first because the others divide by square.
            const UINT square = (side / 4) >> level;
            for (UINT y = 0; y < desc.Height; ++y) {
                auto* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
                for (UINT x = 0; x < desc.Width; ++x)
                    row[x] = square == 0                          ? 0xFF807060
                             : ((x / square + y / square) % 2) != 0 ? 0xFFE0C0A0
                                                                    : 0xFF201810;
            }
            texture->UnlockRect(level);
        }
        return texture;
    }

    // One 4 x 4 level of a single value. L8 takes the low byte of the value; any other format is
    // written as 32-bit texels, so it must be four bytes wide.
    IDirect3DTexture9* Solid(D3DFORMAT format, DWORD value)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked{};
        if (texture && SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    BYTE* texel = static_cast<BYTE*>(locked.pBits) + y * locked.Pitch;
                    if (format == D3DFMT_L8)
                        texel[x] = static_cast<BYTE>(value);
                    else
                        reinterpret_cast<DWORD*>(texel)[x] = value;
                }
            texture->UnlockRect(0);
        }
        return texture;
    }

    // Draws one frame and returns it as rows of four-byte RGBA pixels. With patchesOnly it shows
    // the patches in red and blue, which EdgeMask reads, in place of the textured ground.
    Picture Draw(bool patchesOnly, const Camera& camera = OverheadCamera())
    {
        device->SetTransform(D3DTS_VIEW, camera.GetViewMatrix());
        device->SetTransform(D3DTS_PROJECTION, camera.GetProjMatrix());
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        if (patchesOnly)
            terrain.RenderPatches(camera);
        else
            terrain.Render(camera);
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        Picture rgba;
        UINT width = 0, height = 0;
        EXPECT_EQ(CaptureBackBuffer(device, rgba, width, height), D3D_OK);
        return rgba;
    }

    // The cached picture once every tile in view is made.
    Picture DrawCached(const Camera& camera = OverheadCamera())
    {
        terrain.UseGroundCache(true);
        // Tiles are made within a texel budget per frame, so several frames may pass before
        // Settled. The limit of 100 ends the loop if that does not come, and the picture is then
        // returned as it is.
        for (int frame = 0; frame < 100; ++frame) {
            Draw(false, camera);
            if (terrain.Cache() && terrain.Cache()->Settled())
                break;
        }
        return Draw(false, camera);
    }

    Picture DrawBlended(const Camera& camera = OverheadCamera())
    {
        terrain.UseGroundCache(false);
        return Draw(false, camera);
    }

    // The pixels on either side of a patch edge: where the red and blue patches meet.
    std::vector<bool> EdgeMask()
    {
        const Picture patches = Draw(true);
        const auto isRed = [&](int x, int y) { return patches[(static_cast<size_t>(y) * kWidth + x) * 4] > 128; };
        std::vector<bool> edge(kWidth * kHeight, false);
        // The last row and column are left out of the loop because each pixel is compared with its
        // right and lower neighbours; they can still be marked as those neighbours.
        for (int y = 0; y + 1 < static_cast<int>(kHeight); ++y)
            for (int x = 0; x + 1 < static_cast<int>(kWidth); ++x) {
                if (isRed(x, y) == isRed(x + 1, y) && isRed(x, y) == isRed(x, y + 1))
                    continue;
                edge[static_cast<size_t>(y) * kWidth + x] = true;
                // The comparison adds 1 when the right neighbour differs and 0 otherwise: if
                // pixels 9 and 10 differ both are marked, if not pixel 9 is marked again. The next
                // line does the same downwards.
                edge[static_cast<size_t>(y) * kWidth + x + (isRed(x, y) != isRed(x + 1, y))] = true;
                edge[static_cast<size_t>(y + (isRed(x, y) != isRed(x, y + 1))) * kWidth + x] = true;
            }
        return edge;
    }

    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    // Declared before the terrain, which gets a plain pointer to it, so that it is destroyed after
    // it.
    std::unique_ptr<HeightMap> map;
    Terrain terrain;
};

struct Difference {
    double atEdges = 0.0;
    double inside = 0.0;
    size_t edgePixels = 0;
};

Difference MeanDifference(const Picture& a, const Picture& b, const std::vector<bool>& edge)
{
    Difference difference;
    double edgeSum = 0.0, insideSum = 0.0;
    for (size_t pixel = 0; pixel < edge.size(); ++pixel) {
        double sum = 0.0;
        // Alpha is left out: channel differences of 3, 6 and 0 count as 3 for the pixel.
        for (size_t c = 0; c < 3; ++c)
            sum += std::abs(static_cast<int>(a[pixel * 4 + c]) - static_cast<int>(b[pixel * 4 + c]));
        (edge[pixel] ? edgeSum : insideSum) += sum / 3.0;
        difference.edgePixels += edge[pixel];
    }
    difference.atEdges = edgeSum / static_cast<double>(difference.edgePixels);
    difference.inside = insideSum / static_cast<double>(edge.size() - difference.edgePixels);
    return difference;
}

}  // namespace

TEST_F(GroundCacheGL, TilesShowNoSeamAtPatchEdges)
{
    const std::vector<bool> edge = EdgeMask();
    const Picture cached = DrawCached();
    ASSERT_NE(terrain.Cache(), nullptr);
    ASSERT_TRUE(terrain.Cache()->Usable());
    int tiles = 0;
    for (size_t patch = 0; patch < terrain.Patches().size(); ++patch)
        tiles += terrain.Cache()->TileOf(patch) != nullptr;
    // From 49 units above the ground the view reaches about 20.7 units along z and 27.6 along x
    // from (3, 2), which touches all four rows and columns of a grid from -32.5 to 31.5.
    EXPECT_EQ(tiles, 16) << "every patch is in view";
    const Picture blended = DrawBlended();

    const Difference difference = MeanDifference(cached, blended, edge);
    ASSERT_GT(difference.edgePixels, 1000u) << "the view shows patch edges";
    // The two checker colours differ by 192, 168 and 144, a mean of 168, so in texture colours 20
    // allows about one pixel in eight to show the wrong square.
    EXPECT_LT(difference.inside, 20.0) << "the tiles show the checkerboard where the blend does";
    EXPECT_LE(difference.atEdges, difference.inside * 1.25 + 0.5)
        << "edges " << difference.atEdges << " against " << difference.inside << " inside";
}

TEST_F(GroundCacheGL, ATerrainEffectWithoutTheCacheTechniquesBlendsEveryPixel)
{
    const ScratchFolder scratch;
    terrain.ReplaceEffect(nullptr);
    // The effect has no technique but TerrainTech. The unnamed stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream("old-terrain.fx") << R"(
texture a; texture a2; texture a3; texture l;
texture t1; texture t2; texture t3; texture t4; texture t5; texture t6; texture t7; texture t8; texture t9;
float4x4 matWorld; float4x4 matVP; float4 dirToLight; float4 eyePos;
vertex { vec4 VS() { return vec4(POSITION, 1.0) * matWorld * matVP; } }
pixel { vec4 PS() { return vec4(texture(t1, vec2(0.5)).rgb, 1.0); } }
technique TerrainTech { pass P0 { VertexShader = VS; PixelShader = PS; } }
)";
    ID3DXEffect* older = nullptr;
    ASSERT_EQ(D3DXCreateEffectFromFileW(device, L"old-terrain.fx", nullptr, nullptr, 0, nullptr, &older, nullptr),
              D3D_OK);
    terrain.ReplaceEffect(older);
    LogCapture log;
    const Picture cached = DrawCached();
    const Picture blended = DrawBlended();
    EXPECT_EQ(cached, blended);
    int warnings = 0;
    for (const std::string& line : log.Lines())
        warnings += line.find("no ground-cache techniques") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(GroundCacheGL, MissingGroundsAndBlendMapsLookAsTheyDoBlended)
{
    const std::vector<bool> edge = EdgeMask();
    struct Case {
        const char* name;
        size_t ground;      // splat texture taken away
        size_t blendMaps;   // how many blend maps are taken away, from the first
    };
    // Ground 9 relies on the size check below to take no texture away. The cases add up: the
    // second runs with the first ground still missing.
    for (const Case c : {Case{"no first ground", 0, 0}, Case{"no blend maps", 9, 3}}) {
        SCOPED_TRACE(c.name);
        if (c.ground < terrain.SplatTextures().size())
            terrain.ReplaceSplatTexture(c.ground, nullptr);
        for (size_t k = 0; k < c.blendMaps; ++k)
            terrain.ReplaceBlendMap(k, nullptr);
        terrain.ForgetGroundCache();
        const Picture cached = DrawCached();
        const Difference difference = MeanDifference(cached, DrawBlended(), edge);
        EXPECT_LT(difference.inside, 2.0);
        EXPECT_LT(difference.atEdges, 2.0);
    }
}

TEST_F(GroundCacheGL, TilesTouchedByAChangedGroundAreMadeAgain)
{
    const std::vector<bool> edge = EdgeMask();
    DrawCached();
    // The first ground turns to a plain colour; only the tiles marked stale may show it.
    terrain.ReplaceSplatTexture(0, Solid(D3DFMT_A8R8G8B8, 0xFF00FF00));
    // Grid columns 0 to 10 lie in the first column of patches; its tiles and those of the
    // column beside it, whose border shows them, are made again.
    terrain.Cache()->MarkStale(0, 0, 10, 64);
    const Picture cached = DrawCached();
    const Picture blended = DrawBlended();
    const OverheadCamera camera;
    D3DXVECTOR3 screen;
    // The first column of patches spans x from -32.5 to -16.5 and so holds -20; 25 is in the
    // fourth, which begins at 15.5, beyond the tiles that are made again.
    const D3DXVECTOR3 westOfEdge(-20.0f, 1.0f, 2.0f), eastOfEdge(25.0f, 1.0f, 2.0f);
    D3DXMATRIX viewProjection;
    D3DXMatrixMultiply(&viewProjection, camera.GetViewMatrix(), camera.GetProjMatrix());
    // Turns a world position into the byte index of its pixel, flipping y since picture rows run
    // downwards. The view's centre projects to (0, 0), hence pixel (128, 96) and index (96 * 256 +
    // 128) * 4 = 98816.
    const auto pixelOf = [&](const D3DXVECTOR3& world) {
        D3DXVec3TransformCoord(&screen, &world, &viewProjection);
        const int x = static_cast<int>((screen.x * 0.5f + 0.5f) * kWidth);
        const int y = static_cast<int>((0.5f - screen.y * 0.5f) * kHeight);
        return (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
    };
    const auto distance = [&](size_t at) {
        int sum = 0;
        for (size_t c = 0; c < 3; ++c)
            sum += std::abs(static_cast<int>(cached[at + c]) - static_cast<int>(blended[at + c]));
        return sum;
    };
    EXPECT_LE(distance(pixelOf(westOfEdge)), 12) << "the stale tile shows the new ground";
    // Even the dark squares differ from the new green by 32 + 231 + 16 = 279 in texture colours,
    // far over 100.
    EXPECT_GT(distance(pixelOf(eastOfEdge)), 100) << "a tile not marked keeps the old one";
}

TEST_F(GroundCacheGL, AGroundChangedWhileATileIsDrawnBandByBandReachesTheWholeTile)
{
    // Close over a fine checkerboard the patch under the eye wants a tile larger than a frame's
    // texels: once it has one, making it again takes several frames, a band of rows each.
    terrain.ReplaceSplatTexture(0, Checkerboard(256));
    // At 5 units above the ground a patch spans about 730 pixels, against about 74 from the
    // default height.
    const OverheadCamera close(6.0f);
    DrawCached(close);
    ASSERT_NE(terrain.Cache(), nullptr);
    // Patches are numbered row by row, four to a row; the eye at (3, 2) is at grid column 35.5 and
    // row 34.5, which 16 cells to a patch puts in column 2 and row 2.
    const size_t underEye = 2 * 4 + 2;
    const int size = terrain.Cache()->Book().ReadySize(underEye);
    ASSERT_GT(static_cast<long long>(size) * size, static_cast<long long>(GroundCache::kTexelsPerFrame))
        << "the tile is made in one frame";

    // The ground changes twice, the second time while the tile is being made again for the first.
    terrain.ReplaceSplatTexture(0, Solid(D3DFMT_A8R8G8B8, 0xFF00FF00));
    terrain.Cache()->MarkStale(0, 0, 64, 64);
    // Half the tile's bands, and the other tiles, which are small.
    const int framesForHalf = static_cast<int>(static_cast<long long>(size) * size / 2 / GroundCache::kTexelsPerFrame);
    for (int frame = 0; frame < framesForHalf; ++frame)
        Draw(false, close);
    // Were the tile finished here, the second change would be an ordinary one and the test would
    // prove nothing.
    ASSERT_FALSE(terrain.Cache()->Settled()) << "the tile is made by now";
    terrain.ReplaceSplatTexture(0, Solid(D3DFMT_A8R8G8B8, 0xFF0000FF));
    // The bands already drawn are green; unless the second mark makes them again they stay so
    // under a blue ground.
    terrain.Cache()->MarkStale(0, 0, 64, 64);

    const Picture cached = DrawCached(close);
    const Picture blended = DrawBlended(close);
    size_t differing = 0;
    for (size_t pixel = 0; pixel < cached.size() / 4; ++pixel) {
        int sum = 0;
        for (size_t c = 0; c < 3; ++c)
            sum += std::abs(static_cast<int>(cached[pixel * 4 + c]) - static_cast<int>(blended[pixel * 4 + c]));
        // Tolerates 8 per channel on average. A band left green against blue would differ by 255 +
        // 255 = 510 in texture colours.
        differing += sum > 24;
    }
    EXPECT_EQ(differing, 0u) << "pixels still show the ground as it was while the tile was being made";
}
