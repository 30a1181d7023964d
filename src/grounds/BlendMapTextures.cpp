/*
 * Turns painted blend images into three device textures with one level each, swapping red and blue
 * on the way because the texture format stores blue first. MakeBlendMaps checks the input and
 * calls MakeBlendTexture once per map. The result is all three textures or none.
 */
#include "grounds/BlendMapTextures.h"

#include <array>

#include "platform/gfx/D3DX9.h"

namespace {

// Expects the chosen map to hold width x height x 3 bytes. The managed pool lets the texture
// survive a device reset without being painted again.
IDirect3DTexture9* MakeBlendTexture(IDirect3DDevice9* device, const BlendImages& images, int map)
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTexture(device, static_cast<UINT>(images.width), static_cast<UINT>(images.height), 1, 0,
                                 D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)) ||
        !texture)
        return nullptr;
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || !locked.pBits) {
        SafeRelease(texture);
        return nullptr;
    }
    const std::vector<std::uint8_t>& rgb = images.rgb[static_cast<std::size_t>(map)];
    for (int z = 0; z < images.height; ++z) {
        // The texture's rows are Pitch bytes apart, the image's exactly three bytes a texel.
        auto* row = static_cast<BYTE*>(locked.pBits) + static_cast<std::ptrdiff_t>(z) * locked.Pitch;
        const std::uint8_t* from = rgb.data() + static_cast<std::size_t>(z) * images.width * 3;
        for (int x = 0; x < images.width; ++x) {
            // Memory order blue, green, red, alpha.
            row[4 * x] = from[3 * x + 2];
            row[4 * x + 1] = from[3 * x + 1];
            row[4 * x + 2] = from[3 * x];
            row[4 * x + 3] = 255;
        }
    }
    texture->UnlockRect(0);
    return texture;
}

}  // namespace

std::optional<std::array<IDirect3DTexture9*, 3>> MakeBlendMaps(IDirect3DDevice9* device, const BlendImages& images)
{
    if (!device || images.width < 1 || images.height < 1)
        return std::nullopt;
    std::array<IDirect3DTexture9*, 3> made{};
    for (int k = 0; k < 3; ++k) {
        made[static_cast<std::size_t>(k)] = MakeBlendTexture(device, images, k);
        if (!made[static_cast<std::size_t>(k)]) {
            // Entries not made yet are null from the initialisation, so the loop can run over all
            // three.
            for (IDirect3DTexture9*& texture : made)
                SafeRelease(texture);
            return std::nullopt;
        }
    }
    return made;
}
