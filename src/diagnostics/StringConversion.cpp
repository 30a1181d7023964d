// Conversions through the C runtime's multi-byte functions in the "C" locale, which the
// program never changes.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "diagnostics/Utilities.h"

namespace {

// Each converter passes the text to the C runtime and turns a failed conversion into an empty
// string, so the result can be used without a check. Two write to the caller's buffer, the third
// to one shared array.
constexpr std::size_t kStaticWideCapacity = 512;
wchar_t staticWideBuffer[kStaticWideCapacity];

}  // namespace

char* WideToNarrow(char* destination, const wchar_t* text)
{
    const std::size_t length = std::wcslen(text);
    const std::size_t written = std::wcstombs(destination, text, length + 1);
    if (written == static_cast<std::size_t>(-1))
        destination[0] = '\0';
    return destination;
}

wchar_t* NarrowToWide(wchar_t* destination, const char* text)
{
    const std::size_t length = std::strlen(text);
    const std::size_t written = std::mbstowcs(destination, text, length + 1);
    if (written == static_cast<std::size_t>(-1))
        destination[0] = L'\0';
    return destination;
}

const wchar_t* NarrowToWideStatic(const char* text)
{
    // Text of 511 characters or more fills the first 511 places and gets no terminator from the
    // runtime; the write to the last place supplies it.
    const std::size_t written = std::mbstowcs(staticWideBuffer, text, kStaticWideCapacity - 1);
    if (written == static_cast<std::size_t>(-1))
        staticWideBuffer[0] = L'\0';
    staticWideBuffer[kStaticWideCapacity - 1] = L'\0';
    return staticWideBuffer;
}
