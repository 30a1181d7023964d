// The D3DX texture helpers: creation with D3DX's defaults, loading an image file into a texture
// (scaled, converted, with a mip chain) and saving level 0 to an image file. They work through
// the device's interface and this layer's texture object, so they serve the null device and the
// GL device alike. A file loaded again unchanged shares the levels loaded before.
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/LoadedImageCache.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/TextureFileProblem.h"
#include "platform/system/DurableFile.h"
#include "platform/system/InputFile.h"

namespace {

// Turns image files into filled textures and back. A load first asks the cache of loaded images;
// on a miss it reads the file, probes the header, decodes, then resizes and stores one mip level
// after another, and last records the levels for the next load. A save copies level 0 out under a
// lock, encodes it in memory and then replaces the file. Failures come back as an HRESULT, with
// the reason kept in a string per thread that a load clears on entry.
constexpr UINT kDefaultTextureSide = 256;
// A mip count equal to this marker gives a texture with a single level.
constexpr UINT kMipLevelsFromFile = 0xFFFFFFFDu;
// Image files beyond this many bytes are refused before they are read.
constexpr std::size_t kMaxImageFileBytes = 512ull * 1024 * 1024;

// One string per thread, so loads running on two threads do not overwrite each other's reason.
thread_local std::string lastProblem;

// Keeps the reason for LastTextureFileProblem and prints it too. A null file name is replaced
// before printing, since a null for %s is undefined.
void Complain(const char* function, const char* file, const std::string& reason)
{
    lastProblem = reason;
    std::fprintf(stderr, "%s: %s: %s\n", function, file ? file : "(null)", reason.c_str());
}

// The smallest power of two not below value: 300 gives 512, 256 stays 256, and 0 and 1 both give
// 1.
UINT RoundUpToPowerOfTwo(UINT value)
{
    UINT power = 1;
    // The second test ends the loop at the top bit; one more doubling would wrap to 0 and the loop
    // would never finish.
    while (power < value && power < 0x80000000u)
        power *= 2;
    return power;
}

// For an image 300 wide, D3DX_DEFAULT or 0 gives 512, D3DX_DEFAULT_NONPOW2 gives 300, and an
// explicit 200 stays 200.
UINT ChooseSide(UINT requested, int fromFile)
{
    if (requested == D3DX_DEFAULT_NONPOW2)
        return static_cast<UINT>(fromFile);
    if (requested == 0 || requested == D3DX_DEFAULT)
        return RoundUpToPowerOfTwo(static_cast<UINT>(fromFile));
    return requested;
}

// D3DX falls back to the nearest format the device can hold when asked for another one.
D3DFORMAT SupportedOrClosest(D3DFORMAT format)
{
    return IsTextureFormat(format) ? format : D3DFMT_A8R8G8B8;
}

// The low byte picks the filter and the flag bits above it have no effect. D3DX_FILTER_NONE still
// maps to point sampling, because a level of another size has to be filled from something. Filters
// not listed end as Triangle.
ResizeFilter FilterFor(DWORD filter)
{
    switch (filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF)) {
    case D3DX_FILTER_NONE:
    case D3DX_FILTER_POINT:
        return ResizeFilter::Point;
    case D3DX_FILTER_BOX:
        return ResizeFilter::Box;
    default:
        return ResizeFilter::Triangle;
    }
}

