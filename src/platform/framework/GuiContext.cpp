// ImGui set-up for the framework: no ini file, a font found through fontconfig, a dark
// translucent style, and input taken from window messages rather than from SDL directly,
// because dialogs are driven by the messages the application routes to them.
#include "platform/framework/GuiContext.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <cfloat>
#include <cstdio>
#include <string>

#include "platform/gfx/gl/GLDeviceAccess.h"
#include "platform/gfx/gl/GuiDrawing.h"
#include "platform/system/Win32Messages.h"

namespace {

// Small enough that the host's widest label fits between its check box and the window edge.
constexpr float kFontPixels = 14.0f;
constexpr std::size_t kMaxPendingPointerEvents = 64;

// Asks fontconfig for the installed font closest to the pattern and returns its file path, or an
// empty string when the configuration, the query or the match fails. The configuration is loaded
// privately for this one call, so each object made here is also released here.
std::string FindFontFile(const char* pattern)
{
    std::string path;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return path;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (query) {
        // Both substitutions must come before FcFontMatch, which expects a query completed with
        // the configuration's rules and the default values.
        FcConfigSubstitute(config, query, FcMatchPattern);
        FcDefaultSubstitute(query);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, query, &result);
        FcChar8* file = nullptr;
        // The file string belongs to the match pattern, so it is copied into path before that
        // pattern is destroyed.
        if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            path = reinterpret_cast<const char*>(file);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(query);
    }
    FcConfigDestroy(config);
    return path;
}

// Writes into the current ImGui context's style, so Create calls it only after making its context
// current. The stock dark palette goes in first because it would overwrite the individual colours
// set below.
void ApplyStyle()
{
    ImGuiStyle& style = ImGui::GetStyle();
    ImGui::StyleColorsDark(&style);
    style.WindowRounding = 6.0f;
    style.FrameRounding = 4.0f;
    style.GrabRounding = 4.0f;
    style.WindowBorderSize = 1.0f;
    style.WindowPadding = ImVec2(14.0f, 12.0f);
    style.ItemSpacing = ImVec2(10.0f, 8.0f);
    ImVec4* colors = style.Colors;
    colors[ImGuiCol_WindowBg] = ImVec4(0.07f, 0.09f, 0.11f, 0.92f);
    colors[ImGuiCol_Border] = ImVec4(1.0f, 1.0f, 1.0f, 0.10f);
    colors[ImGuiCol_TitleBg] = ImVec4(0.10f, 0.13f, 0.16f, 1.0f);
    colors[ImGuiCol_TitleBgActive] = ImVec4(0.13f, 0.20f, 0.26f, 1.0f);
    colors[ImGuiCol_FrameBg] = ImVec4(0.20f, 0.24f, 0.30f, 0.90f);
    colors[ImGuiCol_FrameBgHovered] = ImVec4(0.27f, 0.34f, 0.42f, 0.95f);
    colors[ImGuiCol_FrameBgActive] = ImVec4(0.16f, 0.43f, 0.63f, 1.0f);
    colors[ImGuiCol_Button] = ImVec4(0.20f, 0.24f, 0.30f, 0.90f);
    colors[ImGuiCol_ButtonHovered] = ImVec4(0.27f, 0.34f, 0.42f, 0.95f);
    colors[ImGuiCol_ButtonActive] = ImVec4(0.16f, 0.43f, 0.63f, 1.0f);
    colors[ImGuiCol_CheckMark] = ImVec4(0.43f, 0.75f, 1.0f, 1.0f);
    colors[ImGuiCol_Header] = ImVec4(0.16f, 0.43f, 0.63f, 0.60f);
    colors[ImGuiCol_HeaderHovered] = ImVec4(0.16f, 0.43f, 0.63f, 0.80f);
    colors[ImGuiCol_HeaderActive] = ImVec4(0.16f, 0.43f, 0.63f, 1.0f);
}

