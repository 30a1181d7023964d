// The demo's own command-line options, in the kit's style: the lab's settings (-seed:N makes a
// run reproducible; see LabOptions.h for the rest), -dumpmaps:DIR writes the eight intermediate
// maps as PNG files after every scene build,
// -export:DIR exports the first scene built, -exporttexture:N sizes the export's baked texture,
// -load:DIR opens an export folder again.
// A new option is one row of DemoOptionTable (and the field it fills).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "lab/LabSettings.h"
#include "platform/framework/CommandLineOptions.h"

// The lab's settings as the command line gives them, and what the demo alone reads.
struct DemoOptions : LabSettings {
    std::string dumpMapsFolder;
    std::string exportFolder;
    int exportTextureSize = 2048;
    // An export folder to open at start instead of building a new world.
    std::string loadFolder;
    // One line per refused argument, as written on standard error.
    std::vector<std::string> problems;
};

constexpr int kMinExportTextureSize = 16;
constexpr int kMaxExportTextureSize = 8192;

// The demo's rows, writing into `into`: read by the parser and by the help text alike.
std::vector<CommandLineOption> DemoOptionTable(DemoOptions& into);

// Bad values are reported on `errors` and ignored; other options are left to the kit.
DemoOptions ParseDemoOptions(const std::vector<std::string>& arguments, std::ostream& errors);
// Registers the options with the kit and parses the process's own command line.
DemoOptions ReadDemoOptions();
// When the command line asks for help, writes every option, the kit's and the demo's, and
// returns true; the program should then quit before it opens anything.
bool ShowHelpIfAsked();
