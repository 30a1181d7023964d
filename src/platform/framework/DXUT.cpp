// The framework's start-up, window, main loop, message routing and shutdown. A message goes
// to the keyboard callback, the mouse callback, the message callback, then the kit itself
// (Escape closes, Alt+Enter toggles full screen, a resize Resets the device).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/framework/DeviceSelection.h"
#include "platform/framework/FrameworkState.h"
#include "platform/framework/GamePad.h"
#include "platform/system/Win32Messages.h"
#include "platform/system/ProcessArguments.h"
#include "platform/system/WideText.h"

namespace {

// Kept outside FrameworkState because DXUTShutdown resets that state, while the code must still be
// readable afterwards.
int exitCode = 0;
std::optional<std::vector<std::string>> injectedArguments;
LPDXUTDIRECT3DFACTORY direct3DFactory = nullptr;

// Without a display the window lives on SDL's offscreen driver and the run ends by itself.
// Set by SDL's event watch on the window's thread as the quit event is queued, so a task on
// another thread (an export) can see the request without touching SDL.
std::atomic<bool> quitEventQueued{false};
// The thread that created the window. DXUTIsQuitRequested pumps events on this one only.
std::thread::id windowThread;

int NoteQuitEvent(void*, SDL_Event* event)
{
    if (event->type == SDL_QUIT)
        quitEventQueued = true;
    // SDL ignores what an event watch returns, so the event stays in the queue whatever is given
    // here.
    return 1;
}

constexpr int kDefaultWindowWidth = 640;
constexpr int kDefaultWindowHeight = 480;
constexpr int kOffscreenFrames = 120;
constexpr const char* kOffscreenScreenshot = "tavrune.png";

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

const std::vector<std::string>& Arguments(FrameworkState& fw)
{
    // Read once and cached, so the parameters DXUTInit appends remain visible to later callers.
    // Clearing argumentsRead forces a fresh read.
    if (!fw.argumentsRead) {
        fw.arguments = injectedArguments ? *injectedArguments : ReadProcessArguments();
        fw.argumentsRead = true;
    }
    return fw.arguments;
}

// The video system stays up from the first start to process exit: closing it would unload
// the GL driver libraries while their allocations are still reachable.
bool videoStarted = false;

bool StartVideo(FrameworkState& fw)
{
    if (!videoStarted) {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        // An empty SDL_VIDEODRIVER does not count as naming a display. With none of the three set,
        // the first attempt is skipped and the offscreen driver is chosen directly.
        const bool displayNamed = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || (driver && *driver);
        if (!displayNamed || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            if (displayNamed)
                std::fprintf(stderr, "No display could be opened (%s); drawing offscreen.\n", SDL_GetError());
            else
                std::fprintf(stderr, "No display is set; drawing offscreen.\n");
            // SDL reads the variable during initialisation, so it is replaced before the second
            // attempt.
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
                std::fprintf(stderr, "The video system could not start: %s\n", SDL_GetError());
                return false;
            }
        }
        // Windows come and go; the GL library they load must not go with the last of them.
        SDL_GL_LoadLibrary(nullptr);
        videoStarted = true;
    }
    // Asks SDL which driver is really running, so an offscreen driver chosen through the
    // environment is recognised just like the fallback.
    const char* current = SDL_GetCurrentVideoDriver();
    fw.offscreen = current && std::strcmp(current, "offscreen") == 0;
    // Game controllers are started only with a real display. A failure here is let pass, since the
    // run can go on without them.
    if (!fw.offscreen && SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    return true;
}

// Only for switching to the offscreen driver after the display refused a window.
void StopVideo()
{
    if (!videoStarted)
        return;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Pairs with the load in StartVideo and has to come while the video system is still up.
    SDL_GL_UnloadLibrary();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // Without this StartVideo would skip its initialisation and never take up the new driver.
    videoStarted = false;
}

// Offscreen nobody can close the window: unless told when to stop, the run ends by itself and
// leaves its last picture behind.
void ArrangeEnding(FrameworkState& fw)
{
    // Either limit given by the user switches off the automatic ending of 120 frames, and with it
    // the default picture. A screenshot path asked for is kept in both branches.
    if (fw.offscreen && !fw.options.quitAfterFrame && !fw.options.quitAfterTime) {
        fw.options.quitAfterFrame = kOffscreenFrames;
        fw.screenshotPath = fw.options.screenshot.value_or(kOffscreenScreenshot);
    } else {
        fw.screenshotPath = fw.options.screenshot.value_or("");
    }
}

// atexit takes a function without parameters, so this passes on the code recorded so far.
void ShutdownAtExit() { DXUTShutdown(exitCode); }

void AppendExtraParameters(std::vector<std::string>& arguments, const WCHAR* extra)
{
    if (!extra)
        return;
    // Splits at white space only: "-width:800 -height:600" becomes two arguments, and quotation
    // marks do not hold words together.
    std::istringstream words(WideToUtf8(extra));
    std::string word;
    while (words >> word)
        arguments.push_back(word);
}

double WallSeconds(const FrameworkState& fw)
{
    return std::chrono::duration<double>(FrameTimer::Clock::now() - fw.startTime).count();
}

void CheckForWindowSizeChange(FrameworkState& fw, int width, int height)
{
    // Only a windowed device follows the window. The changingDevice flag stops size messages that
    // arrive during a reset from starting another one inside it.
    if (!fw.device || fw.changingDevice || !fw.settings.d3d9.pp.Windowed || width <= 0 || height <= 0)
        return;
    // A size message that repeats the current back buffer size costs no reset.
    if (static_cast<UINT>(width) == fw.backBuffer.Width && static_cast<UINT>(height) == fw.backBuffer.Height)
        return;
    DXUTDeviceSettings settings = fw.settings;
    settings.d3d9.pp.BackBufferWidth = static_cast<UINT>(width);
    settings.d3d9.pp.BackBufferHeight = static_cast<UINT>(height);
    fw.changingDevice = true;
    ResetDevice(settings);
    fw.changingDevice = false;
}

LRESULT KitHandleMessage(FrameworkState& fw, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A held key must not act again: holding Alt+Enter would otherwise switch full screen back and
    // forth.
    if (IsKeyRepeat(message, lParam))
        return 0;
    switch (message) {
    case WM_CLOSE:
        // Closing only raises a flag. The main loop sees it and leaves, and the release happens
        // later in DXUTShutdown.
        fw.windowClosed = true;
        return 0;
    case WM_KEYDOWN:
        // Sent round as a message rather than setting the flag, so the program's message callback
        // sees WM_CLOSE and can stop it.
        if (wParam == VK_ESCAPE)
            DispatchWindowMessage(WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN)
            DXUTToggleFullScreen();
        else if (wParam == VK_F4)
            DispatchWindowMessage(WM_CLOSE, 0, 0);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            // The timer is paused only on the change to minimised, so repeated messages still
            // leave one pause for the one resume below.
            if (!fw.minimized) {
                fw.minimized = true;
                fw.timer.Pause(true, FrameTimer::Clock::now());
            }
            return 0;
        }
        if (fw.minimized) {
            fw.minimized = false;
            fw.timer.Pause(false, FrameTimer::Clock::now());
        }
        // WM_SIZE packs the client width into the low word of lParam and the height into the high
        // word.
        CheckForWindowSizeChange(fw, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_ACTIVATEAPP:
        fw.active = wParam != 0;
        return 0;
    default:
        return 0;
    }
}

void RequestClose(FrameworkState& fw)
{
    // If the message callback holds the close back, the limits in RenderFrame still stand and ask
    // again after the next frame.
    if (!fw.windowClosed)
        DispatchWindowMessage(WM_CLOSE, 0, 0);
}

void RenderFrame(FrameworkState& fw)
{
    // While the device stays lost, the frame is given up after a 50 ms sleep, so the loop does not
    // spin. Any other state leads to a reset, and a failed one is tried again on the next call.
    if (fw.deviceLost) {
        const HRESULT state = fw.device->TestCooperativeLevel();
        if (state == D3DERR_DEVICELOST) {
            SDL_Delay(50);
            return;
        }
        if (FAILED(ResetDevice(fw.settings)))
            return;
    }

    double time = 0.0;
    float elapsed = 0.0f;
    fw.timer.Advance(FrameTimer::Clock::now(), &time, &elapsed);
    // Marks the stretch in which the callbacks and Present run. It is cleared before a pending
    // change is carried out.
    fw.renderingFrame = true;
    if (fw.callbacks.frameMove)
        fw.callbacks.frameMove(time, elapsed, fw.callbacks.frameMoveContext);
    // frameMove may have closed the window or lost the device, so both are checked again before
    // drawing and once more before presenting.
    if (!fw.windowClosed && fw.device && fw.callbacks.frameRender)
        fw.callbacks.frameRender(fw.device, time, elapsed, fw.callbacks.frameRenderContext);
    if (!fw.windowClosed && fw.device && fw.device->Present(nullptr, nullptr, nullptr, nullptr) == D3DERR_DEVICELOST)
        fw.deviceLost = true;
    fw.renderingFrame = false;
    if (fw.windowClosed || !fw.device)
        return;
    if (fw.pendingChange) {
        // Copied out and cleared before the call, so a request made while ChangeDevice runs is not
        // wiped afterwards.
        const DXUTDeviceSettings change = *fw.pendingChange;
        fw.pendingChange.reset();
        ChangeDevice(change, true, false);
    }

    // Counted before the comparison, so a limit of 120 closes after the 120th frame.
    ++fw.framesPresented;
    const double wall = WallSeconds(fw);
    fw.fps.FramePresented(wall);
    if (fw.options.quitAfterFrame && fw.framesPresented >= *fw.options.quitAfterFrame)
        RequestClose(fw);
    // Both limits can fall due on the same frame. RequestClose does nothing once the window is
    // closed.
    if (fw.options.quitAfterTime && wall >= *fw.options.quitAfterTime)
        RequestClose(fw);
}

}  // namespace

