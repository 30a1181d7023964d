// The machine description without a machine: number formatting, the OS-name table, the OS and
// driver-version texts, and the line writer fed with fixed facts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/Logger.h"
#include "diagnostics/MachineDescription.h"
#include "diagnostics/Utilities.h"

namespace {

TEST(FormatNumber, GroupsIntegerDigitsAndDropsTrailingZeros)
{
    struct Case {
        double value;
        const char* expected;
    };
    // Commas group the integer digits only, so 1234.5 gives 1,234.5 and 0.125 stays as it is. The
    // minus sign does not count as a digit: -123 gets no comma. 1e12 goes beyond 32-bit integers.
    const Case cases[] = {
        {2047, "2,047"},     {1234567, "1,234,567"}, {999, "999"},        {2.5, "2.5"},
        {4095, "4,095"},     {0, "0"},               {2394, "2,394"},     {1000, "1,000"},
        {100, "100"},        {0.125, "0.125"},       {1234.5, "1,234.5"}, {24104, "24,104"},
        {-1234.5, "-1,234.5"}, {-123, "-123"},       {1e12, "1,000,000,000,000"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatNumber(c.value), c.expected) << c.value;
}

TEST(FormatNumber, SharesOneBufferOverwrittenByTheNextCall)
{
    // Both calls return the same address, so the first pointer reads "2" after the second call. A
    // caller that needs two numbers at once has to copy the first text before formatting the next.
    const char* first = FormatNumber(1);
    const char* second = FormatNumber(2);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "2");
}

TEST(FormatNumber, HugeValuesStayInsideTheBuffer)
{
    // 1e300 has 301 integer digits, and 100 commas bring it to 401 characters. As 301 is one more
    // than a multiple of three, the leading group is a single digit.
    const std::string text = FormatNumber(1e300);
    EXPECT_LT(text.size(), 1000u);
    EXPECT_EQ(text.substr(0, 6), "1,000,");
}

TEST(OperatingSystemName, Table)
{
    struct Case {
        DWORD platform, major, minor;
        const char* expected;
    };
    const Case cases[] = {
        {0, 3, 10, "Win31 with Win32s"}, {0, 9, 9, "Win31 with Win32s"},
        {1, 4, 0, "Win95"},              {1, 4, 10, "Win98"},
        {1, 4, 90, "WinME"},             {1, 4, 50, "Win?? (95-class)"},
        {2, 3, 51, "WinNT 3.51"},        {2, 4, 0, "WinNT 4.0"},
        {2, 5, 0, "Win2K"},              {2, 5, 1, "WinXP"},
        {2, 5, 2, "Windows Server 2003"}, {2, 6, 0, "Windows Vista"},
        {2, 6, 1, "Win?? (NT-class)"},   {2, 10, 0, "Win?? (NT-class)"},
        {3, 5, 1, ""},                   {7, 4, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(OperatingSystemName(c.platform, c.major, c.minor), c.expected)
            << c.platform << " " << c.major << "." << c.minor;
}

TEST(OperatingSystemText, LayoutWithAndWithoutServicePack)
{
    EXPECT_EQ(FormatOperatingSystem("WinXP", 5, 1, 2600, "Service Pack 3", "4.09.00.0904"),
              "WinXP, Version 5.1.2600 Service Pack 3, DirectX Version 4.09.00.0904");
    // Empty parts keep their surrounding punctuation: a space remains before the comma where the
    // service pack would stand, and the text ends in a space after "DirectX Version".
    EXPECT_EQ(FormatOperatingSystem("WinXP", 5, 1, 2600, "", ""), "WinXP, Version 5.1.2600 , DirectX Version ");
    EXPECT_EQ(FormatOperatingSystem("Debian GNU/Linux 12 (bookworm)", 6, 1, 0, "#1 SMP", ""),
              "Debian GNU/Linux 12 (bookworm), Version 6.1.0 #1 SMP, DirectX Version ");
}

TEST(OperatingSystemText, CutTo255Characters)
{
    // The limit applies to the assembled text, not to the name alone: 400 letters fill all 255
    // places and the version part is lost entirely.
    const std::string text = FormatOperatingSystem(std::string(400, 'n'), 1, 2, 3, "", "");
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text, std::string(255, 'n'));
}

TEST(DriverVersion, FourSixteenBitPartsHighestFirst)
{
    // The 16-bit groups are 0x0006, 0x000E, 0x000C and 0x0A4D, which read 6, 14, 12 and 2637.
    EXPECT_EQ(FormatDriverVersion(0x0006000E000C0A4DLL), "6.14.12.2637");
    EXPECT_EQ(FormatDriverVersion(0), "0.0.0.0");
    // The top bit makes this LONGLONG negative, yet the highest part must still print as the
    // unsigned 65535.
    EXPECT_EQ(FormatDriverVersion(static_cast<LONGLONG>(0xFFFF000100020003ULL)), "65535.1.2.3");
}

TEST(MemoryProbes, OutputIsZeroAfterFailure)
{
    // A nonzero start value proves that the failing probe itself writes the zero. It is set again
    // before the second probe for the same reason.
    DWORD bytes = 12345;
    EXPECT_EQ(DirectDrawVideoMemory(nullptr, &bytes), E_FAIL);
    EXPECT_EQ(bytes, 0u);
    bytes = 12345;
    EXPECT_EQ(WmiAdapterRam(nullptr, &bytes), E_FAIL);
    EXPECT_EQ(bytes, 0u);
    // A null output pointer must give E_FAIL as well, without being written through.
    EXPECT_EQ(DirectDrawVideoMemory(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(Direct3DTextureMemory(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(WmiAdapterRam(nullptr, nullptr), E_FAIL);
    // The buffer starts as "xyz", so an empty string afterwards shows that the failure path
    // cleared it. A null buffer and a length of 0 are refused too.
    WCHAR id[4] = {L'x', L'y', L'z', 0};
    EXPECT_EQ(MonitorDeviceId(nullptr, id, 4), E_FAIL);
    EXPECT_EQ(id[0], L'\0');
    EXPECT_EQ(MonitorDeviceId(nullptr, nullptr, 4), E_FAIL);
    EXPECT_EQ(MonitorDeviceId(nullptr, id, 0), E_FAIL);
}

// Messages of the lines written while `write` runs; every line must carry the source
// ".\Utilities" and no level word.
template <typename Write>
std::vector<std::string> CapturedMessages(Write write)
{
    std::ostringstream log;
    std::ostream* previous = logging::RedirectForTesting(&log);
    write();
    // Restored before the checks below, so the local stream is no longer the logger's target when
    // this function returns.
    logging::RedirectForTesting(previous);
    std::vector<std::string> messages;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);) {
        const std::string prefix = ".\\Utilities [";
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        const auto separator = line.find("] : ");
        EXPECT_NE(separator, std::string::npos) << line;
        // A line without the separator is kept whole, so the later comparison still shows it.
        messages.push_back(separator == std::string::npos ? line : line.substr(separator + 4));
    }
    return messages;
}

// Only the description varies between sample adapters; AdapterLines spells out the same fixed
// facts as text, so the two must change together.
AdapterSpecs SampleAdapter(const std::string& description)
{
    AdapterSpecs adapter;
    adapter.description = description;
    adapter.driver = "radeonsi_dri.so";
    adapter.driverVersion = "23.2.1.0";
    adapter.monitorName = "DP-1";
    adapter.videoMemoryKnown = true;
    adapter.videoMemoryBytes = 3072u << 20;
    // The extra 12345 bytes are less than a megabyte and must vanish from the output, which reads
    // 4095(MB). The sum still fits in 32 unsigned bits.
    adapter.textureMemoryBytes = (4095u << 20) + 12345u;
    adapter.adapterRamBytes = 2048u << 20;
    return adapter;
}

// The facts behind kHeader, with the adapter list left empty for each test to fill.
SystemSpecs SampleSpecs()
{
    SystemSpecs specs;
    specs.computerName = "builder";
    specs.osText = "Debian GNU/Linux 12 (bookworm), Version 6.1.0 #1 SMP, DirectX Version ";
    specs.processorKnown = true;
    specs.processorIdentifier = "x86_64 Family 6 Model 85 Stepping 7";
    specs.processorName = "Intel(R) Xeon(R) Gold 6248 CPU @ 2.50GHz";
    specs.processorVendor = "GenuineIntel";
    specs.processorMegahertz = 2394;
    specs.totalMemoryMegabytes = 4095;
    specs.freeMemoryMegabytes = 1234567;
    return specs;
}

// Thirteen lines in output order. Indices 4 to 7 are the processor lines, and the failed-probe
// test relies on those positions to cut them out.
const std::vector<std::string> kHeader = {
    "Dumping processor specs",
    "-----------------------",
    "Computer name: builder",
    "OS: Debian GNU/Linux 12 (bookworm), Version 6.1.0 #1 SMP, DirectX Version ",
    "Identifier: x86_64 Family 6 Model 85 Stepping 7",
    "ProcessorNameString: Intel(R) Xeon(R) Gold 6248 CPU @ 2.50GHz",
    "VendorIdentifier: GenuineIntel",
    "~MHz: 2,394",
    "Total memory: 4,095(MB)",
    "Free memory: 1,234,567(MB)",
    "------------------------",
    "Dumping video card specs",
    "------------------------",
};
const std::string kClosing = "----------Done dumping specs------------";

// Gives the six lines expected for a SampleAdapter. The index is the adapter's place in the list,
// counted from 0.
std::vector<std::string> AdapterLines(const std::string& description, unsigned index)
{
    return {description + "(adapter " + std::to_string(index) + ")",
            "Driver: radeonsi_dri.so 23.2.1.0",
            "hMonitor Device Name: DP-1",
            "AvailableVidMem: 3072(MB)",
            "AvailableTexMem: 4095(MB)",
            "AdapterRam: 2048(MB)"};
}

TEST(WriteSystemSpecs, NoAdapterGivesTheHeaderThenTheClosingLine)
{
    std::vector<std::string> expected = kHeader;
    expected.push_back(kClosing);
    EXPECT_EQ(CapturedMessages([] { WriteSystemSpecs(SampleSpecs()); }), expected);
}

TEST(WriteSystemSpecs, OneAdapterWritesLinesAToFWithoutSeparator)
{
    SystemSpecs specs = SampleSpecs();
    specs.adapters.push_back(SampleAdapter("AMD Radeon RX 6800"));
    std::vector<std::string> expected = kHeader;
    for (const std::string& line : AdapterLines("AMD Radeon RX 6800", 0))
        expected.push_back(line);
    expected.push_back(kClosing);
    EXPECT_EQ(CapturedMessages([&] { WriteSystemSpecs(specs); }), expected);
}

TEST(WriteSystemSpecs, AdaptersAreSeparatedButNotAfterTheLast)
{
    SystemSpecs specs = SampleSpecs();
    specs.adapters = {SampleAdapter("first"), SampleAdapter("second"), SampleAdapter("third")};
    std::vector<std::string> expected = kHeader;
    const char* names[] = {"first", "second", "third"};
    for (unsigned i = 0; i < 3; ++i) {
        for (const std::string& line : AdapterLines(names[i], i))
            expected.push_back(line);
        // Three adapters give two separators, since the closing line follows the last one
        // directly.
        if (i < 2)
            expected.push_back("------------------------");
    }
    expected.push_back(kClosing);
    EXPECT_EQ(CapturedMessages([&] { WriteSystemSpecs(specs); }), expected);
}

TEST(WriteSystemSpecs, FailedProbesLeaveOutTheirLinesOrWriteZero)
{
    SystemSpecs specs = SampleSpecs();
    // The processor texts stay filled in, so the flag alone must suppress the four lines.
    specs.processorKnown = false;
    AdapterSpecs adapter = SampleAdapter("llvmpipe");
    // Unknown video memory removes its line altogether. Texture memory and adapter RAM have no
    // such flag here and are written as 0(MB), and an empty monitor name leaves its label
    // standing.
    adapter.videoMemoryKnown = false;
    adapter.videoMemoryBytes = 0;
    adapter.textureMemoryBytes = 0;
    adapter.adapterRamBytes = 0;
    adapter.monitorName.clear();
    specs.adapters.push_back(adapter);

    std::vector<std::string> expected(kHeader.begin(), kHeader.begin() + 4);
    expected.insert(expected.end(), kHeader.begin() + 8, kHeader.end());
    expected.insert(expected.end(), {"llvmpipe(adapter 0)", "Driver: radeonsi_dri.so 23.2.1.0", "hMonitor Device Name: ",
                                     "AvailableTexMem: 0(MB)", "AdapterRam: 0(MB)", kClosing});
    EXPECT_EQ(CapturedMessages([&] { WriteSystemSpecs(specs); }), expected);
}

TEST(WriteSystemSpecs, MegabytesAreTruncatedNotRounded)
{
    SystemSpecs specs = SampleSpecs();
    AdapterSpecs adapter = SampleAdapter("a");
    // One byte short of a megabyte gives 0, and 0xFFFFFFFF, one byte short of 4096 megabytes,
    // gives 4095. Rounding would turn these into 1 and 4096.
    adapter.textureMemoryBytes = (1u << 20) - 1;
    adapter.adapterRamBytes = 0xFFFFFFFFu;
    specs.adapters.push_back(adapter);
    const std::vector<std::string> messages = CapturedMessages([&] { WriteSystemSpecs(specs); });
    // Guards the subtractions below, which would wrap around on a shorter list because size() is
    // unsigned.
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[messages.size() - 3], "AvailableTexMem: 0(MB)");
    EXPECT_EQ(messages[messages.size() - 2], "AdapterRam: 4095(MB)");
}

}  // namespace
