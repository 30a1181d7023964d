// Command-line options in the kit's style, "-name" or "-name:value", each described once by a
// row: its name, how its value is written, a line of help and the code that takes the value.
// Parsing and the help text read the same rows, so they cannot disagree.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CommandLineOption {
    std::string name;     // "-width"; matched in any case, with '/' in place of '-' as well
    std::string value;    // how the help writes the value ("N", "FILE"); empty for a switch
    std::string meaning;  // the help's line
    // Takes the text after ':' (empty for a switch); returns why it cannot, or "" once taken.
    std::function<std::string(const std::string& value)> take;
};

// Rows of the usual kinds; `store` receives only values that passed the checks.
CommandLineOption SwitchOption(std::string name, std::string meaning, std::function<void()> store);
CommandLineOption NumberOption(std::string name, std::string meaning, long long min, long long max,
                               std::function<void(long long)> store);
CommandLineOption SecondsOption(std::string name, std::string meaning, std::function<void(double)> store);
// `what` names the value in a complaint: "a file name", "a folder".
CommandLineOption TextOption(std::string name, std::string value, std::string what, std::string meaning,
                             std::function<void(const std::string&)> store);

// Lets every argument that names a row take its value; returns one line (OptionProblemLine)
// per argument refused. An argument that names no row is refused as unknown unless
// `passOver` accepts its name (lower case, '-' first, without the value).
std::vector<std::string> ApplyOptions(const std::vector<std::string>& arguments,
                                      const std::vector<CommandLineOption>& options,
                                      const std::function<bool(const std::string& name)>& passOver);

// The name an argument gives, as rows are matched: lower case, '-' for '/', no value.
std::string OptionName(const std::string& argument);

// "<program>: ignoring '<argument>': <why>", the one form of every complaint about an option.
std::string OptionProblemLine(const std::string& argument, const std::string& why);

// -help, --help, -h or -? (or with '/').
bool IsHelpArgument(const std::string& argument);

// One line per row: "  -name:VALUE", padded, then the meaning.
std::string OptionHelpLines(const std::vector<CommandLineOption>& options);
// The same layout for a row that is not in a table.
std::string OptionHelpLine(const std::string& form, const std::string& meaning);

// The file name the program was started as, without its folder ("tavrune").
const std::string& ProgramName();
