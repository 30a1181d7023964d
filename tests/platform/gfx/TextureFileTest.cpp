// Loading textures from image files and saving them back, on the null device: scaling, format
// conversion, and every kind of bad file failing cleanly.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "platform/gfx/D3DX9.h"
#include "platform/gfx/NullDevice.h"
#include "platform/gfx/Texture.h"

namespace {

namespace fs = std::filesystem;
using namespace image_files;

// Writes small image files into a scratch folder, loads them through the D3DX file calls on a null
// device, and checks the texels, sizes and error codes that come back. The fixture gives each test
// its own device and folder, and both go in TearDown; tests release the textures they create
// themselves. Image bytes travel from a vector through Write to a path, from there through
// LoadAsHeightMap or a direct D3DX call into a texture, and are read back under a lock. Later
// tests also cover loads of one file that share storage, files that change between loads, and
// saves that must fail without harming what was there.
class TextureFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = CreateNullDevice();
        // A fatal failure in SetUp keeps the test body from running, so tests may use the device
        // without checking it. TearDown still runs, which is why it has to cope with a null
        // device.
        ASSERT_NE(device, nullptr);
        // The test's name is part of the folder name, so tests in one run don't see each other's
        // files. The save test that counts directory entries depends on starting with an empty
        // folder.
        directory = fs::temp_directory_path() /
                    ("tavrune-texture-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                     "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory);
    }
    void TearDown() override
    {
        SafeRelease(device);
        // The overload taking an error code doesn't throw for file system errors, so a failed
        // cleanup can't turn a passing test into a failing one.
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }

    // Puts the bytes in the test's folder, replacing an earlier file of that name, and returns the
    // full path. The stream is a temporary, so it is flushed and closed at the end of its
    // statement and the file can be loaded as soon as this returns.
    std::string Write(const std::string& name, const std::vector<BYTE>& bytes)
    {
        const fs::path path = directory / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }

    // Asks for one dynamic L8 level of size x size, whatever the file's own size and format, so
    // the loader has to scale and convert as needed. The image info is requested but dropped;
    // tests that check it make the full call themselves.
    HRESULT LoadAsHeightMap(const std::string& path, UINT size, IDirect3DTexture9** texture)
    {
        D3DXIMAGE_INFO info{};
        return D3DXCreateTextureFromFileExA(device, path.c_str(), size, size, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8,
                                            D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, texture);
    }

    IDirect3DDevice9* device = nullptr;
    fs::path directory;
};

TEST_F(TextureFileTest, GreyBmpOfTheGridSizeLoadsTexelForTexelInEitherRowOrder)
{
    // The value changes along both axes, so a flipped image shows up: the top left texel is 0,
    // while the bottom left is 255 * 5 = 1275, which masks to 251.
    const auto value = [](int x, int y) { return static_cast<BYTE>((x * 3 + y * 5) & 0xFF); };
    for (const RowOrder order : {RowOrder::BottomUp, RowOrder::TopDown}) {
        const std::string path = Write("grey.bmp", GreyBmp(256, 256, value, 0, 0, order));
        IDirect3DTexture9* texture = nullptr;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), 256, 256, 1, D3DUSAGE_DYNAMIC, D3DFMT_L8,
                                               D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture),
                  D3D_OK);
        EXPECT_EQ(info.Width, 256u);
        EXPECT_EQ(info.Height, 256u);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Row 0 of memory is the image's top row.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                ASSERT_EQ(static_cast<BYTE*>(locked.pBits)[y * locked.Pitch + x], value(x, y)) << x << "," << y;
        texture->UnlockRect(0);
        SafeRelease(texture);
    }
}

TEST_F(TextureFileTest, SmallerGreyBmpIsScaledToTheRequestedSize)
{
    // Four flat quadrants: scaling keeps each quadrant's value away from the seams.
    const auto quadrant = [](int x, int y) { return static_cast<BYTE>(x < 32 ? (y < 32 ? 10 : 90) : (y < 32 ? 170 : 250)); };
    // Going from 64 to 256 multiplies positions by four, so the seams at 32 land at 128. The
    // probes at 20 and 230 are about a hundred texels from them: 230 / 4 is 57, well inside the
    // second half. The two outermost corners show that filtering at the border brings in nothing
    // from outside the image.
    const std::string path = Write("small.bmp", GreyBmp(64, 64, quadrant));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(LoadAsHeightMap(path, 256, &texture), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_L8);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const auto at = [&](int x, int y) { return static_cast<BYTE*>(locked.pBits)[y * locked.Pitch + x]; };
    EXPECT_EQ(at(20, 20), 10);
    EXPECT_EQ(at(20, 230), 90);
    EXPECT_EQ(at(230, 20), 170);
    EXPECT_EQ(at(230, 230), 250);
    EXPECT_EQ(at(0, 0), 10);
    EXPECT_EQ(at(255, 255), 250);
    texture->UnlockRect(0);
    SafeRelease(texture);
}