// Level memory in the texture's format, from an RGBA or grey image of the same size.
void StoreImage(const DecodedImage& image, D3DFORMAT format, D3DCOLOR colorKey, const D3DLOCKED_RECT& locked)
{
    // The loops run over the image's size, so the caller must have resized it to the level's size
    // first.
    for (int y = 0; y < image.height; ++y) {
        // Steps by Pitch, not by width, as a locked row may be longer than its texels.
        BYTE* row = static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
        const BYTE* source = &image.pixels[static_cast<size_t>(y) * image.width * image.channels];
        for (int x = 0; x < image.width; ++x) {
            const BYTE* texel = source + static_cast<size_t>(x) * image.channels;
            switch (format) {
            case D3DFMT_L8:
                row[x] = texel[0];
                break;
            case D3DFMT_A8:
                // Needs a four-channel image; the loader decodes to one channel for L8 alone.
                row[x] = texel[3];
                break;
            default: {
                // X8R8G8B8 has no alpha, so its spare byte is stored as opaque whatever the file
                // held.
                const BYTE alpha = format == D3DFMT_X8R8G8B8 ? 0xFF : texel[3];
                D3DCOLOR value = D3DCOLOR_ARGB(alpha, texel[0], texel[1], texel[2]);
                // A key of 0 turns keying off. The comparison uses the file's own alpha, even for
                // X8R8G8B8: key 0xFFFF00FF clears opaque magenta but not magenta with alpha 0x80.
                // A match zeroes all four bytes.
                if (colorKey != 0 && D3DCOLOR_ARGB(texel[3], texel[0], texel[1], texel[2]) == colorKey)
                    value = 0;
                BYTE* out = row + static_cast<size_t>(x) * 4;
                // Lowest byte first, so memory holds blue, green, red, alpha: 0xFFFF8000 is stored
                // as 00 80 FF FF.
                out[0] = static_cast<BYTE>(value);
                out[1] = static_cast<BYTE>(value >> 8);
                out[2] = static_cast<BYTE>(value >> 16);
                out[3] = static_cast<BYTE>(value >> 24);
            }
            }
        }
    }
}

// A texture sharing the levels of an image loaded before from the same, unchanged file.
HRESULT CreateFromLoadedImage(IDirect3DDevice9* device, const LoadedImage& image, DWORD usage, D3DPOOL pool,
                              D3DXIMAGE_INFO* srcInfo, IDirect3DTexture9** texture)
{
    IDirect3DTexture9* made = nullptr;
    // Size, format and level count come from the record, so there is one shared block for each
    // level. Usage and pool come from this call, as they are not among the settings the cache is
    // searched by.
    HRESULT hr = device->CreateTexture(image.width, image.height, static_cast<UINT>(image.levels.size()), usage,
                                       image.format, pool, &made, nullptr);
    if (FAILED(hr))
        return hr;
    hr = AsTexture(made)->ShareLevels(image.levels);
    if (FAILED(hr)) {
        // The caller's pointer is not yet written, so the half-made texture is dropped here.
        made->Release();
        return hr;
    }
    if (srcInfo)
        *srcInfo = image.info;
    *texture = made;
    return D3D_OK;
}

// What the cache keeps of a texture just filled from a file: its levels, shared.
LoadedImage RecordOf(IDirect3DTexture9* texture, const D3DXIMAGE_INFO& info)
{
    // Size and format are read from the finished texture, not from the request, so the record
    // holds them after rounding and format replacement.
    const Texture& made = *AsTexture(texture);
    LoadedImage image;
    image.info = info;
    image.width = made.LevelAt(0).width;
    image.height = made.LevelAt(0).height;
    image.format = made.Format();
    for (UINT level = 0; level < made.LevelCount(); ++level)
        image.levels.push_back(made.LevelAt(level).bits);
    return image;
}

}  // namespace

// Returns a copy of the calling thread's reason; it is empty after a load that succeeded.
std::string LastTextureFileProblem()
{
    return lastProblem;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    if (width == 0 || width == D3DX_DEFAULT)
        width = kDefaultTextureSide;
    if (height == 0 || height == D3DX_DEFAULT)
        height = kDefaultTextureSide;
    // Zero levels asks CreateTexture for the full chain down to 1 x 1: nine levels for 256 x 256.
    if (mipLevels == D3DX_DEFAULT)
        mipLevels = 0;
    return device->CreateTexture(width, height, mipLevels, usage, SupportedOrClosest(format), pool, texture,
                                 nullptr);
}

// With these defaults the sides are rounded up, so a 300 x 200 file becomes a 512 x 256 texture.
// Callers who need the exact size pass D3DX_DEFAULT_NONPOW2 to the longer form.
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, IDirect3DTexture9** texture)
{
    return D3DXCreateTextureFromFileExA(device, srcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                        nullptr, texture);
}

