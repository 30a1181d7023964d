// Export folders written aside and renamed into place.
#include "export/ExportFolder.h"

#include <system_error>

#include "export/ExportNames.h"
#include "platform/system/DurableFile.h"

namespace {

bool TemporaryTaken(const std::filesystem::path& finalPath)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(TemporaryPathFor(finalPath), error));
}

}  // namespace

std::filesystem::path TemporaryPathFor(const std::filesystem::path& finalPath)
{
    return finalPath.parent_path() / ("." + finalPath.filename().string() + ".partial");
}

ExportFolder::~ExportFolder()
{
    Abandon();
}

bool ExportFolder::Create(const std::filesystem::path& parent, const std::string& stem, std::string& error)
{
    Abandon();
    std::error_code code;
    std::filesystem::create_directories(parent, code);
    if (code) {
        error = "cannot create the folder " + parent.string() + ": " + code.message();
        return false;
    }
    finalPath = FirstFreePath(parent, stem, "", TemporaryTaken);
    const std::filesystem::path temporary = TemporaryPathFor(finalPath);
    if (!std::filesystem::create_directory(temporary, code) || code) {
        error = "cannot create the folder " + temporary.string() + ": " +
                (code ? code.message() : std::string("it exists already"));
        return false;
    }
    temporaryPath = temporary;
    committed = false;
    return true;
}

std::string ExportFolder::PathOf(const std::string& name) const
{
    return (temporaryPath / name).string();
}

bool ExportFolder::Commit(std::string& error)
{
    std::error_code code;
    // rename() would replace an empty folder that appeared under the final name meanwhile.
    if (std::filesystem::exists(std::filesystem::symlink_status(finalPath, code))) {
        error = "cannot rename the export to " + finalPath.string() + ": the name was taken meanwhile";
        return false;
    }
    std::filesystem::rename(temporaryPath, finalPath, code);
    if (code) {
        error = "cannot rename the export to " + finalPath.string() + ": " + code.message();
        return false;
    }
    temporaryPath.clear();
    committed = true;
    return SyncFolder(finalPath.parent_path().string(), error);
}

bool ExportFolder::Sync(std::string& error) const
{
    return SyncFolder(temporaryPath.string(), error);
}

void ExportFolder::Abandon()
{
    if (committed || temporaryPath.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(temporaryPath, ignored);
    temporaryPath.clear();
}