TEST_F(TextureFileTest, BadFilesFailWithoutATexture)
{
    const std::vector<BYTE> good = GreyBmp(16, 16, [](int, int) { return BYTE{100}; });
    // The eight signature bytes, then the length 13 and the type of the IHDR chunk, but none of
    // its data.
    std::vector<BYTE> pngSignatureOnly = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    std::vector<BYTE> randomBytes(4096);
    // A fixed start value gives the same bytes on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps by definition, and the byte comes from bits 16 to 23 because the
    // low bits of such a generator repeat after short cycles.
    unsigned state = 12345;
    for (BYTE& b : randomBytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<BYTE>(state >> 16);
    }
    // A PNG whose header claims 9000 x 9000 grey texels, more than the loader takes, and then ends.
    std::vector<BYTE> hugePng = pngSignatureOnly;
    // Completes the header chunk: width and height are big-endian 0x2328, or 35 * 256 + 40 = 9000,
    // then bit depth 8, colour type 0 and three zero method bytes. The last four bytes stand in
    // the place of the chunk's CRC.
    for (BYTE b : {0x00, 0x00, 0x23, 0x28, 0x00, 0x00, 0x23, 0x28, 8, 0, 0, 0, 0, 0, 0, 0, 0})
        hugePng.push_back(b);
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        // False leaves the file uncreated, so that the load meets a path that doesn't exist.
        bool write;
    };
    const std::vector<Case> cases = {
        {"missing.bmp", {}, false},
        {"empty.bmp", {}, true},
        {"truncated.png", pngSignatureOnly, true},
        {"truncated.bmp", std::vector<BYTE>(good.begin(), good.begin() + 100), true},
        {"random.bin", randomBytes, true},
        {"huge.bmp", GreyBmp(4, 4, [](int, int) { return BYTE{1}; }, 100000, 100000), true},
        {"huge.png", hugePng, true},
        {"text.bmp", std::vector<BYTE>{'h', 'e', 'l', 'l', 'o'}, true},
    };
    for (const Case& c : cases) {
        const std::string path = c.write ? Write(c.name, c.bytes) : (directory / c.name).string();
        // Starts from a non-null pointer that is never dereferenced. The null check below then
        // proves that the failing loader cleared the output itself, which a pointer starting as
        // null couldn't show.
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(this);
        const HRESULT hr = LoadAsHeightMap(path, 256, &texture);
        EXPECT_TRUE(FAILED(hr)) << c.name;
        EXPECT_EQ(texture, nullptr) << c.name;
        // The short call picks size, format and levels by default, so each bad file also goes
        // through a load with no requested size.
        IDirect3DTexture9* plain = nullptr;
        EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device, path.c_str(), &plain))) << c.name;
        EXPECT_EQ(plain, nullptr);
    }
    IDirect3DTexture9* texture = nullptr;
    // A directory exists and has a name like any file, but holds no image; a null path has to come
    // back as an error as well.
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device, directory.string().c_str(), &texture)));
    EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device, nullptr, &texture)));
}