FrameworkState& Framework()
{
    // Built on first use, so it is ready however early a caller needs it.
    static FrameworkState state;
    return state;
}

void SetFrameworkExitCode(int code) { exitCode = code; }
int DXUTGetExitCode() { return exitCode; }

void FrameworkError(const char* text)
{
    FrameworkState& fw = Framework();
    SetMessageBoxesEnabled(fw.showMessageBoxes);
    // Before a window exists the message box has no owner.
    MessageBoxA(fw.windowCreated ? &fw.windowHandle : nullptr, text, fw.title.c_str(), MB_OK | MB_ICONERROR);
}

LRESULT DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    FrameworkState& fw = Framework();
    const FrameworkCallbacks& cb = fw.callbacks;
    // The keyboard callback hears a key go down and come up once each; the auto-repeats of a
    // held key reach the message callback only, so an action taken on a press is not redone
    // dozens of times while the key stays down.
    if (IsKeyMessage(message) && !IsKeyRepeat(message, lParam) && cb.keyboard) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        // Bit 29 of a key message's lParam is the Win32 context code, set while Alt is held.
        const bool alt = (static_cast<std::uint32_t>(lParam) & (1u << 29)) != 0;
        cb.keyboard(static_cast<UINT>(wParam), down, alt, cb.keyboardContext);
    }
    // Plain moves are passed on only if the program asked for them; buttons and the wheel get
    // through regardless.
    if (IsMouseMessage(message) && cb.mouse && (message != WM_MOUSEMOVE || cb.mouseIncludesMoves)) {
        const WPARAM keys = LOWORD(wParam);
        // The high word of wParam is a wheel distance in WM_MOUSEWHEEL only, so other messages
        // report 0.
        const int wheel = message == WM_MOUSEWHEEL ? GET_WHEEL_DELTA_WPARAM(wParam) : 0;
        cb.mouse((keys & MK_LBUTTON) != 0, (keys & MK_RBUTTON) != 0, (keys & MK_MBUTTON) != 0,
                 (keys & MK_XBUTTON1) != 0, (keys & MK_XBUTTON2) != 0, wheel, GET_X_LPARAM(lParam),
                 GET_Y_LPARAM(lParam), cb.mouseContext);
    }
    if (cb.msgProc) {
        bool noFurtherProcessing = false;
        const LRESULT result =
            cb.msgProc(DXUTGetHWND(), message, wParam, lParam, &noFurtherProcessing, cb.msgProcContext);
        // The callback's result counts only when it claims the message. Otherwise it is discarded
        // and the kit's own handling answers.
        if (noFurtherProcessing)
            return result;
    }
    return KitHandleMessage(fw, message, wParam, lParam);
}

