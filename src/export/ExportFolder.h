// One export's folder: files are written under a hidden temporary name and the folder takes
// its final name only when all of them are complete, so a failed export leaves nothing
// half-written under a name a user would open. The temporary folder is locked while it is
// written; one whose writer was killed is removed by the next export into the same parent.
#pragma once

#include <filesystem>
#include <string>

#include "platform/system/FolderLock.h"

class ExportFolder {
public:
    ExportFolder() = default;
    ~ExportFolder();  // abandons the folder when it was not committed
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    // Creates `parent` if needed and the temporary folder for `stem` (or stem-2, ... when taken),
    // after removing the temporary folders in `parent` that no running export holds.
    bool Create(const std::filesystem::path& parent, const std::string& stem, std::string& error);
    // Where to write file `name` while the export runs.
    std::string PathOf(const std::string& name) const;
    // Makes the files written so far survive a power cut: call before Commit.
    bool Sync(std::string& error) const;
    // Renames the temporary folder to its final name and makes the rename survive a power cut.
    bool Commit(std::string& error);
    // Removes the temporary folder and what is in it; safe to call twice.
    void Abandon();

    const std::filesystem::path& FinalPath() const { return finalPath; }

private:
    std::filesystem::path temporaryPath;
    std::filesystem::path finalPath;
    FolderLock lock;
    bool committed = false;
};

// The hidden name a folder is written under before it becomes `finalPath`.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& finalPath);
// Removes the temporary export folders in `parent` whose writer has gone; the number removed.
int RemoveAbandonedTemporaryFolders(const std::filesystem::path& parent);