// HandleMessage stores key states in KeysDown under the virtual-key code from wParam, so the map
// has to name the same codes. A navigation or editing key missing here would do nothing in ImGui's
// controls.
void MapKeys(ImGuiIO& io)
{
    io.KeyMap[ImGuiKey_Tab] = VK_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = VK_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = VK_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = VK_UP;
    io.KeyMap[ImGuiKey_DownArrow] = VK_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = VK_PRIOR;
    io.KeyMap[ImGuiKey_PageDown] = VK_NEXT;
    io.KeyMap[ImGuiKey_Home] = VK_HOME;
    io.KeyMap[ImGuiKey_End] = VK_END;
    io.KeyMap[ImGuiKey_Space] = VK_SPACE;
    io.KeyMap[ImGuiKey_Enter] = VK_RETURN;
    io.KeyMap[ImGuiKey_Escape] = VK_ESCAPE;
    io.KeyMap[ImGuiKey_Backspace] = VK_BACK;
    io.KeyMap[ImGuiKey_Delete] = VK_DELETE;
}

// Numbers the buttons as ImGui's MouseDown array does: 0 left, 1 right, 2 middle. BeginFrame uses
// the result as an index, and takes a negative value for an event without a button.
int ButtonIndex(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP: return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP: return 2;
    default: return -1;
    }
}

}  // namespace

GuiContext::~GuiContext() { Destroy(); }

bool GuiContext::Create(IDirect3DDevice9* forDevice)
{
    // Dropping the earlier context first lets Create be called again, for instance with a new
    // device, without leaking the old one.
    Destroy();
    // The device's GL context has to be current before the renderer starts below, and checking it
    // first means a failure leaves nothing to undo.
    if (!gl::MakeDeviceCurrent(forDevice))
        return false;
    device = forDevice;
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    MapKeys(io);
    ApplyStyle();

    const std::string fontFile = FindFontFile("Arial");
    ImFont* font = nullptr;
    if (!fontFile.empty())
        font = io.Fonts->AddFontFromFileTTF(fontFile.c_str(), kFontPixels);
    // ImGui's built-in font stands in when no file was found or it did not load, so the atlas has
    // a font for TextWidth and the painter.
    if (!font)
        io.Fonts->AddFontDefault();

    rendererReady = ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!rendererReady) {
        std::fprintf(stderr, "The GUI renderer could not start; dialogs will not be drawn.\n");
        // The renderer never started, so only the ImGui context needs undoing. Clearing both
        // pointers makes IsReady false and turns a later Destroy into a no-op.
        ImGui::DestroyContext(context);
        context = nullptr;
        device = nullptr;
    }
    return rendererReady;
}

void GuiContext::Destroy()
{
    if (!context)
        return;
    ImGui::SetCurrentContext(context);
    // A frame may still be open here; it is closed without rendering, so whatever was drawn in it
    // is dropped.
    if (inFrame) {
        ImGui::EndFrame();
        inFrame = false;
    }
    // The painter draws through the context's draw list and font, so it must go before the context
    // that owns them.
    painter.reset();
    // The renderer's GL objects belong to the device's context, which must be current to free them.
    if (rendererReady && gl::MakeDeviceCurrent(device))
        ImGui_ImplOpenGL3_Shutdown();
    rendererReady = false;
    ImGui::DestroyContext(context);
    context = nullptr;
    device = nullptr;
}

void GuiContext::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!context)
        return;
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // Only the move and button cases use this point. For the wheel lParam holds screen
    // coordinates, and for keys it holds repeat counts and flags.
    const float x = static_cast<float>(GET_X_LPARAM(lParam));
    const float y = static_cast<float>(GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_MOUSEMOVE:
        // Pointer events are queued rather than written to ImGui at once; BeginFrame hands them
        // over in order of arrival.
        pointerEvents.push_back({x, y, -1, false});
        break;
    case WM_LBUTTONDOWN:
    // Windows sends the double-click message in place of the second press, so it must count as a
    // press or every second quick click would be lost.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        pointerEvents.push_back({x, y, ButtonIndex(message), true});
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        pointerEvents.push_back({x, y, ButtonIndex(message), false});
        break;
    case WM_MOUSEWHEEL:
        // One notch is WHEEL_DELTA, so a delta of 240 adds 2.0. Adding rather than assigning keeps
        // several wheel messages between two frames.
        io.MouseWheel += static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / static_cast<float>(WHEEL_DELTA);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        // KeysDown has 512 entries, and the check keeps a larger wParam from writing past its end.
        if (wParam < 512)
            io.KeysDown[wParam] = down;
        if (wParam == VK_CONTROL)
            io.KeyCtrl = down;
        else if (wParam == VK_SHIFT)
            io.KeyShift = down;
        else if (wParam == VK_MENU)
            io.KeyAlt = down;
        break;
    }
    case WM_CHAR:
        io.AddInputCharacter(static_cast<unsigned int>(wParam));
        break;
    // After the application loses focus, key releases go elsewhere, so entries still set in
    // KeysDown would look held on return.
    case WM_ACTIVATEAPP:
        if (wParam == 0) {
            for (bool& key : io.KeysDown)
                key = false;
            DiscardPendingInput();
        }
        break;
    default:
        break;
    }
    // Nobody may draw for a long while (a hidden dialog); old input is worth nothing then.
    while (pointerEvents.size() > kMaxPendingPointerEvents)
        pointerEvents.pop_front();
}

