// The Direct3D object over SDL and GL: one adapter per SDL display, display modes from SDL,
// format answers for what a GL 3.3 context provides, and adapter facts read from a short-lived
// hidden GL context (once per device type).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/gl/GLDevice.h"
#include "platform/gfx/gl/SoftwareRendering.h"
#include "platform/system/WindowHandle.h"

namespace gl {

namespace {

// Answers adapter, mode and format queries and creates GL devices. The format predicates, starting
// with this test for the three accepted colour formats, serve the Check methods, which need no GL
// context. Identifier and caps queries go through FactsFor, which probes a driver on the first
// request for a device type and keeps the outcome. Adapter numbers index a list of monitors fixed
// at construction, while display modes are asked of SDL again on every call. Direct3DCreate9 has
// to bring up SDL video and the GL library first, because the constructor already counts displays.
bool IsColorFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5;
}

// GL has exactly these depth formats; 4-bit, 1-bit and float-depth stencil variants do not exist.
bool IsDepthFormat(D3DFORMAT format)
{
    return format == D3DFMT_D24S8 || format == D3DFMT_D24X8 || format == D3DFMT_D16 || format == D3DFMT_D32;
}

// Other device types are turned away with D3DERR_NOTAVAILABLE by the Check methods, GetDeviceCaps
// and CreateDevice, so only these two ever reach Probe.
bool IsDrawingDeviceType(D3DDEVTYPE type)
{
    return type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF;
}

// The driver's own version, "Mesa 23.2.1" or the numbers after the GL version, packed as
// Direct3D does: product.version in the high half, subversion.build in the low half.
LONGLONG PackDriverVersion(const std::string& glVersion)
{
    std::smatch match;
    static const std::regex mesa(R"(Mesa (\d+)\.(\d+)(?:\.(\d+))?)");
    static const std::regex numbers(R"((\d+)\.(\d+)(?:\.(\d+))?)");
    // The Mesa pattern goes first because a Mesa version string starts with the GL version: in
    // "4.6 (Core Profile) Mesa 23.2.1" the plain number pattern would stop at 4.6.
    const bool found = std::regex_search(glVersion, match, mesa) || std::regex_search(glVersion, match, numbers);
    if (!found)
        return 0;
    auto part = [&](int index) -> LONGLONG {
        // The third number is optional and counts as 0 when absent. The mask keeps an oversized
        // number from spilling into the neighbouring 16-bit field.
        return match[index].matched ? (std::stoll(match[index].str()) & 0xFFFF) : 0;
    };
    // "Mesa 23.2.1" gives 0x00170002 in the high half and 0x00010000 in the low half; the lowest
    // 16 bits, the build, stay 0.
    return (part(1) << 48) | (part(2) << 32) | (part(3) << 16);
}

// Searches both strings together, since the vendor string may name the driver project while only
// the renderer string names the chip maker. The search is case-sensitive, which keeps "ATI" from
// matching inside "Corporation". An unrecognised maker yields 0.
DWORD VendorIdFor(const std::string& vendor, const std::string& renderer)
{
    const std::string text = vendor + " " + renderer;
    if (text.find("NVIDIA") != std::string::npos)
        return 0x10DE;
    if (text.find("AMD") != std::string::npos || text.find("ATI") != std::string::npos)
        return 0x1002;
    if (text.find("Intel") != std::string::npos)
        return 0x8086;
    return 0;
}

void CopyText(char* destination, size_t size, const std::string& text)
{
    // Text too long for the field is cut and still terminated. Going through "%s" keeps a percent
    // sign in a driver string from being read as a format.
    std::snprintf(destination, size, "%s", text.c_str());
}

class Direct3D final : public IDirect3D9 {
public:
    Direct3D()
    {
        // SDL returns a negative number on failure. That and zero both become one adapter, so
        // adapter 0 exists even without a reported display.
        const int displays = SDL_GetNumVideoDisplays();
        monitors.resize(static_cast<size_t>(displays > 0 ? displays : 1));
        for (size_t i = 0; i < monitors.size(); ++i)
            monitors[i].displayIndex = static_cast<int>(i);
    }

    UINT GetAdapterCount() override { return static_cast<UINT>(monitors.size()); }

    HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) override
    {
        if (adapter >= monitors.size() || !identifier)
            return D3DERR_INVALIDCALL;
        // The call carries no device type, so the HAL facts stand for the adapter. They are the
        // same for every adapter; only DeviceName differs.
        const ContextFacts* facts = FactsFor(D3DDEVTYPE_HAL);
        if (!facts)
            return D3DERR_NOTAVAILABLE;
        *identifier = {};
        const bool mesa = facts->version.find("Mesa") != std::string::npos;
        CopyText(identifier->Driver, sizeof identifier->Driver, mesa ? "mesa" : facts->vendor);
        CopyText(identifier->Description, sizeof identifier->Description, facts->renderer);
        // Adapters count from 0 but display names from 1, so adapter 0 becomes \\.\DISPLAY1.
        CopyText(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\DISPLAY" + std::to_string(adapter + 1));
        identifier->DriverVersion = PackDriverVersion(facts->version);
        identifier->VendorId = VendorIdFor(facts->vendor, facts->renderer);
        identifier->WHQLLevel = 0;
        return D3D_OK;
    }

    HMONITOR GetAdapterMonitor(UINT adapter) override
    {
        // The handle is the address of a vector element. It stays valid as long as this object,
        // because the vector is not resized after the constructor.
        return adapter < monitors.size() ? &monitors[adapter] : nullptr;
    }

    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override
    {
        return adapter < monitors.size() ? static_cast<UINT>(Modes(adapter, format).size()) : 0;
    }

    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override
    {
        if (adapter >= monitors.size() || !displayMode)
            return D3DERR_INVALIDCALL;
        // The list is rebuilt here, so an index taken from an earlier GetAdapterModeCount is
        // checked against the modes SDL reports now.
        const std::vector<D3DDISPLAYMODE> modes = Modes(adapter, format);
        if (mode >= modes.size())
            return D3DERR_INVALIDCALL;
        *displayMode = modes[mode];
        return D3D_OK;
    }

    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override
    {
        if (adapter >= monitors.size() || !displayMode)
            return D3DERR_INVALIDCALL;
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &desktop) != 0) {
            // The offscreen driver may have no mode at all; describe the default back buffer.
            *displayMode = {800, 600, 60, D3DFMT_X8R8G8B8};
            return D3D_OK;
        }
        *displayMode = {static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                        static_cast<UINT>(desktop.refresh_rate), D3DFMT_X8R8G8B8};
        return D3D_OK;
    }

    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                            BOOL) override
    {
        if (adapter >= monitors.size())
            return D3DERR_INVALIDCALL;
        // D3DFMT_UNKNOWN is accepted because Direct3D 9 lets a windowed caller leave the
        // back-buffer format to the current display mode. The windowed flag itself is not looked
        // at.
        const bool backBufferOk = backBufferFormat == D3DFMT_UNKNOWN || IsColorFormat(backBufferFormat);
        return IsDrawingDeviceType(type) && IsColorFormat(adapterFormat) && backBufferOk ? D3D_OK
                                                                                          : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override
    {
        if (adapter >= monitors.size())
            return D3DERR_INVALIDCALL;
        if (!IsDrawingDeviceType(type) || !IsColorFormat(adapterFormat))
            return D3DERR_NOTAVAILABLE;
        bool available = false;
        // The first usage flag that matches decides and the later branches are not consulted. The
        // depth and render-target branches ignore the resource type. Without one of these flags, a
        // resource that is neither a texture nor a surface stays unavailable.
        if (usage & D3DUSAGE_DEPTHSTENCIL)
            available = IsDepthFormat(checkFormat);
        else if (usage & D3DUSAGE_RENDERTARGET)
            available = IsColorFormat(checkFormat);
        else if (usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)
            available = resourceType == D3DRTYPE_TEXTURE &&
                        (checkFormat == D3DFMT_A8R8G8B8 || checkFormat == D3DFMT_X8R8G8B8);
        else if (resourceType == D3DRTYPE_TEXTURE)
            available = IsTextureFormat(checkFormat);
        else if (resourceType == D3DRTYPE_SURFACE)
            available = IsColorFormat(checkFormat) || IsTextureFormat(checkFormat);
        return available ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override
    {
        if (adapter >= monitors.size())
            return D3DERR_INVALIDCALL;
        // The formats are tested one by one; no pairing of an accepted colour format with an
        // accepted depth format is refused.
        const bool match = IsDrawingDeviceType(type) && IsColorFormat(adapterFormat) &&
                           IsColorFormat(renderTargetFormat) && IsDepthFormat(depthStencilFormat);
        return match ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                       D3DMULTISAMPLE_TYPE multiSampleType, DWORD* qualityLevels) override
    {
        if (adapter >= monitors.size())
            return D3DERR_INVALIDCALL;
        // The back buffer is a single-sampled framebuffer object.
        const bool available = IsDrawingDeviceType(type) && multiSampleType == D3DMULTISAMPLE_NONE;
        // The count is written on refusal too, as 0, so the caller does not read an old value. A
        // bad adapter number leaves it untouched.
        if (qualityLevels)
            *qualityLevels = available ? 1 : 0;
        return available ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override
    {
        if (adapter >= monitors.size() || !caps)
            return D3DERR_INVALIDCALL;
        if (!IsDrawingDeviceType(type))
            return D3DERR_NOTAVAILABLE;
        // The facts are looked up by type because the REF probe runs with software rendering
        // requested, and its limits may differ from those of HAL.
        const ContextFacts* facts = FactsFor(type);
        if (!facts)
            return D3DERR_NOTAVAILABLE;
        *caps = CapsFromFacts(*facts, adapter, type);
        return D3D_OK;
    }

    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override
    {
        // Cleared before the checks, so that a refused call does not leave the caller with an old
        // pointer.
        if (device)
            *device = nullptr;
        if (adapter >= monitors.size())
            return D3DERR_INVALIDCALL;
        if (!IsDrawingDeviceType(type))
            return D3DERR_NOTAVAILABLE;
        return GLDevice::Create(this, adapter, type, focusWindow, behaviorFlags, parameters, device);
    }

private:
    // Private, so code outside the class can neither put this object on the stack nor delete it
    // through this type.
    ~Direct3D() override = default;

    std::vector<D3DDISPLAYMODE> Modes(UINT adapter, D3DFORMAT format) const
    {
        std::vector<D3DDISPLAYMODE> modes;
        // Modes are listed under this one format. Any other, even one IsColorFormat accepts, gets
        // an empty list, and the desktop fallback below does not apply to it.
        if (format != D3DFMT_X8R8G8B8)
            return modes;
        // A negative count on failure skips the loop and ends in the desktop fallback.
        const int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &mode) != 0)
                continue;
            const D3DDISPLAYMODE entry{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                                       static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8};
            // SDL can list one size and rate several times with different pixel formats. Entries
            // here all carry X8R8G8B8, so 1920x1080 at 60 Hz in two SDL formats would otherwise
            // appear twice.
            const bool seen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
                return m.Width == entry.Width && m.Height == entry.Height && m.RefreshRate == entry.RefreshRate;
            });
            if (!seen)
                modes.push_back(entry);
        }
        // SDL lists the largest first; Direct3D lists modes from the smallest up.
        std::reverse(modes.begin(), modes.end());
        if (modes.empty()) {
            D3DDISPLAYMODE desktop{};
            // Guarantees at least one mode. The cast is needed because the interface method is not
            // const; it changes no member.
            const_cast<Direct3D*>(this)->GetAdapterDisplayMode(adapter, &desktop);
            modes.push_back(desktop);
        }
        return modes;
    }

    // Returns null when the probe failed. The pointer leads into the map, whose elements do not
    // move when another type is added, so it stays valid for the life of this object.
    const ContextFacts* FactsFor(D3DDEVTYPE type)
    {
        const auto known = facts.find(type);
        // An empty entry means an earlier probe failed; it is not tried again.
        if (known != facts.end())
            return known->second ? &*known->second : nullptr;
        std::optional<ContextFacts>& slot = facts[type];
        slot = Probe(type);
        return slot ? &*slot : nullptr;
    }

    // A hidden window and context just long enough to read what the driver says about itself.
    static std::optional<ContextFacts> Probe(D3DDEVTYPE type)
    {
        // Creating a context makes it current, so whatever the calling thread had current is noted
        // here and put back at the end.
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
        SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            std::fprintf(stderr, "IDirect3D9: cannot create a probe window: %s\n", SDL_GetError());
            return std::nullopt;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GLContext context = nullptr;
        {
            // The inner block ends this object's life right after the context is created, before
            // the facts are read.
            const ScopedSoftwareRendering software(type == D3DDEVTYPE_REF);
            context = SDL_GL_CreateContext(window);
        }
        std::optional<ContextFacts> result;
        if (context) {
            // Reads from the current context, which SDL_GL_CreateContext has just set, so this
            // must come before the release below.
            result = ReadContextFacts();
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
        } else {
            std::fprintf(stderr, "IDirect3D9: cannot create an OpenGL 3.3 core context: %s\n", SDL_GetError());
        }
        SDL_DestroyWindow(window);
        // Done after the probe's context and window are gone, so a device already drawing on this
        // thread finds its own context current again.
        if (previousContext)
            SDL_GL_MakeCurrent(previousWindow, previousContext);
        return result;
    }

    std::vector<HMONITOR__> monitors;
    // An entry without a value records a failed probe; a type with no entry has not been probed
    // yet.
    std::map<D3DDEVTYPE, std::optional<ContextFacts>> facts;
};

}  // namespace

}  // namespace gl

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // Video and the GL library stay loaded for the rest of the process once a Direct3D object
    // exists: reloading a driver per device is slow, and an unloaded driver's allocations can no
    // longer be told apart from ours by leak checkers.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Direct3DCreate9: no video driver: %s\n", SDL_GetError());
        return nullptr;
    }
    // Runs once per process, after video is up, as SDL requires. The result is remembered, so
    // after a failure later calls return null without another attempt.
    static const bool glLibraryLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!glLibraryLoaded) {
        std::fprintf(stderr, "Direct3DCreate9: no OpenGL library: %s\n", SDL_GetError());
        return nullptr;
    }
    return new (std::nothrow) gl::Direct3D();
}
