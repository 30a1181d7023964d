// The bytes of a height file, read as untrusted input: a regular file only (a folder, a pipe or
// a device is refused without waiting on it), a path of a sane length, a bounded size.
#pragma once

#include <string>
#include <vector>

constexpr std::size_t kMaxPathLength = 4095;

bool ReadSourceFile(const std::string& path, std::size_t maxBytes, std::vector<unsigned char>& bytes,
                    std::string& reason);
// Whether a regular file of that name exists (for the terrain.json beside an .r32).
bool SourceFileExists(const std::string& path);
bool IsFolder(const std::string& path);
// The folder part of a path with its trailing slash, "" for a bare name.
std::string FolderOf(const std::string& path);
