// The machine description of this machine, on SDL's offscreen driver: the lines come in the
// fixed order and the adapter section matches what the Direct3D object reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/Logger.h"
#include "diagnostics/MachineDescription.h"
#include "diagnostics/Utilities.h"
#include "platform/gfx/D3D9.h"

namespace {

// Runs the real dump with the log redirected into a string, then cuts each line after its "] : "
// so that only the message is left. The earlier stream is put back before the text is read.
std::vector<std::string> DumpMessages()
{
    std::ostringstream log;
    std::ostream* previous = logging::RedirectForTesting(&log);
    DumpSystemSpecs();
    logging::RedirectForTesting(previous);
    std::vector<std::string> messages;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);)
        messages.push_back(line.substr(line.find("] : ") + 4));
    return messages;
}

// Returns 0 when no Direct3D object can be made, so the caller then expects a dump without adapter
// lines. The object is released before the count is returned.
UINT AdapterCount()
{
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d)
        return 0;
    const UINT count = direct3d->GetAdapterCount();
    direct3d->Release();
    return count;
}

TEST(DumpSystemSpecs, DescribesThisMachineInOrder)
{
    // The final 0 keeps a driver already chosen in the environment. This has to come before the
    // dump, which may start SDL.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::vector<std::string> messages = DumpMessages();
    ASSERT_GE(messages.size(), 11u);
    EXPECT_EQ(messages[0], "Dumping processor specs");
    EXPECT_EQ(messages[2].rfind("Computer name: ", 0), 0u);
    EXPECT_EQ(messages[3].rfind("OS: ", 0), 0u);
    EXPECT_NE(messages[3].find(", DirectX Version "), std::string::npos);
    // The processor lines take indices 4 to 7; without them, everything after would move up by
    // four.
    EXPECT_EQ(messages[4].rfind("Identifier: ", 0), 0u) << "this machine has /proc/cpuinfo";
    EXPECT_EQ(messages[7].rfind("~MHz: ", 0), 0u);
    EXPECT_EQ(messages[8].rfind("Total memory: ", 0), 0u);
    EXPECT_EQ(messages[11], "Dumping video card specs");
    EXPECT_EQ(messages.back(), "----------Done dumping specs------------");

    const UINT adapters = AdapterCount();
    std::size_t adapterLines = 0;
    // Index 13 is the first line after the video card heading and its rule. The bound i + 1 < size
    // leaves out the closing line.
    for (std::size_t i = 13; i + 1 < messages.size(); ++i)
        adapterLines += messages[i].find("(adapter ") != std::string::npos;
    EXPECT_EQ(adapterLines, adapters);
    if (adapters > 0) {
        EXPECT_EQ(messages[14].rfind("Driver: ", 0), 0u);
        EXPECT_EQ(messages[15].rfind("hMonitor Device Name: ", 0), 0u);
        // A size above the label's own length means that some name follows it.
        EXPECT_GT(messages[15].size(), std::string("hMonitor Device Name: ").size()) << "the display has a name";
    }
}

TEST(DumpSystemSpecs, TextureMemoryProbeMakesADeviceOnTheAdapterMonitor)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d)
        GTEST_SKIP() << "no Direct3D object on this machine";
    DWORD bytes = 7;
    // The monitor handle comes from adapter 0 of this object, which is therefore released only
    // after the probe.
    EXPECT_EQ(Direct3DTextureMemory(direct3d->GetAdapterMonitor(0), &bytes), S_OK);
    EXPECT_GT(bytes, 0u);
    direct3d->Release();
}

}  // namespace
