// Shared helpers: string conversion in the "C" locale, the machine description written at
// start, and the progress indicator that draws frames by itself during long scene builds.
#pragma once

#include <string>

#include "platform/system/Win32Types.h"

// Converts the whole text, terminator included; the caller's buffer holds length + 1.
char* WideToNarrow(char* destination, const wchar_t* text);
wchar_t* NarrowToWide(wchar_t* destination, const char* text);
// A process-wide buffer of 512 wide characters, overwritten by the next call; at most 511
// characters are converted.
const wchar_t* NarrowToWideStatic(const char* text);

// "%f" without trailing zeros (and point), with a "," every three integer digits. The text
// lives in one process-wide buffer, overwritten by the next call.
const char* FormatNumber(double value);
void DumpSystemSpecs();

bool CreateProgressFont();
void ReleaseProgressFont();
void ShowProgress(std::string message, float fraction);
