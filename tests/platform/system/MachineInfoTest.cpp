// The Linux probes behind the machine description: the parsers on fixed samples, and the
// queries on this machine where any Linux answers them.
#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <string>

#include "platform/system/MachineInfo.h"

namespace {

TEST(MachineInfoParse, PrettyNameFromOsRelease)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The value may stand in double quotes, single quotes or none, and an escaped quote inside it
    // is unescaped. Without the key the answer is empty. A lone quote has no partner to strip, so
    // it is kept as the value.
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Fedora Linux 39'\n", "Fedora Linux 39"},
        {"PRETTY_NAME=Alpine\n", "Alpine"},
        {"PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\""},
        {"NAME=Other\nID=x\n", ""},
        {"", ""},
        {"PRETTY_NAME=\"\n", "\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrettyNameFromOsRelease(c.text), c.expected) << c.text;
}

TEST(MachineInfoParse, KernelRelease)
{
    struct Case {
        const char* release;
        int major, minor, patch;
    };
    const Case cases[] = {
        {"6.18.44-fc-v2771", 6, 18, 44}, {"5.10.0-28-amd64", 5, 10, 0}, {"4.19", 4, 19, 0},
        {"3", 3, 0, 0},                  {"", 0, 0, 0},                 {"x.1.2", 0, 0, 0},
        {"6.1.77.5", 6, 1, 77},
    };
    for (const Case& c : cases) {
        // Starting from -1 tells a part that was set to 0 from one that was never written.
        int major = -1, minor = -1, patch = -1;
        ParseKernelRelease(c.release, major, minor, patch);
        EXPECT_EQ(major, c.major) << c.release;
        EXPECT_EQ(minor, c.minor) << c.release;
        EXPECT_EQ(patch, c.patch) << c.release;
    }
}

// The second processor has another vendor and speed, so a parser that let later entries overwrite
// the first would be caught.
constexpr const char* kIntelCpuInfo =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "cpu family\t: 6\n"
    "model\t\t: 85\n"
    "model name\t: Intel(R) Xeon(R) Gold 6248 CPU @ 2.50GHz\n"
    "stepping\t: 7\n"
    "cpu MHz\t\t: 2499.996\n"
    "\n"
    "processor\t: 1\n"
    "vendor_id\t: SomeoneElse\n"
    "cpu MHz\t\t: 1200.000\n";

TEST(MachineInfoParse, CpuInfoTakesTheFirstProcessor)
{
    ProcessorFacts facts;
    ASSERT_TRUE(ParseCpuInfo(kIntelCpuInfo, "x86_64", facts));
    EXPECT_EQ(facts.identifier, "x86_64 Family 6 Model 85 Stepping 7");
    EXPECT_EQ(facts.name, "Intel(R) Xeon(R) Gold 6248 CPU @ 2.50GHz");
    EXPECT_EQ(facts.vendor, "GenuineIntel");
    // 2499.996 is rounded to the nearest whole number; cutting off the fraction would give 2499.
    EXPECT_EQ(facts.megahertz, 2500u);
}

TEST(MachineInfoParse, CpuInfoWithoutX86FieldsLeavesThemEmpty)
{
    ProcessorFacts facts;
    // The text still counts as processor information, so the call succeeds with the machine name
    // alone as the identifier and no family, model or stepping behind it.
    ASSERT_TRUE(ParseCpuInfo("processor\t: 0\nBogoMIPS\t: 50.00\nCPU implementer\t: 0x41\n", "aarch64", facts));
    EXPECT_EQ(facts.identifier, "aarch64");
    EXPECT_EQ(facts.name, "");
    EXPECT_EQ(facts.vendor, "");
    EXPECT_EQ(facts.megahertz, 0u);
}

TEST(MachineInfoParse, CpuInfoRejectsEmptyTextAndBadSpeeds)
{
    // Only empty text makes the call fail. A speed that is no number, is negative or is too large
    // leaves 0 and the call still succeeds. The range matters because converting a double that
    // does not fit an integer type is undefined behaviour.
    ProcessorFacts facts;
    EXPECT_FALSE(ParseCpuInfo("", "x86_64", facts));
    ASSERT_TRUE(ParseCpuInfo("cpu MHz : fast\n", "x86_64", facts));
    EXPECT_EQ(facts.megahertz, 0u);
    ASSERT_TRUE(ParseCpuInfo("cpu MHz : -5\n", "x86_64", facts));
    EXPECT_EQ(facts.megahertz, 0u);
    ASSERT_TRUE(ParseCpuInfo("cpu MHz : 1e30\n", "x86_64", facts));
    EXPECT_EQ(facts.megahertz, 0u);
}

TEST(MachineInfoParse, MemInfo)
{
    MemoryFacts facts;
    ASSERT_TRUE(ParseMemInfo("MemTotal:       24683496 kB\nMemFree:  100 kB\nMemAvailable:   23705728 kB\n", facts));
    // The kernel's "kB" here means 1024 bytes, hence the factor.
    EXPECT_EQ(facts.totalBytes, 24683496ull * 1024);
    EXPECT_EQ(facts.availableBytes, 23705728ull * 1024);

    // The same facts object is used again, so the available bytes must be overwritten: 1024 kB
    // from MemFree, not the 23705728 kB left by the call above.
    ASSERT_TRUE(ParseMemInfo("MemTotal: 2048 kB\nMemFree: 1024 kB\n", facts));
    EXPECT_EQ(facts.availableBytes, 1024ull * 1024) << "old kernels: free memory stands in";

    EXPECT_FALSE(ParseMemInfo("", facts));
    EXPECT_FALSE(ParseMemInfo("MemTotal: lots\n", facts));
    // The total was 2048 kB after the last good call, so 0 shows that a failed parse clears it.
    EXPECT_EQ(facts.totalBytes, 0u);
}

TEST(MachineInfoQuery, ComputerNameIsTheHostName)
{
    // The zeroed array and the length one short of its size keep the name terminated even if
    // gethostname cuts it off.
    char expected[256] = {};
    ASSERT_EQ(gethostname(expected, sizeof expected - 1), 0);
    std::string name;
    ASSERT_TRUE(QueryComputerName(name));
    EXPECT_EQ(name, expected);
}

TEST(MachineInfoQuery, OperatingSystemNamesTheKernel)
{
    utsname kernel{};
    ASSERT_EQ(uname(&kernel), 0);
    const OperatingSystemFacts os = QueryOperatingSystem();
    EXPECT_FALSE(os.name.empty());
    EXPECT_EQ(os.buildText, kernel.version);
    int major = 0, minor = 0, patch = 0;
    // The expected numbers come from this machine's uname through the parser checked above, so the
    // test holds on any kernel version.
    ParseKernelRelease(kernel.release, major, minor, patch);
    EXPECT_EQ(os.major, major);
    EXPECT_EQ(os.minor, minor);
    EXPECT_EQ(os.patch, patch);
    EXPECT_GT(os.major, 0);
}

TEST(MachineInfoQuery, ProcessorAndMemory)
{
    utsname kernel{};
    ASSERT_EQ(uname(&kernel), 0);
    ProcessorFacts processor;
    ASSERT_TRUE(QueryProcessor(processor));
    // Searching backwards from position 0 can match only at the start. The identifier is compared
    // as a prefix because x86 processors add family, model and stepping after the machine name.
    EXPECT_EQ(processor.identifier.rfind(kernel.machine, 0), 0u) << processor.identifier;

    MemoryFacts memory;
    ASSERT_TRUE(QueryPhysicalMemory(memory));
    EXPECT_GT(memory.totalBytes, 0u);
    EXPECT_LE(memory.availableBytes, memory.totalBytes);
}

TEST(MachineInfoQuery, NullMonitorAnswersNothing)
{
    // The stale text and the 77 below show that a query which fails also clears its output, so a
    // caller cannot mistake an old value for an answer.
    std::string text = "stale";
    EXPECT_FALSE(QueryMonitorName(nullptr, text));
    EXPECT_EQ(text, "");
    text = "stale";
    EXPECT_FALSE(QueryMonitorDeviceId(nullptr, text));
    EXPECT_EQ(text, "");
    std::uint64_t bytes = 77;
    EXPECT_FALSE(QueryDedicatedVideoMemory(nullptr, bytes));
    EXPECT_EQ(bytes, 0u);
    bytes = 77;
    EXPECT_FALSE(QueryAdapterRam("", bytes));
    EXPECT_EQ(bytes, 0u);
    // Destroying a null window has to be harmless, since no check follows other than the test
    // going on.
    DestroyProbeWindow(nullptr);
    EXPECT_TRUE(SameMonitor(nullptr, nullptr));
}

}  // namespace
