// When the program restarts itself to have glibc's allocator use huge pages, and with what.
#include "platform/system/HugePageMalloc.h"

#include <gtest/gtest.h>

namespace {

// A null current value stands for an unset variable, and the brackets in kernelMode mark the mode
// in force. restartWith is the full new value of the variable, or nullopt when no restart is
// wanted.
struct Case {
    const char* name;
    const char* current;
    const char* kernelMode;
    std::optional<std::string> restartWith;
};

}  // namespace

TEST(HugePageMalloc, RestartsOnlyWhenTheKernelGivesHugePagesOnRequestAndNoChoiceWasMade)
{
    // An existing value is extended after a colon, so arena_max=2 survives in front of hugetlb=1.
    // A hugetlb entry already there, even hugetlb=0, counts as a choice and stops the restart, as
    // does any kernel mode other than madvise.
    const Case cases[] = {
        {"unset, madvise", nullptr, "always [madvise] never", "glibc.malloc.hugetlb=1"},
        {"other tunables kept", "glibc.malloc.arena_max=2", "always [madvise] never",
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        {"empty variable", "", "always [madvise] never", "glibc.malloc.hugetlb=1"},
        {"already set", "glibc.malloc.hugetlb=1", "always [madvise] never", std::nullopt},
        {"user turned it off", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=0", "always [madvise] never", std::nullopt},
        {"kernel always", nullptr, "[always] madvise never", std::nullopt},
        {"kernel never", nullptr, "always madvise [never]", std::nullopt},
        {"no such file", nullptr, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TunablesForHugePageMalloc(c.current, c.kernelMode), c.restartWith);
    }
}