HRESULT DXUTInit(bool bParseCommandLine, bool bShowMsgBoxOnError, WCHAR* strExtraCommandLineParams, bool)
{
    FrameworkState& fw = Framework();
    // Registered after the log and this state exist, so it runs before either is destroyed.
    static const bool exitHookRegistered = std::atexit(ShutdownAtExit) == 0;
    // The static makes the registration happen once per process, even if DXUTInit runs again after
    // a shutdown.
    if (!exitHookRegistered)
        std::fprintf(stderr, "The framework could not register its exit handler.\n");

    fw.showMessageBoxes = bShowMsgBoxOnError;
    // Called for its effect: the process arguments must be cached before the extra ones are
    // appended, or a later first read would replace them.
    Arguments(fw);
    AppendExtraParameters(fw.arguments, strExtraCommandLineParams);
    if (bParseCommandLine) {
        // The program's own option names go to the parser with the arguments, so
        // DXUTRegisterAppOption has to be called before this point to have a say.
        std::vector<std::string> appOptionNames;
        for (const CommandLineOption& option : fw.appOptions)
            appOptionNames.push_back(option.name);
        const KitOptionsResult parsed = ParseKitOptions(fw.arguments, appOptionNames);
        for (const std::string& message : parsed.messages)
            std::fprintf(stderr, "%s\n", message.c_str());
        fw.options = parsed.options;
        // The option can only turn message boxes off; it does not bring them back when the caller
        // disabled them.
        if (fw.options.noErrorMessageBoxes)
            fw.showMessageBoxes = false;
    }
    SetMessageBoxesEnabled(fw.showMessageBoxes);

    if (!StartVideo(fw)) {
        SetFrameworkExitCode(kExitNoWindow);
        return E_FAIL;
    }
    // Depends on fw.offscreen, which StartVideo has just set.
    ArrangeEnding(fw);
    fw.initialized = true;
    return S_OK;
}

