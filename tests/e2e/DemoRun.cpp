/*
 * Gives each test its own folder, runs shell commands there and reads the results back by file
 * name. Shell blocks until the command ends, so the readers see finished output; Tavrune goes
 * through it, and LogMessages builds on LogLines and ReadFile. Missing files do not throw: text
 * comes back empty and a picture comes back with zero size.
 */
#include "DemoRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace fs = std::filesystem;

std::array<int, 3> Image::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {0, 0, 0};
    // Three bytes per pixel: in a picture 4 wide, (1, 2) starts at (2 * 4 + 1) * 3 = 27. The cast
    // comes first so that the product is not computed in int.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::string DemoRun::BinaryDir()
{
    const char* dir = std::getenv("TAVRUNE_BINARY_DIR");
    return dir ? dir : ".";
}

std::string DemoRun::SourceDir()
{
    const char* dir = std::getenv("TAVRUNE_SOURCE_DIR");
    return dir ? dir : ".";
}

DemoRun::DemoRun()
{
    // This is null outside a running test, so a DemoRun has to be created inside a test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = (fs::current_path() / (std::string(info->test_suite_name()) + "." + info->name())).string();
    // A second DemoRun in the same test wipes the first one's files. Links are removed without
    // touching their targets.
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_directory_symlink(fs::path(SourceDir()) / "media", fs::path(folder) / "media");
    fs::create_symlink(fs::path(SourceDir()) / "Terrain.fx", fs::path(folder) / "Terrain.fx");
}

DemoRun::~DemoRun() = default;

int DemoRun::Shell(const std::string& command, int timeoutSeconds) const
{
    // The temporary stream closes at the end of this statement, so the script is complete before
    // sh reads it. Using a file also spares `command` another level of quoting.
    std::ofstream(fs::path(folder) / "run.sh") << command << "\n";
    // Each call overwrites stdout.txt and stderr.txt. On expiry timeout sends TERM, then KILL 5 s
    // later, and normally exits with 124.
    const std::string line = "cd \"" + folder + "\" && timeout -k 5 " + std::to_string(timeoutSeconds) +
                             " /bin/sh run.sh > stdout.txt 2> stderr.txt";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int DemoRun::Tavrune(const std::string& arguments, int timeoutSeconds) const
{
    return Shell(BinaryDir() + "/tavrune " + arguments, timeoutSeconds);
}

std::string DemoRun::ReadFile(const std::string& fileName) const
{
    std::ifstream in(fs::path(folder) / fileName, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> DemoRun::LogLines() const
{
    std::istringstream in(ReadFile("tavrune.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> DemoRun::LogMessages() const
{
    std::vector<std::string> messages;
    for (const std::string& line : LogLines()) {
        // A line without the marker is kept whole; otherwise the 4 skips the marker's own length.
        const auto colon = line.find("] : ");
        messages.push_back(colon == std::string::npos ? line : line.substr(colon + 4));
    }
    return messages;
}

Image DemoRun::ReadPng(const std::string& fileName) const
{
    Image image;
    int channels = 0;
    const std::string path = (fs::path(folder) / fileName).string();
    // The last argument forces three channels, whatever number the file has and `channels`
    // reports.
    unsigned char* pixels = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
    if (!pixels)
        return Image{};
    image.rgb.assign(pixels, pixels + static_cast<std::size_t>(image.width) * image.height * 3);
    stbi_image_free(pixels);
    return image;
}
