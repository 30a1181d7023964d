// Option parsing: names match without regard to case, as the kit's always did; values follow
// a colon. Numbers must be whole, in range, and fill the whole value.
#include "platform/framework/KitOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct Split {
    std::string name;   // lower case, with its leading '-' or '/'
    std::string value;  // after the first ':'
    bool hasValue = false;
};

Split SplitArgument(const std::string& argument)
{
    Split split;
    const std::size_t colon = argument.find(':');
    if (colon == std::string::npos) {
        split.name = Lower(argument);
    } else {
        split.name = Lower(argument.substr(0, colon));
        split.value = argument.substr(colon + 1);
        split.hasValue = true;
    }
    if (!split.name.empty() && split.name[0] == '/')
        split.name[0] = '-';
    return split;
}

std::optional<long> WholeNumber(const std::string& text, long min, long max)
{
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<double> Seconds(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(value) || value < 0.0)
        return std::nullopt;
    return value;
}

}  // namespace

KitOptionsResult ParseKitOptions(const std::vector<std::string>& arguments, const std::vector<std::string>& appOptions)
{
    KitOptionsResult result;
    KitOptions& options = result.options;
    auto reject = [&](const std::string& argument, const std::string& why) {
        result.messages.push_back("Ignoring " + argument + ": " + why);
    };
    auto integer = [&](const std::string& argument, const Split& split, long min, long max, std::optional<int>& into) {
        if (!split.hasValue) {
            reject(argument, "expects a value after ':'");
            return;
        }
        const std::optional<long> value = WholeNumber(split.value, min, max);
        if (!value) {
            reject(argument, "expects a whole number from " + std::to_string(min) + " to " + std::to_string(max));
            return;
        }
        into = static_cast<int>(*value);
    };
    auto flag = [&](const std::string& argument, const Split& split) {
        if (split.hasValue) {
            reject(argument, "takes no value");
            return false;
        }
        return true;
    };

    for (const std::string& argument : arguments) {
        const Split split = SplitArgument(argument);
        const bool registered = std::any_of(appOptions.begin(), appOptions.end(),
                                            [&](const std::string& name) { return Lower(name) == split.name; });
        if (registered)
            continue;

        if (split.name == "-width") {
            integer(argument, split, 1, 16384, options.width);
        } else if (split.name == "-height") {
            integer(argument, split, 1, 16384, options.height);
        } else if (split.name == "-adapter") {
            integer(argument, split, 0, 63, options.adapter);
        } else if (split.name == "-quitafterframe") {
            integer(argument, split, 1, 0x7FFFFFFF, options.quitAfterFrame);
        } else if (split.name == "-forcevsync") {
            std::optional<int> vsync;
            integer(argument, split, 0, 1, vsync);
            if (vsync)
                options.forceVsync = *vsync != 0;
        } else if (split.name == "-quitaftertime") {
            if (!split.hasValue) {
                reject(argument, "expects a value after ':'");
                continue;
            }
            const std::optional<double> seconds = Seconds(split.value);
            if (!seconds) {
                reject(argument, "expects a number of seconds, 0 or more");
                continue;
            }
            options.quitAfterTime = *seconds;
        } else if (split.name == "-screenshot") {
            if (!split.hasValue || split.value.empty()) {
                reject(argument, "expects a file name after ':'");
                continue;
            }
            options.screenshot = split.value;
        } else if (split.name == "-windowed") {
            if (flag(argument, split))
                options.windowed = true;
        } else if (split.name == "-fullscreen") {
            if (flag(argument, split))
                options.windowed = false;
        } else if (split.name == "-forceref") {
            if (flag(argument, split))
                options.forceRef = true;
        } else if (split.name == "-noerrormsgboxes") {
            if (flag(argument, split))
                options.noErrorMessageBoxes = true;
        } else {
            reject(argument, "unknown option");
        }
    }
    return result;
}
