// The kit's command-line options (-width:800 -windowed -forceref ...), parsed from the
// program's arguments. Bad values and unknown options become messages, never failures;
// options the program registered for itself and the help switches are passed over silently.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/framework/CommandLineOptions.h"

struct KitOptions {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<bool> windowed;  // -windowed: true, -fullscreen: false
    bool forceRef = false;
    std::optional<int> adapter;
    std::optional<bool> forceVsync;
    std::optional<int> quitAfterFrame;
    std::optional<double> quitAfterTime;
    bool noErrorMessageBoxes = false;
    std::optional<std::string> screenshot;
};

struct KitOptionsResult {
    KitOptions options;
    // One line per ignored argument: "tavrune: ignoring '-width:abc': expects a whole number ...".
    std::vector<std::string> messages;
};

// The kit's rows, writing into `into`: the one place a kit option is defined.
std::vector<CommandLineOption> KitOptionTable(KitOptions& into);

// appOptions: names such as "-seed", matched with or without a ":value" suffix, any case.
KitOptionsResult ParseKitOptions(const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& appOptions);

// Every option, one line each: the help switches, the kit's rows, then the program's.
std::string KitHelpText(const std::vector<CommandLineOption>& programOptions);
