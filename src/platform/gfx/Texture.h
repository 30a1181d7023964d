// The texture object: every level lives in CPU memory, so locks need no GL context and the
// null device can hold textures. GL storage is made and refreshed by the GL side, which reads
// each level's revision to know what changed since its last upload.
#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/D3D9.h"

// Whatever a drawing back end keeps for a texture (its GL name, the revisions it uploaded).
class TextureGpuCache {
public:
    virtual ~TextureGpuCache() = default;
};

// A level's memory. Textures loaded from one unchanged image file share it until one of them
// locks it for writing, which gives that texture a copy of its own first.
using LevelBits = std::shared_ptr<std::vector<BYTE>>;

class Texture final : public IDirect3DTexture9 {
public:
    struct Level {
        UINT width = 0;
        UINT height = 0;
        UINT pitch = 0;
        LevelBits bits;
        bool locked = false;
        bool lockedForWriting = false;
        // Bumped by every unlock that may have written; the GL side compares against it.
        unsigned revision = 1;
    };

    // levels 0 asks for the full chain down to 1 x 1. Fails with D3DERR_INVALIDCALL on a bad
    // size or format (render targets: A8R8G8B8 or X8R8G8B8 in D3DPOOL_DEFAULT), E_OUTOFMEMORY
    // when the levels cannot be allocated.
    static HRESULT Create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          Texture** texture);

    HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    DWORD GetLevelCount() override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    void GenerateMipSubLevels() override;

    // Takes `shared` as the levels' memory, one buffer per level of this texture's sizes.
    // D3DERR_INVALIDCALL (and nothing changed) when the count or a size does not match.
    HRESULT ShareLevels(const std::vector<LevelBits>& shared);

    D3DFORMAT Format() const { return format; }
    // Drawn into by the device; its levels have no CPU memory (`bits` is null).
    bool IsRenderTarget() const { return (usage & D3DUSAGE_RENDERTARGET) != 0; }
    // Bumped by each GenerateMipSubLevels; the GL side filters the levels when it differs.
    unsigned MipRevision() const { return mipRevision; }
    const Level& LevelAt(UINT level) const { return levels[level]; }
    UINT LevelCount() const { return static_cast<UINT>(levels.size()); }

    TextureGpuCache* GpuCache() const { return gpuCache.get(); }
    void SetGpuCache(std::unique_ptr<TextureGpuCache> cache) { gpuCache = std::move(cache); }

private:
    Texture(D3DFORMAT format, DWORD usage, D3DPOOL pool) : format(format), usage(usage), pool(pool) {}
    ~Texture() override = default;

    D3DFORMAT format;
    DWORD usage;
    D3DPOOL pool;
    std::vector<Level> levels;
    unsigned mipRevision = 0;
    std::unique_ptr<TextureGpuCache> gpuCache;
};

// The texture behind an interface pointer this layer handed out, or null.
inline Texture* AsTexture(IDirect3DTexture9* texture) { return static_cast<Texture*>(texture); }
