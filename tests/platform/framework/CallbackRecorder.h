// Registers every framework callback and records, in order, what the framework called.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/DXUT.h"

struct CallbackRecorder {
    std::vector<std::string> calls;
    bool acceptAll = true;
    bool allowChange = true;
    bool stopAtMsgProc = false;
    D3DSURFACE_DESC lastReset{};
    std::vector<DXUTDeviceSettings> changes;

    void Register(bool includeMouseMove = false);
    void Clear() { calls.clear(); }
    // Calls of these kinds only, in order.
    std::vector<std::string> Only(std::initializer_list<const char*> kinds) const;
};