// The result pointer is nulled on entry and set once the levels are filled, so a failed load
// leaves null there. The image info is written on success only, and the palette argument is
// ignored.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY*, IDirect3DTexture9** texture)
{
    static constexpr const char* kFunction = "D3DXCreateTextureFromFileExA";
    lastProblem.clear();
    if (texture)
        *texture = nullptr;
    if (!device || !srcFile || !texture) {
        lastProblem = "invalid call";
        return D3DERR_INVALIDCALL;
    }

    // Captured before the defaults are resolved: mipLevels is rewritten further down, and a later
    // call with the same arguments must find the same settings.
    const ImageLoadSettings settings{width, height, mipLevels, format, filter, mipFilter, colorKey};
    FileIdentity identity;
    // Taken before the bytes are read, so a file replaced in between is recorded under its earlier
    // identity. If no identity can be read, the load goes on without the cache.
    const bool identified = ReadFileIdentity(srcFile, identity);
    if (identified) {
        if (const auto loaded = FindLoadedImage(srcFile, identity, settings)) {
            const HRESULT hr = CreateFromLoadedImage(device, *loaded, usage, pool, srcInfo, texture);
            if (FAILED(hr))
                Complain(kFunction, srcFile, "cannot create the texture");
            // A hit ends the load either way; a failure here does not fall back to decoding the
            // file.
            return hr;
        }
    }

    std::vector<BYTE> file;
    std::string reason;
    ImageHeader header;
    if (!ReadRegularFile(srcFile, kMaxImageFileBytes, file, reason)) {
        Complain(kFunction, srcFile, reason);
        return D3DXERR_INVALIDDATA;
    }
    if (!ProbeImage(file, header, reason)) {
        Complain(kFunction, srcFile, reason);
        return D3DXERR_INVALIDDATA;
    }
    // Checked before decoding, so a header that lies about its size costs nothing.
    if (static_cast<unsigned long long>(header.width) * static_cast<unsigned long long>(header.height) >
        D3DX_MAX_IMAGE_TEXELS) {
        // The product above is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and
        // pass.
        Complain(kFunction, srcFile, "the image is larger than the loader accepts");
        return D3DXERR_INVALIDDATA;
    }

    // Used for the reported info alone. A three-channel file is reported as R8G8B8 although its
    // texture gets four bytes per texel.
    const D3DFORMAT fileFormat = header.channels == 1   ? D3DFMT_L8
                                 : header.channels == 3 ? D3DFMT_R8G8B8
                                                        : D3DFMT_A8R8G8B8;
    const bool formatFromFile = format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE;
    const D3DFORMAT textureFormat = formatFromFile ? (header.channels == 1 ? D3DFMT_L8 : D3DFMT_A8R8G8B8)
                                                   : SupportedOrClosest(format);
    const UINT textureWidth = ChooseSide(width, header.width);
    const UINT textureHeight = ChooseSide(height, header.height);
    if (mipLevels == D3DX_DEFAULT)
        mipLevels = 0;
    else if (mipLevels == kMipLevelsFromFile)
        mipLevels = 1;

    DecodedImage image;
    try {
        // The channel count must match what StoreImage reads: one for L8, four for the rest.
        if (!DecodeImage(file, textureFormat == D3DFMT_L8 ? 1 : 4, image, reason)) {
            Complain(kFunction, srcFile, reason);
            return D3DXERR_INVALIDDATA;
        }
        file = {};

        IDirect3DTexture9* made = nullptr;
        HRESULT hr = device->CreateTexture(textureWidth, textureHeight, mipLevels, usage, textureFormat, pool, &made,
                                           nullptr);
        if (FAILED(hr)) {
            Complain(kFunction, srcFile, "cannot create the texture");
            return hr;
        }
        const DWORD levelCount = made->GetLevelCount();
        // Each level is scaled from the one before, as image is overwritten: 512 x 256, then 256 x
        // 128, down to 1 x 1. The first uses filter, the others mipFilter. A level already of the
        // right size is not filtered.
        for (DWORD level = 0; level < levelCount && SUCCEEDED(hr); ++level) {
            D3DSURFACE_DESC desc{};
            made->GetLevelDesc(level, &desc);
            const ResizeFilter levelFilter = FilterFor(level == 0 ? filter : mipFilter);
            if (static_cast<UINT>(image.width) != desc.Width || static_cast<UINT>(image.height) != desc.Height)
                image = ResizeImage(image, static_cast<int>(desc.Width), static_cast<int>(desc.Height), levelFilter);
            D3DLOCKED_RECT locked{};
            hr = made->LockRect(level, &locked, nullptr, 0);
            if (SUCCEEDED(hr)) {
                StoreImage(image, textureFormat, colorKey, locked);
                made->UnlockRect(level);
            }
        }
        if (FAILED(hr)) {
            made->Release();
            Complain(kFunction, srcFile, "cannot fill the texture");
            return hr;
        }
        *texture = made;
    } catch (const std::bad_alloc&) {
        Complain(kFunction, srcFile, "out of memory");
        return E_OUTOFMEMORY;
    }

    // Describes the file, not the texture: 300 x 200 even when the sides were rounded up to 512 x
    // 256.
    const D3DXIMAGE_INFO info{static_cast<UINT>(header.width), static_cast<UINT>(header.height), 1, 1, fileFormat,
                              D3DRTYPE_TEXTURE, header.fileFormat};
    if (srcInfo)
        *srcInfo = info;
    if (identified) {
        try {
            // Runs once every level is filled and unlocked, so a partly filled texture is never
            // recorded.
            RememberLoadedImage(srcFile, identity, settings, RecordOf(*texture, info));
        } catch (const std::bad_alloc&) {
            // Only the next load's speed is lost.
        }
    }
    return D3D_OK;
}

