// Files are read whole and parsed as text so the parsers can be tested on fixed samples. The
// video system is started and stopped around each query (SDL counts the starts), so a query
// neither needs nor disturbs a window the framework may own. GL is asked only on a context made
// for the question, and whatever context was current before is made current again.
#include "platform/system/MachineInfo.h"

#include <SDL.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <vector>

#include "platform/system/WindowHandle.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>

namespace {

// Gathers facts about the host, operating system, processor, memory, displays and graphics card as
// plain strings and numbers. Text from /proc, /sys and os-release goes through ReadWholeFile into
// parsers built on ForEachField and ParseNumber, and several queries turn to a second source when
// the first has no answer. Graphics memory is looked up on the cards DrmCards lists afresh for
// each call; failing that, a probe window carries a temporary GL context for the driver to answer
// on. Nothing is cached between calls, but a live probe window holds one video start until
// DestroyProbeWindow gives it back.
constexpr GLenum kDedicatedVideoMemoryNvx = 0x9047;  // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, in KiB

// Reads to the end of the stream instead of asking for a size first, because files in /proc report
// a size of 0. An empty file counts as success.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Reads the number at the front of the trimmed text and ignores what follows it, so callers that
// care about the rest must check it themselves. A value too large for Number fails and leaves
// `value` as it was.
template <typename Number>
bool ParseNumber(std::string_view text, Number& value, int base = 10)
{
    text = Trim(text);
    // std::from_chars takes no 0x prefix: without this, "0x10de" would parse as 0 and stop at the
    // x.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end != text.data();
}

// Calls `visit(key, value)` for each "key <separator> value" line up to the first blank line
// (the first processor's block in /proc/cpuinfo); the key is trimmed.
template <typename Visit>
void ForEachField(std::string_view text, char separator, bool stopAtBlankLine, Visit visit)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break empties the text, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (Trim(line).empty()) {
            if (stopAtBlankLine)
                return;
            continue;
        }
        // Splits at the first separator only, so a value may contain the separator itself. Both
        // views point into the caller's text, so a visitor must copy what it wants to keep.
        const auto colon = line.find(separator);
        if (colon == std::string_view::npos)
            continue;
        visit(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
}

// SDL counts the starts of a subsystem, so this pairs with whatever else started video.
class VideoSession {
public:
    // A failed start is remembered so that the destructor does not give back a start that was
    // never counted. Copying is deleted for the same reason: two objects would give back one start
    // twice.
    VideoSession() : started(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~VideoSession()
    {
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSession(const VideoSession&) = delete;
    VideoSession& operator=(const VideoSession&) = delete;
    explicit operator bool() const { return started; }

private:
    bool started;
};

// `device` is the card's sysfs device folder, where its VRAM size is looked up; `id` is the text
// matched by QueryAdapterRam.
struct DrmCard {
    std::filesystem::path device;
    std::string id;
};

// Cards in number order: card0, card1, ...; connector entries such as card0-HDMI-A-1 are skipped.
std::vector<DrmCard> DrmCards()
{
    std::vector<std::pair<int, DrmCard>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", error)) {
        const std::string name = entry.path().filename().string();
        int number = 0;
        // ParseNumber would accept "card0-HDMI-A-1" as 0, hence the separate test for a dash. A
        // bare "card" fails for want of digits.
        if (name.rfind("card", 0) != 0 || !ParseNumber(std::string_view(name).substr(4), number) ||
            name.find('-') != std::string::npos)
            continue;
        std::string vendorText, deviceText;
        unsigned vendor = 0, device = 0;
        const auto devicePath = entry.path() / "device";
        // An entry without readable vendor and device numbers has no PCI identity to report and is
        // left out.
        if (!ReadWholeFile(devicePath / "vendor", vendorText) || !ReadWholeFile(devicePath / "device", deviceText) ||
            !ParseNumber(vendorText, vendor, 16) || !ParseNumber(deviceText, device, 16))
            continue;
        char id[64];
        // Vendor text "0x10de" and device text "0x2684" give "PCI\VEN_10DE&DEV_2684".
        std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X", vendor & 0xFFFFu, device & 0xFFFFu);
        found.push_back({number, DrmCard{devicePath, id}});
    }
    // Directory order is unspecified, and callers take the front card as the first one. Sorting by
    // number also puts card2 before card10, which sorting by name would not.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DrmCard> cards;
    for (auto& [number, card] : found)
        cards.push_back(std::move(card));
    return cards;
}

// A size of 0 counts as no answer, so the caller goes on to the driver. `bytes` is written only on
// success.
bool CardVram(const DrmCard& card, std::uint64_t& bytes)
{
    std::string text;
    std::uint64_t value = 0;
    if (!ReadWholeFile(card.device / "mem_info_vram_total", text) || !ParseNumber(text, value) || value == 0)
        return false;
    bytes = value;
    return true;
}

// Needs a current GL context, which DriverVideoMemory provides. The NVX extension answers in KiB
// and the Mesa one in MiB, so 8388608 from the first and 8192 from the second both become 8 GiB.
bool AskDriver(std::uint64_t& bytes)
{
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kibibytes = 0;
        glGetIntegerv(kDedicatedVideoMemoryNvx, &kibibytes);
        if (glGetError() == GL_NO_ERROR && kibibytes > 0) {
            bytes = static_cast<std::uint64_t>(kibibytes) * 1024u;
            return true;
        }
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // GLX calls make sense only on X11, and even there the context may have been made through EGL,
    // in which case no GLX context is current.
    if (driver && std::strcmp(driver, "x11") == 0 && glXGetCurrentContext()) {
        Display* display = glXGetCurrentDisplay();
        unsigned int megabytes = 0;
        if (display && epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_query_renderer") &&
            glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VIDEO_MEMORY_MESA, &megabytes) && megabytes > 0) {
            bytes = static_cast<std::uint64_t>(megabytes) << 20;
            return true;
        }
    }
    return false;
}

bool DriverVideoMemory(std::uint64_t& bytes)
{
    HWND window = CreateProbeWindow();
    if (!window)
        return false;
    // Saved before SDL_GL_CreateContext, which makes the new context current and would hide the
    // caller's.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    bool answered = false;
    if (SDL_GLContext context = SDL_GL_CreateContext(window->window)) {
        answered = SDL_GL_MakeCurrent(window->window, context) == 0 && AskDriver(bytes);
        // The context is released before it is deleted, and the caller's is put back before the
        // probe window goes away.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
    }
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    DestroyProbeWindow(window);
    return answered;
}

}  // namespace

