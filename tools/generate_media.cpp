// Writes the demo's media: media/hm.bmp (the relief carved by the program's erosion), the nine
// ground textures and the three blend maps (painted by the program's grounds-from-the-terrain
// rules; see docs/media.md). Deterministic: the same files on every run. Usage:
//   generate_media [output folder, default "media"] [--preview folder]
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "generate_media/Carving.h"
#include "generate_media/GroundTextures.h"
#include "generate_media/Preview.h"
#include "generate_media/Relief.h"

namespace {

constexpr int kMapSize = 256;
constexpr int kGroundSize = 512;
// The demo's maximum height and light (direction the light travels); the blend maps' slopes
// and facings are measured in the same world units the demo uses.
constexpr float kMaxHeight = 30.0f;
constexpr std::array<float, 3> kLightDirection{1.0f, -1.0f, 1.0f};

bool Report(bool written, const std::string& path)
{
    std::printf("%s %s\n", written ? "wrote" : "FAILED to write", path.c_str());
    return written;
}

media::Image GreyBytes(const media::Relief& relief)
{
    media::Image image(relief.size, relief.size, 1);
    for (std::size_t i = 0; i < relief.height.size(); ++i)
        image.bytes[i] = media::ToByte(relief.height[i]);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output = "media";
    std::string preview;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--preview" && i + 1 < argc)
            preview = argv[++i];
        else if (!argument.empty() && argument[0] != '-')
            output = argument;
        else {
            std::fprintf(stderr, "usage: %s [output folder] [--preview folder]\n", argv[0]);
            return 2;
        }
    }
    std::error_code error;
    std::filesystem::create_directories(output + "/terrain", error);
    if (error) {
        std::fprintf(stderr, "cannot create %s/terrain: %s\n", output.c_str(), error.message().c_str());
        return 1;
    }

    bool ok = true;
    // The relief is carved by rain and sliding ground, then quantised as the file stores it.
    const media::CarvedRelief carved = media::Carve(media::Quantised(media::MakeRelief(kMapSize)), kMaxHeight);
    const media::Relief& relief = carved.relief;
    ok &= Report(media::WriteGreyBmp(output + "/hm.bmp", GreyBytes(relief)), output + "/hm.bmp");

    std::array<media::Image, media::kGroundCount> grounds;
    for (int i = 0; i < media::kGroundCount; ++i) {
        grounds[i] = media::MakeGroundTexture(i, kGroundSize);
        const std::string path = output + "/terrain/splatting" + std::to_string(i) + ".png";
        ok &= Report(media::WritePng(path, grounds[i]), path + " (" + media::GroundName(i) + ")");
    }

    const std::array<media::Image, 3> blendMaps = media::PaintGrounds(carved, kMaxHeight, kLightDirection);
    for (int k = 0; k < 3; ++k) {
        const std::string path = output + "/terrain/blendmap" + std::to_string(k + 1) + ".png";
        ok &= Report(media::WritePng(path, blendMaps[k]), path);
    }

    if (!preview.empty()) {
        std::filesystem::create_directories(preview, error);
        ok &= Report(!error && media::WritePreviews(preview, relief, kMaxHeight, kLightDirection, blendMaps, grounds),
                     preview + "/relief*.png, grounds*.png");
    }
    return ok ? 0 : 1;
}
