// Texture levels in CPU memory with lock bookkeeping. Locks hand out the level memory itself:
// rows are `pitch` bytes apart and row 0 is texture coordinate v = 0.
#include "platform/gfx/Texture.h"

#include <algorithm>
#include <new>

#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/Surface.h"

namespace {

// Keeps a single level within what GL implementations accept and what fits in memory.
constexpr UINT kMaxTextureSide = 16384;

// Counts halvings of the longer side, rounding down, plus the level itself: 256 x 64 gives 9
// levels, and a side of 5 goes 5, 2, 1 for 3 levels.
UINT FullChainLength(UINT width, UINT height)
{
    UINT count = 1;
    for (UINT side = std::max(width, height); side > 1; side /= 2)
        ++count;
    return count;
}

}  // namespace

HRESULT Texture::Create(UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        Texture** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // A size of 0 marks a format that textures cannot hold, and it is refused together with bad
    // dimensions.
    const UINT bytesPerTexel = BytesPerTexel(format);
    if (bytesPerTexel == 0 || width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    if (renderTarget && (pool != D3DPOOL_DEFAULT || (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)))
        return D3DERR_INVALIDCALL;
    const UINT fullChain = FullChainLength(width, height);
    // A request for more levels than the chain has is cut to the full chain, not refused.
    if (levelCount == 0 || levelCount > fullChain)
        levelCount = fullChain;

    Texture* made = new (std::nothrow) Texture(format, usage, pool);
    if (!made)
        return E_OUTOFMEMORY;
    // Both the resize and the level buffers can throw. Releasing the half-built texture drops its
    // only reference and frees the levels made so far.
    try {
        made->levels.resize(levelCount);
        UINT w = width, h = height;
        for (Level& level : made->levels) {
            level.width = w;
            level.height = h;
            // Rows are packed without padding, so a level's buffer is exactly pitch times height.
            level.pitch = w * bytesPerTexel;
            if (!renderTarget)
                level.bits = std::make_shared<std::vector<BYTE>>(static_cast<size_t>(level.pitch) * h, BYTE{0});
            // Each side stops at 1 while the other keeps shrinking: 8 x 2 is followed by 4 x 1, 2
            // x 1 and 1 x 1.
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    } catch (const std::bad_alloc&) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    *texture = made;
    return D3D_OK;
}

// A level takes one lock at a time, and a render target's level has no memory to lock. All checks
// and the possible copy come before the level is marked, so a failed call leaves it unlocked.
HRESULT Texture::LockRect(UINT levelIndex, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags)
{
    if (levelIndex >= levels.size() || !lockedRect)
        return D3DERR_INVALIDCALL;
    Level& level = levels[levelIndex];
    if (level.locked || !level.bits)
        return D3DERR_INVALIDCALL;
    size_t offset = 0;
    if (rect) {
        const bool inside = rect->left >= 0 && rect->top >= 0 && rect->left < rect->right &&
                            rect->top < rect->bottom && static_cast<UINT>(rect->right) <= level.width &&
                            static_cast<UINT>(rect->bottom) <= level.height;
        if (!inside)
            return D3DERR_INVALIDCALL;
        // With 4 bytes per texel and a level 64 texels wide, the pitch is 256, and a rectangle
        // starting at left 3, top 2 begins at byte 2 * 256 + 3 * 4 = 524.
        offset = static_cast<size_t>(rect->top) * level.pitch + static_cast<size_t>(rect->left) * BytesPerTexel(format);
    }
    const bool forWriting = (flags & D3DLOCK_READONLY) == 0;
    // Another holder still uses this buffer, so a writer gets a private copy of the whole level,
    // even when it locks only a small rectangle. Read-only locks keep the shared memory. The copy
    // must be made before the pointer is handed out below.
    if (forWriting && level.bits.use_count() > 1) {
        try {
            level.bits = std::make_shared<std::vector<BYTE>>(*level.bits);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    level.locked = true;
    level.lockedForWriting = forWriting;
    // The step between rows is that of the full level, also when only a rectangle is locked.
    lockedRect->Pitch = static_cast<INT>(level.pitch);
    lockedRect->pBits = level.bits->data() + offset;
    return D3D_OK;
}

HRESULT Texture::ShareLevels(const std::vector<LevelBits>& shared)
{
    if (shared.size() != levels.size())
        return D3DERR_INVALIDCALL;
    // Everything is checked before anything is replaced, so a mismatch in a late level cannot
    // leave the texture half changed. A locked level is refused because its caller still holds a
    // pointer into the old buffer.
    for (size_t k = 0; k < levels.size(); ++k) {
        if (!shared[k] || !levels[k].bits || shared[k]->size() != levels[k].bits->size() || levels[k].locked)
            return D3DERR_INVALIDCALL;
    }
    for (size_t k = 0; k < levels.size(); ++k) {
        levels[k].bits = shared[k];
        // The contents are new although no lock took place, so the revision has to move for the GL
        // side to notice.
        ++levels[k].revision;
    }
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT levelIndex)
{
    if (levelIndex >= levels.size() || !levels[levelIndex].locked)
        return D3DERR_INVALIDCALL;
    Level& level = levels[levelIndex];
    level.locked = false;
    // A read-only lock leaves the revision alone and so causes no new upload.
    if (level.lockedForWriting)
        ++level.revision;
    level.lockedForWriting = false;
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT levelIndex, D3DSURFACE_DESC* desc)
{
    if (levelIndex >= levels.size() || !desc)
        return D3DERR_INVALIDCALL;
    const Level& level = levels[levelIndex];
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = level.width;
    desc->Height = level.height;
    return D3D_OK;
}

DWORD Texture::GetLevelCount()
{
    return static_cast<DWORD>(levels.size());
}

HRESULT Texture::GetSurfaceLevel(UINT levelIndex, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (levelIndex >= levels.size())
        return D3DERR_INVALIDCALL;
    // The surface starts with one reference, which passes to the caller, and it holds its own
    // reference to this texture until it is released.
    Surface* made = Surface::OfTextureLevel(this, levelIndex);
    if (!made)
        return E_OUTOFMEMORY;
    *surface = made;
    return D3D_OK;
}

// Filters nothing itself; it only records the request. Other textures, and render targets with a
// single level, ignore the call.
void Texture::GenerateMipSubLevels()
{
    if (IsRenderTarget() && (usage & D3DUSAGE_AUTOGENMIPMAP) && levels.size() > 1)
        ++mipRevision;
}
