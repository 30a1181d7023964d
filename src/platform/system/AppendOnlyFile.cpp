// O_APPEND moves every write to the end of the file in the same step as the write itself, and
// a regular file takes a write of a few hundred bytes whole; together they keep lines apart.
#include "platform/system/AppendOnlyFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

AppendOnlyFile::AppendOnlyFile(const std::string& path)
    : descriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666))
{
}

AppendOnlyFile::~AppendOnlyFile()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

void AppendOnlyFile::Append(std::string_view bytes)
{
    if (descriptor < 0)
        return;
    // Only a full disk or a signal cuts a write short; the rest still goes at the end.
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}
