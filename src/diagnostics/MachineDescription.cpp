// The machine description written once at start: gathered from MachineInfo and the Direct3D
// object, then written line by line. Every line is plain and carries the source ".\Utilities".
// No probe failure stops the description; a failed probe leaves out its line or writes 0.
#define TAVRUNE_LOG_SOURCE "Utilities"
#include "diagnostics/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "diagnostics/MachineDescription.h"
#include "diagnostics/Utilities.h"
#include "platform/gfx/D3D9.h"
#include "platform/system/MachineInfo.h"

namespace {

constexpr std::size_t kFormatNumberCapacity = 1000;
// Shared by all calls of FormatNumber: a returned pointer holds its text only until the next call.
// WriteSystemSpecs can rely on it because each log statement copies the text into its message
// before the next call.
char formatNumberBuffer[kFormatNumberCapacity];

constexpr int kMonitorDeviceIdCapacity = 512;

// Clamps instead of wrapping: 6 GiB (6442450944 bytes) becomes 4294967295, which WriteSystemSpecs
// shows as 4095(MB), where a plain cast would give 2147483648 and show 2048.
DWORD Saturated32(std::uint64_t value)
{
    return static_cast<DWORD>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

// Names in the adapter record are fixed arrays; a driver that fills one to the end leaves no
// terminator, so at most 511 characters are taken.
std::string BoundedText(const char* text, std::size_t capacity)
{
    return std::string(text, strnlen(text, std::min<std::size_t>(capacity, 512) - 1));
}

AdapterSpecs GatherAdapter(IDirect3D9* direct3d, UINT adapter)
{
    AdapterSpecs specs;
    // Zeroed so that the version formatted below is defined even when the query fails and fills
    // nothing in; it then reads 0.0.0.0.
    D3DADAPTER_IDENTIFIER9 identifier{};
    if (SUCCEEDED(direct3d->GetAdapterIdentifier(adapter, 0, &identifier))) {
        specs.description = BoundedText(identifier.Description, sizeof identifier.Description);
        specs.driver = BoundedText(identifier.Driver, sizeof identifier.Driver);
    }
    specs.driverVersion = FormatDriverVersion(identifier.DriverVersion);

    const HMONITOR monitor = direct3d->GetAdapterMonitor(adapter);
    QueryMonitorName(monitor, specs.monitorName);
    specs.videoMemoryKnown = SUCCEEDED(DirectDrawVideoMemory(monitor, &specs.videoMemoryBytes));
    // The results can be ignored here and on the next line, because both probes set their output
    // to 0 before they ask anything; only the video memory keeps a flag that decides whether its
    // line is written.
    Direct3DTextureMemory(monitor, &specs.textureMemoryBytes);
    WmiAdapterRam(monitor, &specs.adapterRamBytes);
    return specs;
}

}  // namespace

// Prints with six decimals, cuts the zeros at the end and groups the integer digits in threes:
// 1234567.5 goes from 1234567.500000 through 1234567.5 to 1,234,567.5. Even the largest double has
// only 309 digits before the point, so the buffer holds it with its commas.
const char* FormatNumber(double value)
{
    char* text = formatNumberBuffer;
    std::snprintf(text, kFormatNumberCapacity, "%f", value);
    std::size_t length = std::strlen(text);
    const char* point = std::strchr(text, '.');
    if (point) {
        while (length > 0 && text[length - 1] == '0')
            text[--length] = '\0';
        if (length > 0 && text[length - 1] == '.')
            text[--length] = '\0';
    }
    // Digits start after a sign, so "-123" never becomes "-,123".
    const std::size_t firstDigit = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const char* integerEnd = std::strchr(text, '.');
    std::size_t position = integerEnd ? static_cast<std::size_t>(integerEnd - text) : length;
    // Works from the right, and needs a digit left over in front of each comma. For 1234567
    // position goes 7, 4, 1, giving 1234,567 and then 1,234,567. The second condition keeps room
    // for the comma and the terminator.
    while (position >= firstDigit + 4 && length + 1 < kFormatNumberCapacity) {
        position -= 3;
        std::memmove(text + position + 1, text + position, length - position + 1);
        text[position] = ',';
        ++length;
    }
    return text;
}

const char* OperatingSystemName(DWORD platformId, DWORD majorVersion, DWORD minorVersion)
{
    // Packs both parts into one number, so 5.1 is 501 and 3.51 is 351. A version without a case,
    // such as 6.1 (601) on platform 2, gets the general name of its class.
    const DWORD version = majorVersion * 100 + minorVersion;
    switch (platformId) {
    case 0:
        return "Win31 with Win32s";
    case 1:
        switch (version) {
        case 400: return "Win95";
        case 410: return "Win98";
        case 490: return "WinME";
        default: return "Win?? (95-class)";
        }
    case 2:
        switch (version) {
        case 351: return "WinNT 3.51";
        case 400: return "WinNT 4.0";
        case 500: return "Win2K";
        case 501: return "WinXP";
        case 502: return "Windows Server 2003";
        case 600: return "Windows Vista";
        default: return "Win?? (NT-class)";
        }
    default:
        return "";
    }
}

std::string FormatOperatingSystem(const std::string& name, int major, int minor, int build,
                                  const std::string& servicePack, const std::string& directXVersion)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s, Version %d.%d.%d %s, DirectX Version %s", name.c_str(), major, minor, build,
                  servicePack.c_str(), directXVersion.c_str());
    return text;
}

