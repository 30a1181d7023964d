// The text of a message box broken into lines, as Win32 breaks it: a box is as wide as its
// longest line, and one unbroken sentence would make it wider than the screen.
#pragma once

#include <cstddef>
#include <string>

// About 60 characters of the system's dialog font stay well inside an 800-pixel screen.
constexpr std::size_t kMessageBoxColumns = 60;

// Breaks at spaces so that no line is longer than `columns` bytes, except a single word longer
// than that, which stands on a line of its own. Line breaks already in the text are kept.
std::string WrapMessageBoxText(const std::string& text, std::size_t columns = kMessageBoxColumns);
