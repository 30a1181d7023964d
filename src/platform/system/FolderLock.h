// An advisory lock on a folder, held for as long as this object lives (or until the process
// ends, however it ends), so another process can tell a folder still being written from one
// left behind by a process that was killed.
#pragma once

#include <string>

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;

    // Locks `folder` without waiting. False when another holder has it, when it cannot be opened,
    // or when it was removed between the open and the lock (its name may then be free again).
    bool TryLock(const std::string& folder);
    bool Held() const { return descriptor >= 0; }
    // Safe to call twice.
    void Release();

private:
    int descriptor = -1;
};