std::string FormatDriverVersion(LONGLONG version)
{
    // Unsigned, so the shifts bring in no sign bits. 0x0001000200030004 gives 1.2.3.4.
    const auto bits = static_cast<std::uint64_t>(version);
    char text[64];
    std::snprintf(text, sizeof text, "%i.%i.%i.%i", static_cast<int>((bits >> 48) & 0xFFFFu),
                  static_cast<int>((bits >> 32) & 0xFFFFu), static_cast<int>((bits >> 16) & 0xFFFFu),
                  static_cast<int>(bits & 0xFFFFu));
    return text;
}

// The figure comes from QueryDedicatedVideoMemory; no DirectDraw object is made here. The 64-bit
// amount is clamped to fit the DWORD.
HRESULT DirectDrawVideoMemory(HMONITOR monitor, DWORD* bytes)
{
    if (!bytes)
        return E_FAIL;
    *bytes = 0;
    std::uint64_t found = 0;
    if (!QueryDedicatedVideoMemory(monitor, found))
        return E_FAIL;
    *bytes = Saturated32(found);
    return S_OK;
}

// Available texture memory is asked of a device, so this makes a windowed one on each adapter that
// drives the monitor, reads the figure and releases it. With several matches the last device made
// decides.
HRESULT Direct3DTextureMemory(HMONITOR monitor, DWORD* bytes)
{
    if (!bytes)
        return E_FAIL;
    *bytes = 0;
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3d)
        return E_FAIL;
    // Stands in for the desktop window: hidden, and gone before the description ends.
    HWND desktop = CreateProbeWindow();
    // Tells a device that reported 0 bytes from no device at all, since both leave 0 in the
    // output.
    bool deviceMade = false;
    const UINT adapterCount = direct3d->GetAdapterCount();
    for (UINT adapter = 0; adapter < adapterCount; ++adapter) {
        if (!SameMonitor(direct3d->GetAdapterMonitor(adapter), monitor))
            continue;
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 800;
        parameters.BackBufferHeight = 600;
        parameters.BackBufferFormat = D3DFMT_R5G6B5;
        parameters.BackBufferCount = 1;
        parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // Windowed, so the probe does not switch the display to 800 x 600.
        parameters.Windowed = TRUE;
        IDirect3DDevice9* device = nullptr;
        if (SUCCEEDED(direct3d->CreateDevice(adapter, D3DDEVTYPE_HAL, desktop, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                             &parameters, &device)) &&
            device) {
            *bytes = device->GetAvailableTextureMem();
            deviceMade = true;
            device->Release();
        }
    }
    // Comes after the loop has released each device, since the devices were created on this
    // window.
    DestroyProbeWindow(desktop);
    direct3d->Release();
    return deviceMade ? S_OK : E_FAIL;
}

// Leaves a terminated string on each path past the first check: empty when the query fails,
// otherwise cut to capacity - 1 characters.
HRESULT MonitorDeviceId(HMONITOR monitor, WCHAR* deviceId, int capacity)
{
    if (!deviceId || capacity <= 0)
        return E_FAIL;
    deviceId[0] = L'\0';
    std::string found;
    if (!QueryMonitorDeviceId(monitor, found))
        return E_FAIL;
    const std::size_t count = std::min(found.size(), static_cast<std::size_t>(capacity - 1));
    // Widens byte by byte without decoding. Going through unsigned char keeps a byte such as 0xE9
    // at 0x00E9 instead of sign-extending it, and the narrowing in WmiAdapterRam gets the same
    // byte back.
    for (std::size_t i = 0; i < count; ++i)
        deviceId[i] = static_cast<WCHAR>(static_cast<unsigned char>(found[i]));
    deviceId[count] = L'\0';
    return S_OK;
}

