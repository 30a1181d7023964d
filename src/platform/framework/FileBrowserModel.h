// What the file browser shows and does, without drawing: a folder's sub-folders and the files
// it can open (by extension), their sizes, a path field, a selection, the parent folder and the
// recent choices. Enter on a folder goes into it, unless the caller says such a folder is itself
// something to open; on a file it chooses the file. In folder mode the chosen thing is a folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class FileBrowserMode { OpenFile, ChooseFolder };

struct FileBrowserRequest {
    FileBrowserMode mode = FileBrowserMode::OpenFile;
    std::string title = "Open";
    std::string folder = ".";
    // Lower-case extensions with their dot (".png"); files with others are not listed.
    std::vector<std::string> extensions;
    // Folders that are opened as a whole (marked, and chosen by Enter instead of entered).
    std::function<bool(const std::string& folder)> folderOpens;
};

struct FileBrowserEntry {
    std::string name;
    bool folder = false;
    bool opens = false;       // a file, or a folder the request opens as a whole
    std::uintmax_t size = 0;  // files only
};

class FileBrowserModel {
public:
    // Starts at the request's folder (the working folder when that cannot be listed).
    void Start(const FileBrowserRequest& request);
    const FileBrowserRequest& Request() const { return request; }

    // Lists `folder`; false, with the folder kept and Problem() saying why, when it cannot be.
    bool Navigate(const std::string& folder);
    void GoToParent();
    const std::string& Folder() const { return folder; }
    const std::vector<FileBrowserEntry>& Entries() const { return entries; }
    const std::string& Problem() const { return problem; }

    int Selected() const { return selected; }
    void Select(int index);
    void MoveSelection(int delta);

    // The text in the path field; shows the folder until edited.
    std::string& PathField() { return pathField; }
    bool PathEdited() const { return pathField != folder; }

    // Enter: the typed path when edited, else the selected entry, else (folder mode) the folder
    // itself. A folder to go into is entered and nothing is chosen.
    std::optional<std::string> Enter();
    std::optional<std::string> Activate(int index);
    // The folder shown, in folder mode ("Save here").
    std::optional<std::string> ChooseFolder();

    const std::vector<std::string>& Recent() const { return recent; }
    void AddRecent(const std::string& path);

    // "12 B", "3.4 KB", "25.9 MB".
    static std::string SizeText(std::uintmax_t bytes);

private:
    std::optional<std::string> ChoosePath(const std::string& path);
    bool Listed(const std::string& name) const;
    std::string Joined(const std::string& name) const;

    FileBrowserRequest request;
    std::string folder;
    std::vector<FileBrowserEntry> entries;
    std::string problem;
    std::string pathField;
    int selected = -1;
    std::vector<std::string> recent;
};
