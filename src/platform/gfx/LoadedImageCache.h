// Images the D3DX loader has put into textures, kept by file and loading settings. Every scene
// build loads the same media again; an unchanged file then costs neither decoding nor scaling.
// A file is known by its device, inode, size and modification and status-change times, so one
// that changed on disk (or had its permissions changed) is read afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/D3DX9.h"
#include "platform/gfx/Texture.h"

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// False when the file cannot be examined (the loader then reports why it cannot read it).
bool ReadFileIdentity(const char* path, FileIdentity& identity);

// The loader's arguments that decide the texture's content.
struct ImageLoadSettings {
    UINT width = 0;
    UINT height = 0;
    UINT mipLevels = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD filter = 0;
    DWORD mipFilter = 0;
    D3DCOLOR colorKey = 0;

    bool operator==(const ImageLoadSettings&) const = default;
};

struct LoadedImage {
    D3DXIMAGE_INFO info{};
    UINT width = 0;
    UINT height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::vector<LevelBits> levels;
};

// The image last loaded from the file at `path` with `settings`, if the file is still `identity`.
std::shared_ptr<const LoadedImage> FindLoadedImage(const char* path, const FileIdentity& identity,
                                                   const ImageLoadSettings& settings);
// Keeps `image` (sharing its level memory), replacing what the same path and settings held.
// The least recently used images go when the kept ones pass a fixed budget.
void RememberLoadedImage(const char* path, const FileIdentity& identity, const ImageLoadSettings& settings,
                         LoadedImage image);
