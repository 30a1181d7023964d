// What the demo asks of the file browser: Open lists the height files the program reads and the
// export folders it opens whole; Save chooses the folder an export goes into.
#pragma once

#include <string>

#include "platform/framework/FileBrowserModel.h"

FileBrowserRequest OpenTerrainRequest(const std::string& folder);
FileBrowserRequest SaveTerrainRequest(const std::string& folder);