void DXUTSetCursorSettings(bool bShowCursorWhenFullScreen, bool bClipCursorWhenFullScreen)
{
    Framework().showCursorWhenFullScreen = bShowCursorWhenFullScreen;
    Framework().clipCursorWhenFullScreen = bClipCursorWhenFullScreen;
}

HRESULT DXUTCreateWindow(const WCHAR* strWindowTitle, HINSTANCE, HICON, HMENU, int x, int y)
{
    FrameworkState& fw = Framework();
    // Each start-up step runs the one before it when the caller left it out: the device makes the
    // window, and the window initialises the framework.
    if (!fw.initialized) {
        const HRESULT hr = DXUTInit();
        if (FAILED(hr))
            return hr;
    }
    // A second call succeeds without touching the existing window or its title.
    if (fw.windowCreated)
        return S_OK;
    fw.title = WideToUtf8(strWindowTitle ? strWindowTitle : L"Direct3D Window");

    // SDL applies these attributes when it creates a window, so they have to be set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // The hidden window takes the back buffer's size once the device is made (ApplyWindowState);
    // until then it is no larger than the default, so a -width the program then cuts down never
    // costs a window's buffers of the size asked for.
    const int width = std::min(fw.options.width.value_or(kDefaultWindowWidth), kDefaultWindowWidth);
    // An asked height of 1080 starts at 480, while 300 stays 300.
    const int height = std::min(fw.options.height.value_or(kDefaultWindowHeight), kDefaultWindowHeight);
    const int left = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    const int top = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    SDL_Window* window = SDL_CreateWindow(fw.title.c_str(), left, top, width, height, flags);
    // The display may start yet refuse a window. The video system is then closed and started again
    // offscreen, and the same window is tried once more; a failure there is reported below.
    if (!window && !fw.offscreen) {
        std::fprintf(stderr, "The window could not be opened on the display (%s); drawing offscreen.\n",
                     SDL_GetError());
        StopVideo();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (StartVideo(fw)) {
            // Repeated because the run has only now become offscreen and may need an ending of its
            // own.
            ArrangeEnding(fw);
            window = SDL_CreateWindow(fw.title.c_str(), left, top, width, height, flags);
        }
    }
    if (!window) {
        std::string text = "The window could not be created: ";
        text += SDL_GetError();
        FrameworkError(text.c_str());
        SetFrameworkExitCode(kExitNoWindow);
        return DXUTERR_NOWINDOW;
    }
    fw.windowHandle.window = window;
    fw.translator.SetWindow(SDL_GetWindowID(window));
    fw.windowCreated = true;
    windowThread = std::this_thread::get_id();
    // A quit left from an earlier window would otherwise end this run at once.
    quitEventQueued = false;
    // Removing the watch first keeps it registered once, however often a window is created.
    SDL_DelEventWatch(NoteQuitEvent, nullptr);
    SDL_AddEventWatch(NoteQuitEvent, nullptr);
    fw.windowClosed = false;
    return S_OK;
}

