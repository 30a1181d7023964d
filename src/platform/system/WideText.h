// Wide text to and from UTF-8 for the platform's libraries, independent of the C locale.
// Invalid input becomes U+FFFD, never an error.
#pragma once

#include <string>

std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const char* text);
