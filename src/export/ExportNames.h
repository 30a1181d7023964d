// Names of the files and folders the export and the screenshot key write: a local time stamp,
// and the first name not yet taken, so two writes in the same second never overwrite.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

// "20261217-081500" in local time.
std::string TimeStamp(std::time_t time);
// `folder`/`stem``extension`, or with "-2", "-3", ... after the stem when taken. `alsoTaken`
// is asked too, for names a writer reserves beside the final one (its temporary name).
std::filesystem::path FirstFreePath(const std::filesystem::path& folder, const std::string& stem,
                                    const std::string& extension,
                                    bool (*alsoTaken)(const std::filesystem::path&) = nullptr);