// Gives an empty string when there is no PRETTY_NAME line, which QueryOperatingSystem takes as the
// sign to use the kernel's name.
std::string PrettyNameFromOsRelease(std::string_view osRelease)
{
    std::string name;
    ForEachField(osRelease, '=', false, [&](std::string_view key, std::string_view value) {
        if (key != "PRETTY_NAME")
            return;
        // Only a matching pair of quotes is removed; the length test keeps a lone quote from being
        // taken as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // A later PRETTY_NAME replaces an earlier one, as a repeated assignment does in a shell.
        name.clear();
        for (std::size_t i = 0; i < value.size(); ++i) {
            // A backslash is dropped and the character after it kept, so \" becomes a plain quote.
            // A backslash at the very end stays.
            if (value[i] == '\\' && i + 1 < value.size())
                ++i;
            name += value[i];
        }
    });
    return name;
}

// Reads up to three numbers joined by dots and stops at the first thing that does not fit:
// "6.8.0-45-generic" gives 6, 8, 0 and "5.10-rc1" gives 5, 10, 0. All three are zeroed first so
// that an early return leaves the rest at 0.
void ParseKernelRelease(std::string_view release, int& major, int& minor, int& patch)
{
    int* parts[] = {&major, &minor, &patch};
    for (int* part : parts)
        *part = 0;
    for (int* part : parts) {
        const auto [end, error] = std::from_chars(release.data(), release.data() + release.size(), *part);
        if (error != std::errc() || end == release.data()) {
            *part = 0;
            return;
        }
        release.remove_prefix(static_cast<std::size_t>(end - release.data()));
        if (release.empty() || release.front() != '.')
            return;
        release.remove_prefix(1);
    }
}