HRESULT D3DXSaveTextureToFileA(LPCSTR destFile, D3DXIMAGE_FILEFORMAT format, IDirect3DTexture9* texture,
                               const PALETTEENTRY*)
{
    static constexpr const char* kFunction = "D3DXSaveTextureToFileA";
    if (!destFile || !texture)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc)))
        return D3DERR_INVALIDCALL;
    // A8 is saved as a grey image whose brightness is the alpha; X8R8G8B8 drops its spare byte.
    const int channels = desc.Format == D3DFMT_L8 || desc.Format == D3DFMT_A8 ? 1
                         : desc.Format == D3DFMT_X8R8G8B8                     ? 3
                                                                              : 4;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) {
        Complain(kFunction, destFile, "the texture is locked");
        return D3DERR_INVALIDCALL;
    }
    std::vector<BYTE> file;
    bool encoded = false;
    try {
        // Rows are packed without the lock's padding. The cast comes first so that the product is
        // computed as size_t.
        std::vector<BYTE> pixels(static_cast<size_t>(desc.Width) * desc.Height * channels);
        for (UINT y = 0; y < desc.Height; ++y) {
            const BYTE* row = static_cast<const BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch;
            BYTE* out = &pixels[static_cast<size_t>(y) * desc.Width * channels];
            for (UINT x = 0; x < desc.Width; ++x) {
                if (channels == 1) {
                    out[x] = row[x];
                    continue;
                }
                const BYTE* bgra = row + static_cast<size_t>(x) * 4;
                BYTE* rgba = out + static_cast<size_t>(x) * channels;
                // Swaps blue and red back, undoing the order StoreImage writes.
                rgba[0] = bgra[2];
                rgba[1] = bgra[1];
                rgba[2] = bgra[0];
                if (channels == 4)
                    rgba[3] = bgra[3];
            }
        }
        // The pixels are now a separate copy, so the texture need not stay locked while encoding.
        texture->UnlockRect(0);
        encoded = EncodeImage(format, static_cast<int>(desc.Width), static_cast<int>(desc.Height), channels,
                              pixels.data(), static_cast<int>(desc.Width) * channels, file);
    } catch (const std::bad_alloc&) {
        texture->UnlockRect(0);
        Complain(kFunction, destFile, "out of memory");
        return E_OUTOFMEMORY;
    }
    // Encoding finishes in memory before the destination is touched, so a format that cannot be
    // written leaves an existing file as it was.
    if (!encoded) {
        Complain(kFunction, destFile, "the file format cannot be written");
        return D3DERR_INVALIDCALL;
    }
    // Under a hidden name first: a full disk never leaves a cut-off file under the one asked for.
    std::string error;
    if (!ReplaceFileDurably(destFile, file.data(), file.size(), error)) {
        Complain(kFunction, destFile, "cannot write the file (" + error + ")");
        return E_FAIL;
    }
    return D3D_OK;
}
