// The process's own arguments as the kernel keeps them, so a library can read the command
// line without main's argv. The program name is left out.
#pragma once

#include <string>
#include <vector>

// Reads NUL-separated arguments from path; an unreadable file gives no arguments.
std::vector<std::string> ReadProcessArguments(const char* path = "/proc/self/cmdline");
