// The kit's option rows, and the help text that lists them beside the program's own.
#include "platform/framework/KitOptions.h"

#include <algorithm>

// Defines the kit's option rows once and uses them for both parsing and help, so the two cannot
// drift apart. Each row's handler keeps a reference to `into` and writes its field there, so that
// struct must outlive the table. ParseKitOptions runs the rows over the arguments and returns the
// filled struct with the messages; KitHelpText prints the same rows ahead of the program's.
// -windowed and -fullscreen write the same field, so whichever handler runs last decides.
std::vector<CommandLineOption> KitOptionTable(KitOptions& into)
{
    return {
        NumberOption("-width", "back-buffer width in pixels", 1, 16384, [&into](long long n) { into.width = int(n); }),
        NumberOption("-height", "back-buffer height in pixels", 1, 16384,
                     [&into](long long n) { into.height = int(n); }),
        SwitchOption("-windowed", "start in a window", [&into] { into.windowed = true; }),
        SwitchOption("-fullscreen", "start full screen", [&into] { into.windowed = false; }),
        SwitchOption("-forceref", "start on the software (reference) rasterizer", [&into] { into.forceRef = true; }),
        NumberOption("-adapter", "use display N (0 is the first)", 0, 63, [&into](long long n) { into.adapter = int(n); }),
        NumberOption("-forcevsync", "vertical sync off (0) or on (1); offscreen, 1 paces frames like a 60 Hz display", 0, 1,
                     [&into](long long n) { into.forceVsync = n != 0; }),
        NumberOption("-quitafterframe", "quit after N frames", 1, 0x7FFFFFFF,
                     [&into](long long n) { into.quitAfterFrame = int(n); }),
        SecondsOption("-quitaftertime", "quit after S seconds", [&into](double s) { into.quitAfterTime = s; }),
        TextOption("-screenshot", "FILE", "a file name", "write the last frame as a PNG file when the program quits",
                   [&into](const std::string& file) { into.screenshot = file; }),
        SwitchOption("-noerrormsgboxes", "report errors on standard error only",
                     [&into] { into.noErrorMessageBoxes = true; }),
    };
}

KitOptionsResult ParseKitOptions(const std::vector<std::string>& arguments, const std::vector<std::string>& appOptions)
{
    KitOptionsResult result;
    // The comparison is exact, so `name` must arrive in the form OptionName produces; each app
    // entry is put into that form first.
    const auto registeredOrHelp = [&](const std::string& name) {
        return IsHelpArgument(name) || std::any_of(appOptions.begin(), appOptions.end(),
                                                   [&](const std::string& app) { return OptionName(app) == name; });
    };
    // The rows write straight into result.options; the temporary table is gone by the end of this
    // statement, while result lives on.
    result.messages = ApplyOptions(arguments, KitOptionTable(result.options), registeredOrHelp);
    return result;
}

std::string KitHelpText(const std::vector<CommandLineOption>& programOptions)
{
    // The rows cannot be built without a struct to bind to; nothing here reads it back.
    KitOptions unused;
    std::string text = "Usage: " + ProgramName() + " [option]...\n";
    text += "Options are -name or -name:value, in any case; a malformed or unknown one is ignored.\n";
    // The help switches are not rows of the table, so this line has to be kept in step with
    // IsHelpArgument by hand.
    text += OptionHelpLine("-help, --help, -h, -?", "list the options and quit");
    text += OptionHelpLines(KitOptionTable(unused));
    text += OptionHelpLines(programOptions);
    return text;
}
