// Reading the names of dropped files, with Win32's conventions for counts and lengths.
#include "platform/system/DroppedFiles.h"

#include <algorithm>
#include <cstring>

// Settles the count and length queries first, so the copy at the end has a valid index and room
// for a terminator.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFFu)
        return static_cast<UINT>(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const std::string& name = drop->files[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // For "map.txt" and size 5, this copies "map." and returns 4.
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}
