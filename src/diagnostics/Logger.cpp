// The process-wide log stream, opened before main runs.
#include "diagnostics/Logger.h"

#include <cctype>
#include <fstream>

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

// Built during static initialisation; a failed open leaves the stream in its failed state,
// which makes every later write a no-op.
std::ofstream& LogFile()
{
    static std::ofstream file(BuildLogFileName(kLogName), std::ios::out | std::ios::trunc);
    return file;
}

std::ostream* redirectTarget = nullptr;

const bool openedBeforeMain = (LogFile(), true);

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
    (void)openedBeforeMain;
    std::ostream& out = redirectTarget ? *redirectTarget : LogFile();
    out << ".\\" << sourceStem << " [" << line << "] : " << message.Text() << '\n';
    out.flush();
}

std::ostream* RedirectForTesting(std::ostream* target)
{
    std::ostream* previous = redirectTarget;
    redirectTarget = target;
    return previous;
}

}  // namespace logging
