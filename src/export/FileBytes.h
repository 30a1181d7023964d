// Writing a whole file at once, with the reason when the system refuses.
#pragma once

#include <cstddef>
#include <string>

bool WriteFileBytes(const std::string& path, const void* data, std::size_t size, std::string& error);
