/*
 * Keeps the state of a file browser: the folder shown, its sorted entries, the selection, an
 * editable path, the last problem and the recent choices. Start stores the request and lists a
 * first folder, and later moves go through Navigate, which replaces the listing only when the
 * folder can be read. Activate and Enter either move to another folder and return nothing, or
 * return a chosen path, which ChoosePath also records as recent. Start must come first, because
 * the request's mode and extensions decide what is listed and what can be chosen.
 */
#include "platform/framework/FileBrowserModel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxRecent = 8;
// A folder of more entries than this is listed as far as this; nobody scrolls further.
constexpr std::size_t kMaxEntries = 5000;

// The result keeps its dot and only the last part counts: "Scene.TAR.GZ" gives ".gz". The
// request's extensions must therefore be lower case and start with a dot to match.
std::string LowerExtension(const std::string& name)
{
    std::string ext = fs::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

void FileBrowserModel::Start(const FileBrowserRequest& newRequest)
{
    request = newRequest;
    folder.clear();
    if (!Navigate(request.folder.empty() ? "." : request.folder)) {
        // A successful Navigate clears the problem, so the reason the requested folder failed is
        // saved and put back after falling back to the current directory.
        const std::string why = problem;
        Navigate(".");
        problem = why;
    }
}

bool FileBrowserModel::Listed(const std::string& name) const
{
    if (request.mode == FileBrowserMode::ChooseFolder)
        return false;
    const std::string ext = LowerExtension(name);
    return std::find(request.extensions.begin(), request.extensions.end(), ext) != request.extensions.end();
}

std::string FileBrowserModel::Joined(const std::string& name) const
{
    return (fs::path(folder) / name).lexically_normal().string();
}

// The new listing is built in locals. On failure only the problem text changes, and the folder,
// entries and selection stay as they were.
bool FileBrowserModel::Navigate(const std::string& target)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(target), error).lexically_normal();
    std::vector<FileBrowserEntry> listed;
    fs::directory_iterator it(absolute, fs::directory_options::skip_permission_denied, error);
    if (error) {
        problem = target + ": " + error.message();
        return false;
    }
    for (; it != fs::directory_iterator() && listed.size() < kMaxEntries; it.increment(error)) {
        if (error)
            break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // Each entry has its own error code, so one that cannot be examined is left out without
        // ending the listing.
        std::error_code statError;
        FileBrowserEntry entry;
        entry.name = name;
        entry.folder = it->is_directory(statError);
        if (entry.folder) {
            entry.opens = request.mode == FileBrowserMode::OpenFile && request.folderOpens &&
                          request.folderOpens(it->path().string());
        } else if (it->is_regular_file(statError) && Listed(name)) {
            entry.opens = true;
            entry.size = it->file_size(statError);
        } else {
            continue;
        }
        listed.push_back(std::move(entry));
    }
    // Folders come before files, and names compare by character code, so "Zoo" sorts before
    // "apple".
    std::sort(listed.begin(), listed.end(), [](const FileBrowserEntry& a, const FileBrowserEntry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    folder = absolute.string();
    // A trailing slash must go, because the parent of "/data/models/" is "/data/models" and
    // GoToParent would stay in place. The root "/" keeps its slash.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    entries = std::move(listed);
    pathField = folder;
    // In folder mode nothing is selected at first, so Enter chooses the folder shown.
    selected = entries.empty() || request.mode == FileBrowserMode::ChooseFolder ? -1 : 0;
    problem.clear();
    return true;
}

void FileBrowserModel::GoToParent()
{
    Navigate(fs::path(folder).parent_path().string());
}

void FileBrowserModel::Select(int index)
{
    if (index >= 0 && index < static_cast<int>(entries.size()))
        selected = index;
}

void FileBrowserModel::MoveSelection(int delta)
{
    if (entries.empty())
        return;
    // The result is held inside the list: with 10 entries, 8 plus 5 gives 9. From -1, nothing
    // selected, a step either way lands on 0.
    selected = std::clamp(selected + delta, 0, static_cast<int>(entries.size()) - 1);
}

std::optional<std::string> FileBrowserModel::ChoosePath(const std::string& path)
{
    AddRecent(path);
    return path;
}

// A folder is entered unless it was marked as opening whole, in which case it is chosen like a
// file.
std::optional<std::string> FileBrowserModel::Activate(int index)
{
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return std::nullopt;
    const FileBrowserEntry& entry = entries[static_cast<std::size_t>(index)];
    const std::string path = Joined(entry.name);
    if (entry.folder && !entry.opens) {
        Navigate(path);
        return std::nullopt;
    }
    return ChoosePath(path);
}

// A typed path takes precedence over the selection. A plain folder is navigated to, even in folder
// mode, so choosing it takes a second Enter.
std::optional<std::string> FileBrowserModel::Enter()
{
    if (PathEdited()) {
        const std::string typed = pathField;
        std::error_code error;
        const bool isFolder = fs::is_directory(typed, error);
        const bool opensWhole = isFolder && request.mode == FileBrowserMode::OpenFile && request.folderOpens &&
                                request.folderOpens(typed);
        if (isFolder && !opensWhole) {
            if (!Navigate(typed))
                pathField = typed;
            return std::nullopt;
        }
        if (!isFolder && request.mode == FileBrowserMode::ChooseFolder) {
            problem = typed + ": not a folder";
            return std::nullopt;
        }
        // A file that cannot be read is chosen all the same: the one who opens it says why.
        return ChoosePath(typed);
    }
    if (selected >= 0)
        return Activate(selected);
    return request.mode == FileBrowserMode::ChooseFolder ? ChooseFolder() : std::nullopt;
}

std::optional<std::string> FileBrowserModel::ChooseFolder()
{
    return ChoosePath(folder);
}

// An existing copy is removed before the path goes to the front, so A, B, C with C chosen again
// becomes C, A, B. Beyond kMaxRecent the oldest drop off.
void FileBrowserModel::AddRecent(const std::string& path)
{
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > kMaxRecent)
        recent.resize(kMaxRecent);
}

// Units step by 1024: 1536 gives "1.5 KB". Megabytes are the largest unit, so two gigabytes read
// "2048.0 MB".
std::string FileBrowserModel::SizeText(std::uintmax_t bytes)
{
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof(text), "%ju B", bytes);
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof(text), "%.1f KB", static_cast<double>(bytes) / 1024.0);
    else
        std::snprintf(text, sizeof(text), "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}