// Collects family, model and stepping as text while walking the first block, then joins them after
// the machine name, since their order in the file should not matter. The result is false only when
// the block held no field at all.
bool ParseCpuInfo(std::string_view cpuInfo, std::string_view machine, ProcessorFacts& facts)
{
    facts = {};
    std::string family, model, stepping;
    bool anyField = false;
    ForEachField(cpuInfo, ':', true, [&](std::string_view key, std::string_view value) {
        anyField = true;
        if (key == "vendor_id")
            facts.vendor = value;
        else if (key == "model name")
            facts.name = value;
        else if (key == "cpu family")
            family = value;
        else if (key == "model")
            model = value;
        else if (key == "stepping")
            stepping = value;
        else if (key == "cpu MHz") {
            double megahertz = 0.0;
            std::istringstream in{std::string(value)};
            // The classic locale fixes the decimal point as a dot; under a global locale with a
            // decimal comma, "2400.5" could be misread.
            in.imbue(std::locale::classic());
            // The upper bound keeps the rounded figure within 32 bits. Zero stays in place for a
            // missing or unusable speed, and QueryProcessor looks for that.
            if (in >> megahertz && megahertz > 0.0 && megahertz < 4294967295.0)
                facts.megahertz = static_cast<std::uint32_t>(std::lround(megahertz));
        }
    });
    facts.identifier = machine;
    // Without a "cpu family" line, as on ARM, the identifier is the machine name alone; otherwise
    // it reads like "x86_64 Family 6 Model 158 Stepping 10".
    if (!family.empty())
        facts.identifier += " Family " + family + " Model " + model + " Stepping " + stepping;
    return anyField;
}

// Succeeds only if MemTotal was found; a missing MemAvailable is made up from MemFree after the
// walk, as the lines may come in any order.
bool ParseMemInfo(std::string_view memInfo, MemoryFacts& facts)
{
    facts = {};
    bool total = false, available = false;
    std::uint64_t freeBytes = 0;
    ForEachField(memInfo, ':', false, [&](std::string_view key, std::string_view value) {
        std::uint64_t kibibytes = 0;
        // Cuts off the unit: "16384 kB" becomes 16384, stored as 16777216 bytes.
        if (!ParseNumber(value.substr(0, value.find(' ')), kibibytes))
            return;
        if (key == "MemTotal") {
            facts.totalBytes = kibibytes * 1024u;
            total = true;
        } else if (key == "MemAvailable") {
            facts.availableBytes = kibibytes * 1024u;
            available = true;
        } else if (key == "MemFree") {
            freeBytes = kibibytes * 1024u;
        }
    });
    // Kernels before 3.14 have no MemAvailable; free memory is the nearest figure they give.
    if (!available)
        facts.availableBytes = freeBytes;
    return total;
}

bool QueryComputerName(std::string& name)
{
    char buffer[256] = {};
    // One byte less than the zeroed buffer is offered, so the name stays terminated even if it is
    // cut short.
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        name.clear();
        return false;
    }
    name = buffer;
    return true;
}

OperatingSystemFacts QueryOperatingSystem()
{
    OperatingSystemFacts facts;
    std::string osRelease;
    // The second path is tried only when the first cannot be read, not when it lacks a name.
    if (ReadWholeFile("/etc/os-release", osRelease) || ReadWholeFile("/usr/lib/os-release", osRelease))
        facts.name = PrettyNameFromOsRelease(osRelease);
    utsname kernel{};
    if (uname(&kernel) == 0) {
        if (facts.name.empty())
            facts.name = kernel.sysname;
        ParseKernelRelease(kernel.release, facts.major, facts.minor, facts.patch);
        facts.buildText = kernel.version;
    }
    return facts;
}