HWND DXUTGetHWND()
{
    FrameworkState& fw = Framework();
    // Points into the framework's static state, so the address is the same for each window.
    return fw.windowCreated ? &fw.windowHandle : nullptr;
}

HRESULT DXUTCreateDevice(bool bWindowed, int nSuggestedWidth, int nSuggestedHeight)
{
    FrameworkState& fw = Framework();
    if (!fw.windowCreated) {
        const HRESULT hr = DXUTCreateWindow();
        if (FAILED(hr))
            return hr;
    }
    if (!fw.d3d) {
        // A factory set for testing takes the place of the real one. The object is kept in fw.d3d,
        // so a later call reuses it and ignores a factory set since.
        fw.d3d = direct3DFactory ? direct3DFactory() : Direct3DCreate9(D3D_SDK_VERSION);
        if (!fw.d3d) {
            FrameworkError("Could not initialize Direct3D 9: no OpenGL 3.3 renderer is available.");
            SetFrameworkExitCode(kExitNoDirect3D);
            return DXUTERR_NODIRECT3D;
        }
    }

    DevicePreferences preferences;
    const UINT adapterCount = fw.d3d->GetAdapterCount();
    if (fw.options.adapter) {
        // Indexes start at 0: with one adapter, asking for 2 prints a complaint and leaves the
        // preference at its default.
        if (static_cast<UINT>(*fw.options.adapter) < adapterCount)
            preferences.adapter = static_cast<UINT>(*fw.options.adapter);
        else
            std::fprintf(stderr, "%s\n",
                         OptionProblemLine("-adapter:" + std::to_string(*fw.options.adapter),
                                           adapterCount == 1 ? "there is only 1 adapter"
                                                             : "there are only " + std::to_string(adapterCount) + " adapters")
                             .c_str());
    }
    preferences.deviceType = fw.options.forceRef ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    // Here and for the size, the command line wins over the caller's arguments.
    preferences.windowed = fw.options.windowed.value_or(bWindowed);
    // A suggestion of zero or less means no preference and becomes 640 x 480.
    const int suggestedWidth = nSuggestedWidth > 0 ? nSuggestedWidth : kDefaultWindowWidth;
    const int suggestedHeight = nSuggestedHeight > 0 ? nSuggestedHeight : kDefaultWindowHeight;
    preferences.width = static_cast<UINT>(fw.options.width.value_or(suggestedWidth));
    preferences.height = static_cast<UINT>(fw.options.height.value_or(suggestedHeight));
    // The two defaults differ on purpose of meaning: with no option vsync is wanted but not
    // forced, with the option on both are true, and with it off both are false.
    preferences.vsync = fw.options.forceVsync.value_or(true);
    preferences.vsyncForced = fw.options.forceVsync.value_or(false);
    preferences.window = DXUTGetHWND();

    DXUTDeviceSettings settings{};
    HRESULT hr = SelectDeviceSettings(fw.d3d, preferences, fw.callbacks.acceptable, fw.callbacks.acceptableContext,
                                      &settings);
    if (FAILED(hr)) {
        FrameworkError("Could not find any compatible Direct3D devices.");
        SetFrameworkExitCode(kExitNoCompatibleDevice);
        return hr;
    }
    hr = ChangeDevice(settings, true, true);
    if (FAILED(hr)) {
        SetFrameworkExitCode(kExitDeviceCreationFailed);
        return hr;
    }
    // The window was created hidden and appears only now, once the device has been made.
    if ((SDL_GetWindowFlags(fw.windowHandle.window) & SDL_WINDOW_SHOWN) == 0)
        SDL_ShowWindow(fw.windowHandle.window);
    // The clocks and the frame count start after the device is ready, so the time spent creating
    // it counts neither as elapsed time nor towards quitAfterTime.
    fw.startTime = FrameTimer::Clock::now();
    fw.timer.Start(fw.startTime);
    fw.fps.Reset();
    fw.framesPresented = 0;
    return hr;
}

