// Matching arguments to option rows, checking their values, and the one wording of complaints
// and help lines. Numbers must be whole, in range and fill the whole value.
#include "platform/framework/CommandLineOptions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/system/ProcessArguments.h"

namespace {

constexpr std::size_t kHelpColumn = 26;

std::string Lower(std::string text)
{
    // std::tolower is undefined for negative values, so each character goes through unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An argument cut at its first colon. hasValue tells "-name:" with an empty value from "-name"
// with none.
struct Split {
    std::string name;   // lower case, with '-' first where the argument had '/'
    std::string value;  // after the first ':'
    bool hasValue = false;
};

Split SplitArgument(const std::string& argument)
{
    Split split;
    // Only the first colon divides, so "/Shot:C:\a.png" gives the name "-shot" and the value
    // "C:\a.png", its case kept. Without a colon, substr takes the whole argument as the name.
    const std::size_t colon = argument.find(':');
    split.name = Lower(argument.substr(0, colon));
    if (colon != std::string::npos) {
        split.value = argument.substr(colon + 1);
        split.hasValue = true;
    }
    if (!split.name.empty() && split.name[0] == '/')
        split.name[0] = '-';
    return split;
}

// The row's own checks run only once the argument's form (value or none) fits the row.
std::string Apply(const CommandLineOption& option, const Split& split)
{
    // An empty value form in the row marks a switch, so the row itself decides which of the two
    // shapes is accepted.
    if (option.value.empty() && split.hasValue)
        return "takes no value";
    if (!option.value.empty() && !split.hasValue)
        return "expects a value after ':'";
    return option.take(split.value);
}

}  // namespace

CommandLineOption SwitchOption(std::string name, std::string meaning, std::function<void()> store)
{
    // The empty second field makes this row a switch, and the empty string returned reports
    // success.
    return {std::move(name), "", std::move(meaning), [store = std::move(store)](const std::string&) {
                store();
                return std::string();
            }};
}

CommandLineOption NumberOption(std::string name, std::string meaning, long long min, long long max,
                               std::function<void(long long)> store)
{
    return {std::move(name), "N", std::move(meaning), [min, max, store = std::move(store)](const std::string& text) {
                long long number = 0;
                const char* end = text.data() + text.size();
                // from_chars accepts no leading space or plus sign and reports overflow as an
                // error. It also stops quietly at the first odd character, hence the check on
                // stop: with a range of 1 to 100, "12" is stored, while "12x" and "0" are refused.
                const auto [stop, error] = std::from_chars(text.data(), end, number);
                if (text.empty() || error != std::errc() || stop != end || number < min || number > max)
                    return "expects a whole number from " + std::to_string(min) + " to " + std::to_string(max);
                store(number);
                return std::string();
            }};
}

CommandLineOption SecondsOption(std::string name, std::string meaning, std::function<void(double)> store)
{
    return {std::move(name), "S", std::move(meaning), [store = std::move(store)](const std::string& text) {
                // strtod sets errno on a range error but does not clear it, so a leftover value
                // would refuse good input.
                errno = 0;
                char* end = nullptr;
                // strtod would skip leading white space, so that case is turned away first. There
                // and for empty text, end stays null and fails the next test, which also refuses
                // trailing text, "nan", "inf" and "1e999".
                const double seconds = text.empty() || std::isspace(static_cast<unsigned char>(text[0]))
                                           ? -1.0
                                           : std::strtod(text.c_str(), &end);
                if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds < 0.0)
                    return std::string("expects a number of seconds, 0 or more");
                store(seconds);
                return std::string();
            }};
}

CommandLineOption TextOption(std::string name, std::string value, std::string what, std::string meaning,
                             std::function<void(const std::string&)> store)
{
    return {std::move(name), std::move(value), std::move(meaning),
            [what = std::move(what), store = std::move(store)](const std::string& text) {
                // "-name:" passes the form check in Apply with an empty value, so emptiness is
                // caught here.
                if (text.empty())
                    return "expects " + what + " after ':'";
                store(text);
                return std::string();
            }};
}

std::vector<std::string> ApplyOptions(const std::vector<std::string>& arguments,
                                      const std::vector<CommandLineOption>& options,
                                      const std::function<bool(const std::string& name)>& passOver)
{
    std::vector<std::string> problems;
    for (const std::string& argument : arguments) {
        const Split split = SplitArgument(argument);
        // Row names go through the same normalising as arguments, so a row written "-Width" still
        // matches "/WIDTH:800".
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const CommandLineOption& o) { return OptionName(o.name) == split.name; });
        std::string why;
        // Arguments are handled in order, so a repeated option is stored again and its last good
        // value stands. passOver is asked only when no row matches.
        if (option != options.end())
            why = Apply(*option, split);
        else if (!passOver(split.name))
            why = "unknown option";
        if (!why.empty())
            problems.push_back(OptionProblemLine(argument, why));
    }
    return problems;
}

std::string OptionName(const std::string& argument)
{
    return SplitArgument(argument).name;
}

std::string OptionProblemLine(const std::string& argument, const std::string& why)
{
    return ProgramName() + ": ignoring '" + argument + "': " + why;
}

bool IsHelpArgument(const std::string& argument)
{
    // A value rules it out: "/HELP" asks for help, "-help:x" does not.
    const Split split = SplitArgument(argument);
    return !split.hasValue &&
           (split.name == "-help" || split.name == "--help" || split.name == "-h" || split.name == "-?");
}

std::string OptionHelpLine(const std::string& form, const std::string& meaning)
{
    std::string line = "  " + form;
    // "  -width:N" is 10 characters long and gets 16 spaces to reach column 26. A form that
    // already fills the column still gets one space before its meaning.
    line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 1, ' ');
    return line + meaning + "\n";
}

std::string OptionHelpLines(const std::vector<CommandLineOption>& options)
{
    std::string lines;
    for (const CommandLineOption& option : options)
        lines += OptionHelpLine(option.value.empty() ? option.name : option.name + ":" + option.value, option.meaning);
    return lines;
}

const std::string& ProgramName()
{
    // Read once and kept for the whole run, so the returned reference stays good.
    static const std::string name = [] {
        const std::string read = ReadProgramName();
        return read.empty() ? std::string("program") : read;
    }();
    return name;
}
