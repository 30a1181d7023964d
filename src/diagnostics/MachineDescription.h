// The pieces of the machine description (DumpSystemSpecs in Utilities.h): the facts it
// gathers, the writer that turns them into log lines, the memory probes and the OS-name table.
// Apart so tests can feed the writer fixed facts; where the facts come from is MachineInfo's job.
#pragma once

#include <string>
#include <vector>

#include "platform/system/Win32Types.h"

struct AdapterSpecs {
    std::string description;
    std::string driver;         // driver file name
    std::string driverVersion;  // "a.b.c.d"
    std::string monitorName;
    bool videoMemoryKnown = false;  // DirectDrawVideoMemory succeeded: line D is written
    DWORD videoMemoryBytes = 0;
    DWORD textureMemoryBytes = 0;   // 0 after a failed probe
    DWORD adapterRamBytes = 0;      // 0 after a failed probe
};

struct SystemSpecs {
    std::string computerName;
    std::string osText;
    bool processorKnown = false;  // lines 5 to 8 are written
    std::string processorIdentifier;
    std::string processorName;
    std::string processorVendor;
    DWORD processorMegahertz = 0;
    ULONGLONG totalMemoryMegabytes = 0;
    ULONGLONG freeMemoryMegabytes = 0;
    std::vector<AdapterSpecs> adapters;  // empty when no Direct3D object could be made
};

SystemSpecs GatherSystemSpecs();
void WriteSystemSpecs(const SystemSpecs& specs);

// The Windows name for a platform id and version, as the description has always named them.
const char* OperatingSystemName(DWORD platformId, DWORD majorVersion, DWORD minorVersion);
// "%s, Version %d.%d.%d %s, DirectX Version %s", cut to 255 characters.
std::string FormatOperatingSystem(const std::string& name, int major, int minor, int build,
                                  const std::string& servicePack, const std::string& directXVersion);
// "%i.%i.%i.%i" from the four 16-bit parts, highest first.
std::string FormatDriverVersion(LONGLONG version);

// Each sets its output to 0 first and returns S_OK, or E_FAIL when nothing answers.
HRESULT DirectDrawVideoMemory(HMONITOR monitor, DWORD* bytes);
HRESULT Direct3DTextureMemory(HMONITOR monitor, DWORD* bytes);
HRESULT MonitorDeviceId(HMONITOR monitor, WCHAR* deviceId, int capacity);
HRESULT WmiAdapterRam(HMONITOR monitor, DWORD* bytes);
