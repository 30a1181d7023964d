// The demo's own command-line options, in the kit's style: -seed:N makes a run reproducible,
// -dumpmaps:DIR writes the eight intermediate maps as PNG files after every scene build,
// -export:DIR exports the first scene built, -exporttexture:N sizes the export's baked texture.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct DemoOptions {
    std::optional<unsigned> seed;
    std::string dumpMapsFolder;
    std::string exportFolder;
    int exportTextureSize = 2048;
};

constexpr int kMinExportTextureSize = 16;
constexpr int kMaxExportTextureSize = 8192;

// Bad values are reported on `errors` and ignored; other options are left to the kit.
DemoOptions ParseDemoOptions(const std::vector<std::string>& arguments, std::ostream& errors);
// Registers the options with the kit and parses the process's own command line.
DemoOptions ReadDemoOptions();