// Buttons are released as well as the queue emptied, so a press already handed to ImGui does not
// carry over into the new dialog. The queue and the hold are reset even without a context.
void GuiContext::DiscardPendingInput()
{
    pointerEvents.clear();
    framesToHold = 1;
    if (!context)
        return;
    ImGui::SetCurrentContext(context);
    for (bool& button : ImGui::GetIO().MouseDown)
        button = false;
}

// Returns false, with no frame begun, when the context is not ready, a frame is already open or
// the picture has no area. Painter may be used only after it returns true, and EndFrame must
// follow before the next frame can begin.
bool GuiContext::BeginFrame(UINT width, UINT height, float elapsed, const void* owner)
{
    if (!IsReady() || inFrame || width == 0 || height == 0)
        return false;
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui needs a time step above zero, while a paused timer or the first frame reports an
    // elapsed time of 0.
    io.DeltaTime = elapsed > 1.0e-4f ? elapsed : 1.0e-4f;
    if (modalOwner && owner != modalOwner) {
        // Another panel's frame; the modal one takes the pointer when it draws.
    } else if (framesToHold > 0) {
        // The held frame leaves the queue untouched, so events that arrived since the discard are
        // delivered from the next frame on.
        --framesToHold;
    } else {
        // Takes moves until the first button change, then stops. With move, press, release queued,
        // this frame gets the move and the press, and the next one gets the release, so ImGui sees
        // the button down for one frame.
        while (!pointerEvents.empty()) {
            const PointerEvent e = pointerEvents.front();
            pointerEvents.pop_front();
            io.MousePos = ImVec2(e.x, e.y);
            if (e.button >= 0) {
                io.MouseDown[e.button] = e.down;
                break;
            }
        }
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // The foreground list is drawn over ImGui's own windows. The painter is made anew for each
    // frame and dropped in EndFrame.
    painter.emplace(ImGui::GetForegroundDrawList(), ImGui::GetFont());
    inFrame = true;
    return true;
}

float GuiContext::TextWidth(const std::string& utf8)
{
    if (!context)
        return -1.0f;
    ImGui::SetCurrentContext(context);
    // The glyphs' advances exist once the atlas is built, which otherwise waits for the first frame.
    ImFontAtlas* fonts = ImGui::GetIO().Fonts;
    if (!fonts->IsBuilt())
        fonts->Build();
    if (fonts->Fonts.empty())
        return -1.0f;
    // Create adds a single font, so the first is the one dialogs draw with. The wrap width of 0
    // and the unlimited maximum keep the text from being wrapped or cut while measured.
    const ImFont* font = fonts->Fonts[0];
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, utf8.c_str()).x;
}

// Valid only between a successful BeginFrame and its EndFrame; outside them the optional is empty
// and must not be dereferenced.
GuiPainter& GuiContext::Painter() { return *painter; }

void GuiContext::EndFrame()
{
    if (!inFrame)
        return;
    ImGui::SetCurrentContext(context);
    // Render closes the ImGui frame and builds the draw data, so it has to precede GetDrawData.
    ImGui::Render();
    gl::RenderGuiDrawData(ImGui::GetDrawData());
    painter.reset();
    inFrame = false;
}