HRESULT DXUTMainLoop(HACCEL)
{
    FrameworkState& fw = Framework();
    // Refuses to run without a device or from inside a callback of the running loop. An exit code
    // already recorded is kept, as it names the earlier cause.
    if (!fw.device || fw.insideMainLoop) {
        if (exitCode == 0)
            SetFrameworkExitCode(kExitDeviceCreationFailed);
        return E_FAIL;
    }
    fw.insideMainLoop = true;
    SDL_Event event;
    while (!fw.windowClosed) {
        while (!fw.windowClosed && SDL_PollEvent(&event)) {
            // One SDL event can become several window messages. After each, the closed flag is
            // checked, so nothing more is dispatched once the window is closed.
            for (const WindowMessage& message : fw.translator.Translate(event)) {
                DispatchWindowMessage(message.message, message.wParam, message.lParam);
                if (fw.windowClosed)
                    break;
            }
            // The translator keeps its own copy of a dropped file's name.
            if (event.type == SDL_DROPFILE)
                SDL_free(event.drop.file);
        }
        if (fw.windowClosed)
            break;
        if (!fw.device || fw.minimized || fw.renderingPauseCount > 0) {
            // Passing null leaves the event in the queue for the poll above. The wait ends on an
            // event or after 50 ms, which keeps an idle loop from using a whole core.
            SDL_WaitEventTimeout(nullptr, 50);
            continue;
        }
        RenderFrame(fw);
    }
    // Must be cleared before the exit handler runs, or DXUTShutdown would only raise the closed
    // flag and release nothing.
    fw.insideMainLoop = false;
    // Objects first made during the run (driver and font caches among them) are destroyed at
    // exit before handlers registered earlier run; registering again here releases the device
    // while they still exist. The release runs once, whichever handler comes first.
    static const bool lateExitHookRegistered = std::atexit(ShutdownAtExit) == 0;
    if (!lateExitHookRegistered)
        std::fprintf(stderr, "The framework could not register its exit handler.\n");
    // Comes before any release made on the loop's behalf, since DXUTShutdown resets the screenshot
    // path along with the rest of the state.
    WriteScreenshotIfAsked(fw);
    if (fw.windowHandle.window)
        SDL_HideWindow(fw.windowHandle.window);
    return S_OK;
}

