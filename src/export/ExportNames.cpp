// Time stamps and free names for export folders and screenshots.
#include "export/ExportNames.h"

#include <system_error>

std::string TimeStamp(std::time_t time)
{
    std::tm local{};
    // localtime_r fills this function's own struct, where localtime would share one between
    // threads.
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &local);
    return text;
}

// The name is free only at the moment of asking and nothing reserves it, so the caller must still
// be ready to find it taken on creating it.
std::filesystem::path FirstFreePath(const std::filesystem::path& folder, const std::string& stem,
                                    const std::string& extension, bool (*alsoTaken)(const std::filesystem::path&))
{
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + extension : stem + "-" + std::to_string(n) + extension;
        const std::filesystem::path candidate = folder / name;
        std::error_code error;
        // symlink_status looks at the link itself, so a link to nothing also counts as taken.
        const bool exists = std::filesystem::exists(std::filesystem::symlink_status(candidate, error));
        if (!exists && !(alsoTaken && alsoTaken(candidate)))
            return candidate;
    }
}