TEST_F(TextureFileTest, EveryCutOfAValidFileFailsCleanly)
{
    IDirect3DTexture9* original = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 24, 24, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &original), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(original->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Runs over whole rows including any padding, 24 * Pitch bytes in all. The varied bytes give
    // the PNG real pixel data to lose when it is cut.
    for (int i = 0; i < 24 * locked.Pitch; ++i)
        static_cast<BYTE*>(locked.pBits)[i] = static_cast<BYTE>(i * 37);
    original->UnlockRect(0);
    const std::string pngPath = (directory / "whole.png").string();
    ASSERT_EQ(D3DXSaveTextureToFileA(pngPath.c_str(), D3DXIFF_PNG, original, nullptr), D3D_OK);
    SafeRelease(original);
    std::ifstream in(pngPath, std::ios::binary);
    const std::vector<BYTE> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Also protects the subtraction below: the size is unsigned, so for a file under 12 bytes the
    // result would wrap to a huge limit and the loop would read past the vector.
    ASSERT_GT(png.size(), 100u);
    const auto product = [](int x, int y) { return static_cast<BYTE>(x * y); };
    const std::vector<BYTE> bmp = GreyBmp(24, 24, product);
    const std::vector<BYTE> topDownBmp = GreyBmp(24, 24, product, 0, 0, RowOrder::TopDown);

    // A PNG's closing 12-byte IEND chunk carries no pixels; every cut before it loses some.
    const size_t pngPixelsEnd = png.size() - 12;
    // Each pair holds a pointer to the whole file, which avoids copying it, and the length below
    // which a load must fail. For the BMPs that is the full size, since their last bytes are
    // pixels.
    for (const auto& [whole, mustFailBelow] : {std::pair{&png, pngPixelsEnd}, std::pair{&bmp, bmp.size()},
                                                std::pair{&topDownBmp, topDownBmp.size()}}) {
        // Starts with an empty file, then cuts at 7, 14, 21 and so on. The odd step falls at
        // varying offsets within header fields and rows while keeping the number of loads down.
        for (size_t length = 0; length < mustFailBelow; length += 7) {
            const std::string path =
                Write("cut.img", std::vector<BYTE>(whole->begin(), whole->begin() + static_cast<long>(length)));
            IDirect3DTexture9* texture = nullptr;
            EXPECT_TRUE(FAILED(LoadAsHeightMap(path, 32, &texture))) << "cut at " << length;
            EXPECT_EQ(texture, nullptr);
            SafeRelease(texture);
        }
        IDirect3DTexture9* texture = nullptr;
        // The uncut file has to load with the same settings; otherwise the failures above could
        // come from the format or the scaling instead of the cuts.
        EXPECT_EQ(LoadAsHeightMap(Write("whole.img", *whole), 32, &texture), D3D_OK);
        SafeRelease(texture);
    }
}

TEST_F(TextureFileTest, SavedTexturesLoadBackTexelForTexel)
{
    struct Case {
        D3DFORMAT format;
        // X8R8G8B8 comes back as A8R8G8B8, so the format after loading is listed apart from the
        // one saved.
        D3DFORMAT loadedFormat;
        bool keepsAlpha;
    };
    for (const Case& c : {Case{D3DFMT_L8, D3DFMT_L8, false}, Case{D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, true},
                          Case{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, false}}) {
        IDirect3DTexture9* original = nullptr;
        // 33 x 17 is no power of two in either direction, so a loader that rounded sizes up would
        // fail the size checks below.
        ASSERT_EQ(D3DXCreateTexture(device, 33, 17, 1, D3DUSAGE_DYNAMIC, c.format, D3DPOOL_DEFAULT, &original), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(original->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const int bytes = c.format == D3DFMT_L8 ? 1 : 4;
        // Fills only the texels and steps by Pitch, since a row in memory may be longer than 33 *
        // bytes. In the four-byte formats neighbouring channels differ by 11, so swapped channels
        // would be noticed.
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 33 * bytes; ++x)
                static_cast<BYTE*>(locked.pBits)[y * locked.Pitch + x] = static_cast<BYTE>(x * 11 + y * 13 + 1);
        original->UnlockRect(0);

        const std::string path = (directory / "saved.png").string();
        ASSERT_EQ(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_PNG, original, nullptr), D3D_OK);
        IDirect3DTexture9* loaded = nullptr;
        D3DXIMAGE_INFO info{};
        // Takes size and format from the file and turns filtering off. No scaling or mip
        // generation touches the texels, which is what allows an exact comparison.
        ASSERT_EQ(D3DXCreateTextureFromFileExA(device, path.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0,
                                               D3DFMT_FROM_FILE, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                               0, &info, nullptr, &loaded),
                  D3D_OK);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(loaded->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, c.loadedFormat);
        ASSERT_EQ(desc.Width, 33u);
        ASSERT_EQ(desc.Height, 17u);
        D3DLOCKED_RECT back{};
        // The pitches of the two textures may differ, so each side of the comparison uses its own.
        ASSERT_EQ(loaded->LockRect(0, &back, nullptr, D3DLOCK_READONLY), D3D_OK);
        ASSERT_EQ(original->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 17; ++y) {
            for (int x = 0; x < 33 * bytes; ++x) {
                // Byte 3 of each four-byte texel is alpha, or the unused X byte. In the X8 case it
                // must come back opaque: at x = 3, y = 0 the original holds 3 * 11 + 1 = 34, but
                // 255 is expected. In the A8 case the 34 must survive, along with the colours
                // beside it.
                const BYTE expected = (!c.keepsAlpha && bytes == 4 && x % 4 == 3)
                                          ? 0xFF
                                          : static_cast<BYTE*>(locked.pBits)[y * locked.Pitch + x];
                ASSERT_EQ(static_cast<BYTE*>(back.pBits)[y * back.Pitch + x], expected) << c.format << " " << x;
            }
        }
        loaded->UnlockRect(0);
        original->UnlockRect(0);
        SafeRelease(loaded);
        SafeRelease(original);
    }
}

