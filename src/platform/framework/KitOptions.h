// The kit's command-line options (-width:800 -windowed -forceref ...), parsed from the
// program's arguments. Bad values and unknown options become messages, never failures;
// options the program registered for itself are passed over silently.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
    // One line per ignored argument, e.g. "Ignoring -width:abc: not a whole number".
    std::vector<std::string> messages;
};

// appOptions: names such as "-seed", matched with or without a ":value" suffix, any case.
KitOptionsResult ParseKitOptions(const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& appOptions);
