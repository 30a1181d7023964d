// Four-byte texels only (the blend maps' formats); a level that cannot be locked ends the walk.
#include "editor/BlendMapMips.h"

#include <algorithm>

#include "editor/TextureLayer.h"

// Walks down the mip chain and makes each level's changed texels from the level just above, so a
// level has to be finished and unlocked before the next pass reads it. The rectangle shrinks with
// the levels, which keeps the work near the size of the change.
void UpdateSmallerLevels(IDirect3DTexture9* texture, const GridRect& changedTexels)
{
    if (!texture || changedTexels.Empty())
        return;
    GridRect rect = changedTexels;
    const DWORD levels = texture->GetLevelCount();
    for (DWORD level = 1; level < levels; ++level) {
        D3DSURFACE_DESC above{}, below{};
        if (FAILED(texture->GetLevelDesc(level - 1, &above)) || FAILED(texture->GetLevelDesc(level, &below)) ||
            TexelBytes(above.Format) != 4)
            return;
        // Corners are inclusive: columns 5 to 8 become 2 to 4, since texel 2 averages columns 4
        // and 5 and texel 4 averages 8 and 9.
        rect = ClipToGrid({rect.x0 / 2, rect.z0 / 2, rect.x1 / 2, rect.z1 / 2}, static_cast<int>(below.Width),
                          static_cast<int>(below.Height));
        if (rect.Empty())
            return;
        D3DLOCKED_RECT source{}, target{};
        if (FAILED(texture->LockRect(level - 1, &source, nullptr, D3DLOCK_READONLY)))
            return;
        if (FAILED(texture->LockRect(level, &target, nullptr, 0))) {
            texture->UnlockRect(level - 1);
            return;
        }
        const int lastX = static_cast<int>(above.Width) - 1, lastZ = static_cast<int>(above.Height) - 1;
        for (int z = rect.z0; z <= rect.z1; ++z) {
            const auto* row0 = static_cast<const BYTE*>(source.pBits) + static_cast<ptrdiff_t>(std::min(2 * z, lastZ)) * source.Pitch;
            const auto* row1 = static_cast<const BYTE*>(source.pBits) + static_cast<ptrdiff_t>(std::min(2 * z + 1, lastZ)) * source.Pitch;
            BYTE* out = static_cast<BYTE*>(target.pBits) + static_cast<ptrdiff_t>(z) * target.Pitch;
            for (int x = rect.x0; x <= rect.x1; ++x) {
                // On a level one texel wide both columns clamp to 0, so that texel counts twice
                // and nothing past the row is read.
                const int a = std::min(2 * x, lastX) * 4, b = std::min(2 * x + 1, lastX) * 4;
                // Adding 2 rounds to nearest: a sum of 10 gives 3, a sum of 9 gives 2.
                for (int c = 0; c < 4; ++c)
                    out[4 * x + c] = static_cast<BYTE>((row0[a + c] + row0[b + c] + row1[a + c] + row1[b + c] + 2) / 4);
            }
        }
        texture->UnlockRect(level);
        texture->UnlockRect(level - 1);
    }
}
