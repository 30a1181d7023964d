// The desktop's clipboard, for text only: what a "copy" button puts there for other programs.
#pragma once

#include <string>

// False when there is no clipboard to write to (no display, or the display refused).
bool SetClipboardText(const std::string& text);
// What the clipboard holds as text; empty when it holds none or cannot be read.
std::string GetClipboardText();
