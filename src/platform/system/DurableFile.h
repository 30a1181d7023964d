// Whole files that are on the disk when the call says so: every write, the fsync and the close
// are checked, and a file that failed is removed rather than left cut short. The export, the map
// dumps and the screenshots write through here.
#pragma once

#include <cstddef>
#include <string>

// Creates or empties `path` and writes `size` bytes to it.
bool WriteDurableFile(const std::string& path, const void* data, std::size_t size, std::string& error);
// Writes a hidden file beside `path`, then renames it to `path`: whoever opens `path` finds the
// old file or the whole new one, never a part of either.
bool ReplaceFileDurably(const std::string& path, const void* data, std::size_t size, std::string& error);
// Makes the names in a folder (new files, renames) survive a power cut as the files' bytes do.
bool SyncFolder(const std::string& folder, std::string& error);
// The hidden name ReplaceFileDurably writes `path` under while it is incomplete.
std::string PartialNameOf(const std::string& path);