TEST_F(TextureFileTest, DefaultLoadMakesAFullChainInTheFileFormat)
{
    const std::string path = Write("plain.bmp", GreyBmp(64, 32, [](int x, int) { return static_cast<BYTE>(x * 4); }));
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(device, path.c_str(), &texture), D3D_OK);
    // The longer side sets the count: 64, 32, 16, 8, 4, 2, 1 makes seven levels.
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    SafeRelease(texture);
}

TEST_F(TextureFileTest, SavingToAMissingFolderFails)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 4, 4, 1, 0, D3DFMT_L8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Neither folder is created, so the save also shows that missing parents aren't made on the
    // way.
    const std::string path = (directory / "no" / "such" / "file.png").string();
    EXPECT_TRUE(FAILED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_PNG, texture, nullptr)));
    EXPECT_TRUE(FAILED(D3DXSaveTextureToFileA(nullptr, D3DXIFF_PNG, texture, nullptr)));
    // A failed save leaves the texture unlocked.
    D3DLOCKED_RECT locked{};
    // A level that is already locked refuses a second lock, so D3D_OK here means that neither
    // failed save kept one.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    texture->UnlockRect(0);
    SafeRelease(texture);
}

// The texel at x, y of level 0 of an L8 texture.
BYTE TexelOf(IDirect3DTexture9* texture, int x, int y)
{
    // Locks for reading only, because a lock for writing would make the texture give up storage it
    // shares with another load of the same file. The level must not be locked by the caller, since
    // locks don't nest.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const BYTE value = static_cast<const BYTE*>(locked.pBits)[y * locked.Pitch + x];
    texture->UnlockRect(0);
    return value;
}

bool SharesLevelZero(IDirect3DTexture9* a, IDirect3DTexture9* b)
{
    // Goes behind the interface to compare the bits of both levels directly, so the check itself
    // takes no lock and can't disturb the sharing.
    return AsTexture(a)->LevelAt(0).bits == AsTexture(b)->LevelAt(0).bits;
}

