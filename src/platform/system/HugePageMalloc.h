// Large maps allocate hundreds of megabytes, and on Linux each 4 KiB page of it costs a fault
// when first touched: a third of a 2048 x 2048 build went to faults. glibc's allocator asks the
// kernel for transparent huge pages (a fault per 2 MiB) only when the malloc.hugetlb tunable is
// set as the process starts, so the program starts itself again with it set.
#pragma once

#include <optional>
#include <string>

// The GLIBC_TUNABLES value to restart with, given the current one (null when unset) and the
// kernel's transparent huge page mode as /sys/kernel/mm/transparent_hugepage/enabled reads;
// none when a restart would change nothing: the kernel gives huge pages to every process or to
// none, or the tunable is already set, whatever its value (a user's choice is kept).
std::optional<std::string> TunablesForHugePageMalloc(const char* current, const std::string& kernelMode);

// Replaces the process image with itself, same arguments, with the tunable set when that helps;
// returns only when it does not, or when the restart failed, with the environment as it was.
// Call first thing in main, before any thread or file exists.
void RestartWithHugePageMalloc(char** argv);