void DXUTRender3DEnvironment()
{
    FrameworkState& fw = Framework();
    // Draws one frame without handling messages or looking at the pause count, for callers that
    // run their own loop.
    if (fw.device && !fw.windowClosed)
        RenderFrame(fw);
}

LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd != DXUTGetHWND())
        return 0;
    // The message is handled before this returns; nothing is queued.
    return DispatchWindowMessage(uMsg, wParam, lParam);
}

void DXUTShutdown(int nExitCode)
{
    FrameworkState& fw = Framework();
    // Zero does not erase a failure recorded earlier.
    if (nExitCode != 0)
        SetFrameworkExitCode(nExitCode);
    if (fw.insideMainLoop) {
        // Called from a callback: finish the frame, leave the loop, release afterwards.
        fw.windowClosed = true;
        return;
    }
    // Released from the dependent end: the device first, then the Direct3D object, and the window
    // they draw to last.
    ReleaseDevice();
    SafeRelease(fw.d3d);
    CloseGamePad();
    if (fw.windowHandle.window) {
        SDL_DestroyWindow(fw.windowHandle.window);
        // Drops events still queued for the destroyed window, so that a window created later does
        // not receive them.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The registered options outlive the reset, so a new start still knows them. All other
    // framework state returns to its defaults, which leaves a second shutdown no device or window
    // to release.
    std::vector<CommandLineOption> appOptions = std::move(fw.appOptions);
    fw = FrameworkState{};
    fw.appOptions = std::move(appOptions);
}

void DXUTPause(bool bPauseTime, bool bPauseRendering)
{
    FrameworkState& fw = Framework();
    fw.timer.Pause(bPauseTime, FrameTimer::Clock::now());
    // Rendering pauses are counted: two pauses need two resumes. A resume too many is ignored, so
    // the count does not go below zero.
    if (bPauseRendering)
        ++fw.renderingPauseCount;
    else if (fw.renderingPauseCount > 0)
        --fw.renderingPauseCount;
}

bool DXUTIsTimePaused() { return Framework().timer.IsPaused(); }
bool DXUTIsRenderingPaused() { return Framework().renderingPauseCount > 0; }
bool DXUTIsActive() { return Framework().active; }
double DXUTGetTime() { return Framework().timer.Time(); }
float DXUTGetElapsedTime() { return Framework().timer.Elapsed(); }
float DXUTGetFPS() { return Framework().fps.Fps(); }

LPCWSTR DXUTGetFrameStats(bool bIncludeFPS)
{
    FrameworkState& fw = Framework();
    char text[128];
    const bool vsync = fw.settings.d3d9.pp.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    if (bIncludeFPS)
        std::snprintf(text, sizeof text, "%.2f fps (%ux%u), vsync %s", static_cast<double>(fw.fps.Fps()),
                      fw.backBuffer.Width, fw.backBuffer.Height, vsync ? "on" : "off");
    else
        std::snprintf(text, sizeof text, "(%ux%u), vsync %s", fw.backBuffer.Width, fw.backBuffer.Height,
                      vsync ? "on" : "off");
    // The text is held in the framework state, so the returned pointer is good only until the next
    // call or a shutdown.
    fw.frameStats = Utf8ToWide(text);
    return fw.frameStats.c_str();
}

const std::vector<std::string>& DXUTGetCommandLineArguments() { return Arguments(Framework()); }

void DXUTRegisterAppOption(const char* name, const char* value, const char* meaning)
{
    if (!name || !*name)
        return;
    std::vector<CommandLineOption>& options = Framework().appOptions;
    // Names are compared in normalised form, so registering "/Shot" replaces an earlier "-shot"
    // and moves the row to the end of the list.
    const auto same = [&](const CommandLineOption& option) { return OptionName(option.name) == OptionName(name); };
    options.erase(std::remove_if(options.begin(), options.end(), same), options.end());
    // The row has no function to take a value: it supplies a name and a help line, and must not be
    // run through ApplyOptions.
    options.push_back({name, value ? value : "", meaning ? meaning : "", nullptr});
}

bool DXUTShowHelpIfAsked()
{
    // Works before DXUTInit as well, because Arguments reads the command line on first need.
    const std::vector<std::string>& arguments = Arguments(Framework());
    if (std::none_of(arguments.begin(), arguments.end(), IsHelpArgument))
        return false;
    std::fputs(KitHelpText(Framework().appOptions).c_str(), stdout);
    std::fflush(stdout);
    return true;
}

void DXUTDiscardQueuedKeyPresses(UINT nVirtualKey)
{
    if (!Framework().windowCreated)
        return;
    // Brings presses still waiting in the system into SDL's queue; without it the filter would
    // miss them.
    SDL_PumpEvents();
    SDL_FilterEvents(
        [](void* key, SDL_Event* event) {
            const bool pressOfKey = event->type == SDL_KEYDOWN &&
                                    VirtualKeyFromSDL(event->key.keysym.sym) == *static_cast<const UINT*>(key);
            // Returning 0 drops the event and 1 keeps it, so only presses of this key go and its
            // release stays queued.
            return pressOfKey ? 0 : 1;
        },
        &nVirtualKey);
}

bool DXUTConsumeQueuedKeyPress(UINT nVirtualKey)
{
    if (!Framework().windowCreated)
        return false;
    // SDL takes a plain function pointer, which rules out a capturing lambda. The key and the
    // answer travel through this struct, which can be local because SDL_FilterEvents finishes
    // before it returns.
    struct Search {
        UINT key;
        bool found;
    } search{nVirtualKey, false};
    SDL_PumpEvents();
    SDL_FilterEvents(
        [](void* context, SDL_Event* event) {
            auto* s = static_cast<Search*>(context);
            const bool pressOfKey =
                event->type == SDL_KEYDOWN && VirtualKeyFromSDL(event->key.keysym.sym) == s->key;
            // The filter visits the whole queue, so several presses of the key are removed
            // together and reported as one.
            s->found = s->found || pressOfKey;
            return pressOfKey ? 0 : 1;
        },
        &search);
    return search.found;
}

bool DXUTIsQuitRequested()
{
    // The atomic flag is read first because it is the one part of the answer another thread may
    // use. Everything below belongs to the window's thread.
    if (quitEventQueued)
        return true;
    const FrameworkState& fw = Framework();
    if (!fw.windowCreated || std::this_thread::get_id() != windowThread)
        return false;
    if (fw.windowClosed)
        return true;
    // SDL turns SIGTERM and SIGINT, and the closing of the last window, into SDL_QUIT here.
    SDL_PumpEvents();
    // Pumping runs NoteQuitEvent for a quit that has just arrived, so the flag is read again.
    return quitEventQueued;
}

void DXUTSetDirect3DFactoryForTesting(LPDXUTDIRECT3DFACTORY factory) { direct3DFactory = factory; }

void DXUTSetCommandLineForTesting(const std::vector<std::string>& arguments)
{
    injectedArguments = arguments;
    // Makes the next call to Arguments take the injected list instead of the cached one. The list
    // itself lies outside the framework state and so survives a shutdown.
    Framework().argumentsRead = false;
}
