// Reading a whole input file without ever waiting on it: the file is opened without blocking
// and refused unless it is a regular file, so a named pipe, a device or a folder given as an
// input is a clear refusal instead of a start-up that hangs in open() or read().
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// False with a reason for the user: "cannot open the file (why)", "not a regular file",
// "the file is too large", "cannot read the file (why)".
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::vector<unsigned char>& bytes,
                     std::string& reason);