TEST_F(TextureFileTest, AFileLoadedAgainUnchangedSharesItsLevelsUntilATextureWritesThem)
{
    // For 16 x 16 this gives each texel its own value from 0 to 255, for example 5 + 16 * 3 = 53
    // at (5, 3), so a misplaced texel can't pass for the right one.
    const auto ramp = [](int x, int y) { return static_cast<BYTE>(x + 16 * y); };
    const std::string path = Write("shared.bmp", GreyBmp(16, 16, ramp));
    IDirect3DTexture9* first = nullptr;
    IDirect3DTexture9* second = nullptr;
    IDirect3DTexture9* smaller = nullptr;
    ASSERT_EQ(LoadAsHeightMap(path, 16, &first), D3D_OK);
    ASSERT_EQ(LoadAsHeightMap(path, 16, &second), D3D_OK);
    ASSERT_EQ(LoadAsHeightMap(path, 8, &smaller), D3D_OK);
    EXPECT_TRUE(SharesLevelZero(first, second));
    EXPECT_FALSE(SharesLevelZero(first, smaller)) << "other settings make another image";
    EXPECT_EQ(TexelOf(second, 5, 3), ramp(5, 3));

    D3DLOCKED_RECT locked{};
    // Flags of 0 ask for a writable lock, which is where the second texture has to part from the
    // first. Texel (0, 0) goes from 0 to 200 there and must stay 0 in the first.
    ASSERT_EQ(second->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<BYTE*>(locked.pBits)[0] = 200;
    second->UnlockRect(0);
    EXPECT_EQ(TexelOf(second, 0, 0), 200);
    EXPECT_EQ(TexelOf(first, 0, 0), ramp(0, 0)) << "a write stays in the texture that made it";
    IDirect3DTexture9* third = nullptr;
    // Loading once more after the write shows that the 200 didn't reach the image that later loads
    // share, and that this image is still the one the first texture uses.
    ASSERT_EQ(LoadAsHeightMap(path, 16, &third), D3D_OK);
    EXPECT_EQ(TexelOf(third, 0, 0), ramp(0, 0));
    EXPECT_TRUE(SharesLevelZero(first, third));
    SafeRelease(first);
    SafeRelease(second);
    SafeRelease(smaller);
    SafeRelease(third);
}

TEST_F(TextureFileTest, AFileChangedOnDiskIsReadAfresh)
{
    // At x = 3 the three images hold 3, 252 and 77, so each check tells which version of the file
    // was read.
    const auto ramp = [](int x, int) { return static_cast<BYTE>(x); };
    const auto inverse = [](int x, int) { return static_cast<BYTE>(255 - x); };
    const auto flat = [](int, int) { return BYTE{77}; };
    const std::string path = Write("changing.bmp", GreyBmp(16, 16, ramp));
    IDirect3DTexture9* before = nullptr;
    ASSERT_EQ(LoadAsHeightMap(path, 16, &before), D3D_OK);

    // Rewritten in place with the same size (a later edit), then replaced by another file.
    const auto modified = fs::last_write_time(path);
    Write("changing.bmp", GreyBmp(16, 16, inverse));
    // Two quick writes can end up with the same timestamp on a file system with coarse times.
    // Moving the time on by a second makes the change visible even though path and size are the
    // same.
    fs::last_write_time(path, modified + std::chrono::seconds(1));
    IDirect3DTexture9* rewritten = nullptr;
    ASSERT_EQ(LoadAsHeightMap(path, 16, &rewritten), D3D_OK);
    EXPECT_EQ(TexelOf(rewritten, 3, 0), inverse(3, 0));
    // The texture loaded earlier keeps its texels; rereading the file must not reach into it.
    EXPECT_EQ(TexelOf(before, 3, 0), ramp(3, 0));

    const std::string replacement = Write("replacement.bmp", GreyBmp(16, 16, flat));
    // Renaming over an existing path replaces it on POSIX, so the name now leads to a different
    // file of equal size.
    fs::rename(replacement, path);
    IDirect3DTexture9* replaced = nullptr;
    ASSERT_EQ(LoadAsHeightMap(path, 16, &replaced), D3D_OK);
    EXPECT_EQ(TexelOf(replaced, 3, 0), flat(3, 0));

    fs::remove(path);
    IDirect3DTexture9* gone = nullptr;
    // The replaced texture is still alive with this file's image, yet the load has to fail: texels
    // in memory must not stand in for a file that is gone.
    EXPECT_TRUE(FAILED(LoadAsHeightMap(path, 16, &gone))) << "a deleted file fails as before";
    EXPECT_EQ(gone, nullptr);
    SafeRelease(before);
    SafeRelease(rewritten);
    SafeRelease(replaced);
}

}  // namespace

TEST_F(TextureFileTest, ASaveTheDiskCutsShortLeavesTheFileThatWasThere)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A scattered pattern, so that the PNG doesn't compress to less than the limit set below; a
    // smaller file would be saved in full and test nothing.
    for (int i = 0; i < 64 * locked.Pitch; ++i)
        static_cast<BYTE*>(locked.pBits)[i] = static_cast<BYTE>(i * 7919 >> 3);
    texture->UnlockRect(0);
    const std::vector<BYTE> earlier = GreyBmp(8, 8, [](int x, int y) { return static_cast<BYTE>(x + y); });
    // The file holds BMP bytes under a PNG name, which doesn't matter here: it is only compared
    // byte for byte and never loaded.
    const std::string path = Write("map.png", earlier);

    // The disk has room for 512 more bytes in any one file, fewer than the PNG needs.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Exceeding the limit normally raises SIGXFSZ, which ends the process. With the signal
    // ignored, the write fails with an error that the save can report.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    // Lowers only the soft limit. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and handler are restored. A fatal
    // assertion in between would return early and leave the limit on for later tests, and test
    // output going to a file would be subject to it too.
    const HRESULT saved = D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_PNG, texture, nullptr);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    SafeRelease(texture);

    EXPECT_TRUE(FAILED(saved));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), earlier);
    // One entry means that only map.png remains, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1) << "a partial file was left";
}

TEST_F(TextureFileTest, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
    const fs::path pipe = directory / "hm.bmp";
    // Opening a pipe for reading normally blocks until someone opens it for writing, which nobody
    // does here. A loader that simply opened the path would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    IDirect3DTexture9* texture = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FAILED(LoadAsHeightMap(pipe.string(), 32, &texture)));
    // Checks the reason as well as the failure, since a pipe could also be turned away later as an
    // unreadable image.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("hm.bmp: not a regular file"), std::string::npos);
    EXPECT_EQ(texture, nullptr);
}
