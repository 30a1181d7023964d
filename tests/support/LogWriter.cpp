// Writes numbered lines through the logger into the log file of its working folder, at the
// same time as a partner process: it waits until both have opened the file, then writes.
// Usage: log_writer NAME PARTNER COUNT.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "diagnostics/Logger.h"
#include "support/LogWriterLines.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const std::string name = argv[1];
    const std::string partner = argv[2];
    const int count = std::atoi(argv[3]);

    LOG_INFO("opened by " << name);
    const std::string ready = "ready-" + name;
    if (std::FILE* mark = std::fopen(ready.c_str(), "w"))
        std::fclose(mark);
    const std::string partnerReady = "ready-" + partner;
    for (int wait = 0; access(partnerReady.c_str(), F_OK) != 0; ++wait) {
        if (wait == 300000)
            return 3;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    for (int i = 0; i < count; ++i)
        LOG_INFO(LogWriterMessage(name, i));
    return 0;
}
