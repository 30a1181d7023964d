// The demo's own command-line options, in the kit's style: -seed:N makes a run reproducible,
// -dumpmaps:DIR writes the eight intermediate maps as PNG files after every scene build.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct DemoOptions {
    std::optional<unsigned> seed;
    std::string dumpMapsFolder;
};

// Bad values are reported on `errors` and ignored; other options are left to the kit.
DemoOptions ParseDemoOptions(const std::vector<std::string>& arguments, std::ostream& errors);
// Registers the options with the kit and parses the process's own command line.
DemoOptions ReadDemoOptions();
