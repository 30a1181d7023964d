// The process-wide log file. It is opened, and emptied, by the first line written, so a run
// that writes no line (a help text) leaves the previous log alone.
#include "diagnostics/Logger.h"

#include <cctype>
#include <iostream>

#include "platform/system/AppendOnlyFile.h"

namespace logging {

std::string BuildLogFileName(std::string_view logName)
{
    if (logName.size() < 2)
        return "_logger.log";
    std::string fileName;
    for (const char c : logName) {
        const auto ch = static_cast<unsigned char>(c);
        if (ch == ' ')
            fileName += '_';
        else if (std::isgraph(ch))
            fileName += c;
    }
    return fileName + ".log";
}

namespace {

// Two runs in one folder share the file: each line goes at its end in one write, so their
// lines interleave whole. A failed open makes every later line a no-op.
// A run without a log says so once, where the user still sees it.
struct SharedLogFile {
    SharedLogFile() : file(BuildLogFileName(kLogName))
    {
        if (!file.IsOpen())
            std::cerr << "cannot use the log file " << BuildLogFileName(kLogName) << " (" << file.Problem()
                      << "); running without a log\n";
    }
    AppendOnlyFile file;
};

AppendOnlyFile& LogFile()
{
    static SharedLogFile shared;
    return shared.file;
}

std::ostream* redirectTarget = nullptr;

}  // namespace

LogMessage& LogMessage::operator<<(const char* value)
{
    const char* text_ = value ? value : "null";
    if (stream)
        *stream << text_;
    else
        text += text_;
    return *this;
}

LogMessage& LogMessage::operator<<(const std::string& value)
{
    return *this << value.c_str();
}

template <typename T>
LogMessage& LogMessage::AppendNumber(T value)
{
    if (!stream) {
        stream = std::make_unique<std::ostringstream>();
        *stream << text;
    }
    *stream << value;
    return *this;
}

LogMessage& LogMessage::operator<<(std::int32_t value) { return AppendNumber(value); }
LogMessage& LogMessage::operator<<(std::uint32_t value) { return AppendNumber(value); }
LogMessage& LogMessage::operator<<(float value) { return AppendNumber(value); }

std::string LogMessage::Text() const
{
    return stream ? stream->str() : text;
}

void WriteLine(std::string_view sourceStem, int line, const LogMessage& message)
{
    std::string text = ".\\";
    text += sourceStem;
    text += " [" + std::to_string(line) + "] : " + message.Text() + '\n';
    if (redirectTarget) {
        *redirectTarget << text;
        redirectTarget->flush();
    } else {
        LogFile().Append(text);
    }
}

std::ostream* RedirectForTesting(std::ostream* target)
{
    std::ostream* previous = redirectTarget;
    redirectTarget = target;
    return previous;
}

}  // namespace logging
