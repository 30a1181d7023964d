// The process's own arguments as the kernel keeps them, so a library can read the command
// line without main's argv. The program name is read apart.
#pragma once

#include <string>
#include <vector>

// Reads NUL-separated arguments from path; an unreadable file gives no arguments.
std::vector<std::string> ReadProcessArguments(const char* path = "/proc/self/cmdline");
// The first entry of the same file without its folder: the name the program was started as.
std::string ReadProgramName(const char* path = "/proc/self/cmdline");