HRESULT WmiAdapterRam(HMONITOR monitor, DWORD* bytes)
{
    if (!bytes)
        return E_FAIL;
    *bytes = 0;
    WCHAR wideId[kMonitorDeviceIdCapacity];
    // A missing id does not end the probe: the query still runs with an empty one, and its answer
    // alone decides the result.
    if (FAILED(MonitorDeviceId(monitor, wideId, kMonitorDeviceIdCapacity)))
        wideId[0] = L'\0';
    std::string deviceId;
    for (const WCHAR* c = wideId; *c; ++c)
        deviceId += static_cast<char>(*c);
    std::uint64_t found = 0;
    if (!QueryAdapterRam(deviceId, found))
        return E_FAIL;
    *bytes = Saturated32(found);
    return S_OK;
}

SystemSpecs GatherSystemSpecs()
{
    SystemSpecs specs;
    QueryComputerName(specs.computerName);

    // The kernel's build text stands where Windows put its service pack; Linux has no DirectX.
    const OperatingSystemFacts os = QueryOperatingSystem();
    specs.osText = FormatOperatingSystem(os.name, os.major, os.minor, os.patch, os.buildText, "");

    ProcessorFacts processor;
    specs.processorKnown = QueryProcessor(processor);
    if (specs.processorKnown) {
        specs.processorIdentifier = processor.identifier;
        specs.processorName = processor.name;
        specs.processorVendor = processor.vendor;
        specs.processorMegahertz = processor.megahertz;
    }

    MemoryFacts memory;
    QueryPhysicalMemory(memory);
    // Whole units of 1048576 bytes, rounded down: 8589934592 bytes give 8192, logged as 8,192(MB).
    specs.totalMemoryMegabytes = memory.totalBytes >> 20;
    specs.freeMemoryMegabytes = memory.availableBytes >> 20;

    if (IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION)) {
        const UINT adapterCount = direct3d->GetAdapterCount();
        for (UINT adapter = 0; adapter < adapterCount; ++adapter)
            specs.adapters.push_back(GatherAdapter(direct3d, adapter));
        direct3d->Release();
    }
    return specs;
}

void WriteSystemSpecs(const SystemSpecs& specs)
{
    LOG_PLAIN("Dumping processor specs");
    LOG_PLAIN("-----------------------");
    LOG_PLAIN("Computer name: " << specs.computerName);
    LOG_PLAIN("OS: " << specs.osText);
    if (specs.processorKnown) {
        LOG_PLAIN("Identifier: " << specs.processorIdentifier);
        LOG_PLAIN("ProcessorNameString: " << specs.processorName);
        LOG_PLAIN("VendorIdentifier: " << specs.processorVendor);
        LOG_PLAIN("~MHz: " << FormatNumber(specs.processorMegahertz));
    }
    LOG_PLAIN("Total memory: " << FormatNumber(static_cast<double>(specs.totalMemoryMegabytes)) << "(MB)");
    LOG_PLAIN("Free memory: " << FormatNumber(static_cast<double>(specs.freeMemoryMegabytes)) << "(MB)");
    LOG_PLAIN("------------------------");
    LOG_PLAIN("Dumping video card specs");
    LOG_PLAIN("------------------------");
    for (std::size_t i = 0; i < specs.adapters.size(); ++i) {
        const AdapterSpecs& adapter = specs.adapters[i];
        // The index is cast because LogMessage takes only 32-bit integers and floating-point
        // numbers; a 64-bit size_t would match several overloads equally and not compile.
        LOG_PLAIN(adapter.description << "(adapter " << static_cast<std::uint32_t>(i) << ")");
        LOG_PLAIN("Driver: " << adapter.driver << " " << adapter.driverVersion);
        LOG_PLAIN("hMonitor Device Name: " << adapter.monitorName);
        if (adapter.videoMemoryKnown)
            LOG_PLAIN("AvailableVidMem: " << static_cast<std::uint32_t>(adapter.videoMemoryBytes >> 20) << "(MB)");
        LOG_PLAIN("AvailableTexMem: " << static_cast<std::uint32_t>(adapter.textureMemoryBytes >> 20) << "(MB)");
        LOG_PLAIN("AdapterRam: " << static_cast<std::uint32_t>(adapter.adapterRamBytes >> 20) << "(MB)");
        // Separates neighbours only: two adapters get one rule between them and none after the
        // last.
        if (i + 1 < specs.adapters.size())
            LOG_PLAIN("------------------------");
    }
    LOG_PLAIN("----------Done dumping specs------------");
}

void DumpSystemSpecs()
{
    // The argument is evaluated in full first, so the probes have finished and released their
    // devices before the first line of the description is written.
    WriteSystemSpecs(GatherSystemSpecs());
}
