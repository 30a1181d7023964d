// What Linux tells about this machine: host name, distribution and kernel, processor, memory,
// displays and video memory. The only code that reads /proc, /sys, uname or SDL for the
// machine description; formatting and logging are left to diagnostics/MachineDescription.
// Every query reports failure through its result and never aborts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/Win32Types.h"

struct OperatingSystemFacts {
    std::string name;       // the distribution's PRETTY_NAME, else the kernel's name
    int major = 0;          // kernel release major.minor.patch
    int minor = 0;
    int patch = 0;
    std::string buildText;  // the kernel's version text (uname -v)
};

struct ProcessorFacts {
    std::string identifier;  // "<machine> Family <f> Model <m> Stepping <s>"
    std::string name;        // model name
    std::string vendor;      // vendor_id
    std::uint32_t megahertz = 0;
};

struct MemoryFacts {
    std::uint64_t totalBytes = 0;
    std::uint64_t availableBytes = 0;
};

bool QueryComputerName(std::string& name);
// Missing pieces are left empty or 0.
OperatingSystemFacts QueryOperatingSystem();
// False when /proc/cpuinfo cannot be read.
bool QueryProcessor(ProcessorFacts& facts);
// /proc/meminfo, else sysinfo.
bool QueryPhysicalMemory(MemoryFacts& facts);

// Whether two handles name the same display. Each Direct3D object hands out handles of its own,
// so handles from two objects are compared by the display they stand for.
bool SameMonitor(HMONITOR first, HMONITOR second);
// The display's name as the video system reports it; false for a null or unknown monitor.
bool QueryMonitorName(HMONITOR monitor, std::string& name);
// Memory on the graphics card itself: the card's VRAM size in sysfs, else what the GL driver
// reports (GL_NVX_gpu_memory_info, GLX_MESA_query_renderer). False when nothing answers.
bool QueryDedicatedVideoMemory(HMONITOR monitor, std::uint64_t& bytes);
// The bus identity of the card that drives the monitor, "PCI\VEN_xxxx&DEV_xxxx".
bool QueryMonitorDeviceId(HMONITOR monitor, std::string& deviceId);
// The memory of the first video controller whose identity contains `deviceId`: its VRAM size in
// sysfs, else the GL driver's figure. False when no controller matches or none answers.
bool QueryAdapterRam(std::string_view deviceId, std::uint64_t& bytes);

// A hidden 1 x 1 window with GL support to create a short-lived device on; null when no
// window can be made. Destroying null does nothing.
HWND CreateProbeWindow();
void DestroyProbeWindow(HWND window);

// The parsers behind the queries, for tests.
std::string PrettyNameFromOsRelease(std::string_view osRelease);
void ParseKernelRelease(std::string_view release, int& major, int& minor, int& patch);
bool ParseCpuInfo(std::string_view cpuInfo, std::string_view machine, ProcessorFacts& facts);
bool ParseMemInfo(std::string_view memInfo, MemoryFacts& facts);
