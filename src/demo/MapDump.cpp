// -dumpmaps: the eight thumbnail textures written texel for texel as PNG files.
#include <filesystem>
#include <string>

#include "demo/Tavrune.h"
#include "diagnostics/Logger.h"

void Tavrune::DumpMaps() const
{
    std::error_code error;
    // A folder that already exists is no error, which matters because this runs again after later
    // builds. Passing the error code makes a failure arrive as a value, not as an exception.
    std::filesystem::create_directories(dumpMapsFolder, error);
    if (error) {
        LOG_ERROR("Failed to create map folder " << dumpMapsFolder << ": " << error.message());
        return;
    }
    // Name k belongs to texture k, so this list must keep the order of MapTextures.
    static constexpr const char* kFileNames[8] = {
        "height-map.png",  "random-noise.png", "combined-final.png", "blend-map-1.png",
        "blend-map-2.png", "blend-map-3.png",  "light-map.png",      "calculated-blend-map.png",
    };
    const std::array<IDirect3DTexture9*, 8> textures = session.scene.MapTextures();
    for (std::size_t k = 0; k < textures.size(); ++k) {
        const std::string path = (std::filesystem::path(dumpMapsFolder) / kFileNames[k]).string();
        // A missing texture or a failed write costs only its own file; the loop goes on to the
        // remaining maps.
        if (!textures[k]) {
            LOG_ERROR("No texture to write to " << path);
            continue;
        }
        if (FAILED(D3DXSaveTextureToFileA(path.c_str(), D3DXIFF_PNG, textures[k], nullptr)))
            LOG_ERROR("Failed to write " << path);
    }
}
