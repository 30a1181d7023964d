#include "platform/system/HugePageMalloc.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kTunablesVariable = "GLIBC_TUNABLES";
constexpr const char* kHugePageTunable = "glibc.malloc.hugetlb";
// Set for the restarted process: where the loader drops the tunables (a setuid start), the
// restart would otherwise repeat for ever.
constexpr const char* kRestartedVariable = "TAVRUNE_RESTARTED_FOR_HUGE_PAGES";

std::string KernelHugePageMode()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(file, mode);
    return mode;
}

}  // namespace

std::optional<std::string> TunablesForHugePageMalloc(const char* current, const std::string& kernelMode)
{
    // The bracketed word is the mode in force; only "madvise" hands out huge pages on request.
    if (kernelMode.find("[madvise]") == std::string::npos)
        return std::nullopt;
    const std::string tunables = current ? current : "";
    if (tunables.find(kHugePageTunable) != std::string::npos)
        return std::nullopt;
    return tunables + (tunables.empty() ? "" : ":") + kHugePageTunable + "=1";
}

void RestartWithHugePageMalloc(char** argv)
{
    if (!argv || std::getenv(kRestartedVariable))
        return;
    const char* current = std::getenv(kTunablesVariable);
    const std::optional<std::string> tunables = TunablesForHugePageMalloc(current, KernelHugePageMode());
    if (!tunables)
        return;
    const std::optional<std::string> previous = current ? std::optional<std::string>(current) : std::nullopt;
    setenv(kTunablesVariable, tunables->c_str(), 1);
    setenv(kRestartedVariable, "1", 1);
    execv("/proc/self/exe", argv);
    // Still here: the program runs on as it is, only slower to fault its memory in.
    if (previous)
        setenv(kTunablesVariable, previous->c_str(), 1);
    else
        unsetenv(kTunablesVariable);
    unsetenv(kRestartedVariable);
}