bool QueryProcessor(ProcessorFacts& facts)
{
    std::string cpuInfo;
    if (!ReadWholeFile("/proc/cpuinfo", cpuInfo))
        return false;
    utsname kernel{};
    const std::string machine = uname(&kernel) == 0 ? kernel.machine : "";
    if (!ParseCpuInfo(cpuInfo, machine, facts))
        return false;
    // Some virtual machines and most ARM kernels give no "cpu MHz"; cpufreq knows the top speed.
    std::string maxFrequency;
    std::uint64_t kilohertz = 0;
    if (facts.megahertz == 0 &&
        ReadWholeFile("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", maxFrequency) &&
        ParseNumber(maxFrequency, kilohertz))
        facts.megahertz = static_cast<std::uint32_t>(std::min<std::uint64_t>(kilohertz / 1000u, 0xFFFFFFFFu));
    return true;
}

bool QueryPhysicalMemory(MemoryFacts& facts)
{
    std::string memInfo;
    if (ReadWholeFile("/proc/meminfo", memInfo) && ParseMemInfo(memInfo, facts))
        return true;
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        facts = {};
        return false;
    }
    // sysinfo counts in units of mem_unit bytes. The cast comes before the multiplication so that
    // the product is formed in 64 bits where unsigned long is narrower.
    facts.totalBytes = static_cast<std::uint64_t>(info.totalram) * info.mem_unit;
    facts.availableBytes = static_cast<std::uint64_t>(info.freeram + info.bufferram) * info.mem_unit;
    return true;
}

bool SameMonitor(HMONITOR first, HMONITOR second)
{
    // Null matches only null, and is never dereferenced.
    if (!first || !second)
        return first == second;
    return first->displayIndex == second->displayIndex;
}

bool QueryMonitorName(HMONITOR monitor, std::string& name)
{
    name.clear();
    if (!monitor)
        return false;
    VideoSession video;
    if (!video)
        return false;
    const char* displayName = SDL_GetDisplayName(monitor->displayIndex);
    if (!displayName)
        return false;
    // Copied while `video` is still alive, because the text belongs to SDL and the session may be
    // the last one holding video open.
    name = displayName;
    return true;
}

// Linux does not tie a display to a card in a way SDL exposes; the first card is the one that
// drives the desktop on the machines this runs on.
bool QueryMonitorDeviceId(HMONITOR monitor, std::string& deviceId)
{
    deviceId.clear();
    if (!monitor)
        return false;
    const std::vector<DrmCard> cards = DrmCards();
    if (cards.empty())
        return false;
    deviceId = cards.front().id;
    return true;
}

bool QueryDedicatedVideoMemory(HMONITOR monitor, std::uint64_t& bytes)
{
    bytes = 0;
    if (!monitor)
        return false;
    const std::vector<DrmCard> cards = DrmCards();
    // sysfs comes first because it needs no window or GL context.
    if (!cards.empty() && CardVram(cards.front(), bytes))
        return true;
    return DriverVideoMemory(bytes);
}

bool QueryAdapterRam(std::string_view deviceId, std::uint64_t& bytes)
{
    bytes = 0;
    // An empty identity is contained in every string and would match the first card.
    if (deviceId.empty())
        return false;
    for (const DrmCard& card : DrmCards()) {
        if (card.id.find(deviceId) == std::string::npos)
            continue;
        // The first match decides the result; later cards with the same identity are not tried.
        return CardVram(card, bytes) || DriverVideoMemory(bytes);
    }
    return false;
}

// On success the video start is kept for the life of the window and given back by
// DestroyProbeWindow. Each failure path undoes the steps already taken, so null means nothing is
// held.
HWND CreateProbeWindow()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    HWND handle = new (std::nothrow) HWND__;
    if (!handle) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    handle->window = window;
    return handle;
}

// Takes a handle from CreateProbeWindow, once. The window goes before the video start, since
// giving back the last start shuts video down; null returns early because it holds no start.
void DestroyProbeWindow(HWND window)
{
    if (!window)
        return;
    if (window->window)
        SDL_DestroyWindow(window->window);
    delete window;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
