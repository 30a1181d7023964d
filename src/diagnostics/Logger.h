// The log file: one line per statement, "<source> [<line>] : <level word><message>", written
// at once. The first line opens and empties the file; each line goes at its end in one write,
// so two runs in one folder never tear each other's lines. Without a file lines are dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace logging {

constexpr bool kEnabled = true;
constexpr const char* kLogName = "tavrune";

// "<name>.log" with blanks as underscores and other non-graphic characters dropped;
// "_logger.log" for a name shorter than two characters.
std::string BuildLogFileName(std::string_view logName);

// ".\Name" for a source path ".../Name.cpp": the form every line starts with.
constexpr std::string_view SourceStem(std::string_view path)
{
    const auto slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    const auto dot = path.find_last_of('.');
    if (dot != std::string_view::npos)
        path.remove_suffix(path.size() - dot);
    return path;
}

// The message of one statement, gathered in memory: text parts go straight to the text
// until the first number, which moves everything into a string stream.
class LogMessage {
public:
    LogMessage& operator<<(const char* text);
    LogMessage& operator<<(const std::string& text);
    LogMessage& operator<<(std::int32_t value);
    LogMessage& operator<<(std::uint32_t value);
    LogMessage& operator<<(float value);
    // Doubles are written as the single-precision floats the log deals in.
    LogMessage& operator<<(double value) { return *this << static_cast<float>(value); }

    std::string Text() const;

private:
    template <typename T>
    LogMessage& AppendNumber(T value);

    std::string text;
    std::unique_ptr<std::ostringstream> stream;
};

// Writes one complete line to the process log. Tests may point it at another stream.
void WriteLine(std::string_view sourceStem, int line, const LogMessage& message);
// Redirects the log to `target` (null: back to the log file); returns the previous target.
std::ostream* RedirectForTesting(std::ostream* target);

}  // namespace logging

// A file may name the source its lines carry by defining TAVRUNE_LOG_SOURCE before this header;
// by default it is the file's own name without folder and extension.
#ifndef TAVRUNE_LOG_SOURCE
#define TAVRUNE_LOG_SOURCE ::logging::SourceStem(__FILE__)
#endif

#define TAVRUNE_LOG_STATEMENT(levelWord, parts)                                                    \
    do {                                                                                           \
        if constexpr (::logging::kEnabled) {                                                       \
            ::logging::LogMessage tavruneLogMessage;                                               \
            tavruneLogMessage << levelWord << parts;                                               \
            ::logging::WriteLine(TAVRUNE_LOG_SOURCE, __LINE__, tavruneLogMessage);                    \
        }                                                                                          \
    } while (false)

#define LOG_INFO(parts) TAVRUNE_LOG_STATEMENT("INFO: ", parts)
#define LOG_DEBUG(parts) TAVRUNE_LOG_STATEMENT("DEBUG: ", parts)
#define LOG_ERROR(parts) TAVRUNE_LOG_STATEMENT("*****ERROR***** ", parts)
#define LOG_PLAIN(parts) TAVRUNE_LOG_STATEMENT("", parts)
