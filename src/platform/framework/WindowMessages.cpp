// Translation tables from SDL's key codes, buttons and window events to Win32's messages.
#include "platform/framework/WindowMessages.h"

namespace {

// Turns one SDL event at a time into zero or more Win32 messages with their packed parameters.
// Translate drops events meant for another window, then maps the rest through the helpers here. It
// remembers the held buttons and the last pointer position between calls, so events must arrive in
// order: moves and wheel steps report buttons pressed earlier, and wheel steps reuse the last
// mouse position. For mouse messages, Shift and Ctrl come from SDL's keyboard state at translation
// time, not from the event.
WPARAM ModifierFlags(Uint16 mod)
{
    WPARAM flags = 0;
    if (mod & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (mod & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// Each button has its own bit, which lets Translate add and remove it from the held set without
// touching the others.
WPARAM ButtonFlag(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_X1: return MK_XBUTTON1;
    case SDL_BUTTON_X2: return MK_XBUTTON2;
    default: return 0;
    }
}

// Returns 0 for buttons without a Win32 message, which Translate takes as a reason to drop the
// event. X1 and X2 share their messages; the high word of wParam tells them apart.
UINT ButtonMessage(Uint8 button, bool down, bool doubleClick)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? (doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? (doubleClick ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? (doubleClick ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2: return down ? (doubleClick ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
    default: return 0;
    }
}

// Key messages carry a repeat count of 1 and, for repeats, the previous-state bit 30;
// bit 29 says Alt was held; bit 31 marks a release.
LPARAM KeyLParam(bool down, bool repeat, bool alt)
{
    // Without Alt, a first press gives 0x00000001, a repeat 0x40000001 and a release 0xC0000001;
    // Alt adds 0x20000000. The value is unsigned so that bit 31 can be set by a shift.
    std::uint32_t bits = 1;
    if (alt)
        bits |= 1u << 29;
    // A key being released was down before, so a release carries the previous-state bit as well.
    if (!down || repeat)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    return static_cast<LPARAM>(bits);
}

// The code points of UTF-8 text; a malformed byte is skipped.
std::vector<unsigned int> CodePoints(const char* text)
{
    std::vector<unsigned int> points;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        // The lead byte's high bits give the sequence length; 0 marks a stray continuation byte or
        // one that cannot start a sequence.
        const int length = *p < 0x80 ? 1 : (*p >> 5) == 0x6 ? 2 : (*p >> 4) == 0xE ? 3 : (*p >> 3) == 0x1E ? 4 : 0;
        if (length == 0) {
            ++p;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For C3 A9 the length is 2, the mask 0x1F
        // and the start 3; the next byte adds 0x29, giving 0xE9.
        unsigned int point = length == 1 ? *p : (*p & (0x7F >> length));
        int k = 1;
        // The terminating zero is not a continuation byte, so a sequence cut short at the end of
        // the text stops here without reading past it.
        for (; k < length && (p[k] & 0xC0) == 0x80; ++k)
            point = (point << 6) | (p[k] & 0x3F);
        if (k == length)
            points.push_back(point);
        // Advances by the bytes actually taken, not by the promised length: in C3 41 only C3 is
        // lost, and 41 is then read as 'A'.
        p += k;
    }
    return points;
}

}  // namespace

UINT VirtualKeyFromSDL(SDL_Keycode key)
{
    // SDL's letter codes are lower-case ASCII and the virtual keys upper-case, so SDLK_c becomes
    // 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<UINT>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<UINT>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<UINT>(key - SDLK_F1);
    // SDL places keypad 0 after keypad 9, so it cannot join this range and is handled in the
    // switch.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + static_cast<UINT>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    // Left and right modifiers collapse into one code, so receivers cannot tell the sides apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

bool MessageTranslator::ForOtherWindow(const SDL_Event& event) const
{
    Uint32 id = 0;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = event.key.windowID; break;
    case SDL_MOUSEMOTION: id = event.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = event.button.windowID; break;
    case SDL_MOUSEWHEEL: id = event.wheel.windowID; break;
    case SDL_WINDOWEVENT: id = event.window.windowID; break;
    case SDL_DROPFILE: id = event.drop.windowID; break;
    case SDL_TEXTINPUT: id = event.text.windowID; break;
    // Events not listed above, SDL_QUIT among them, are accepted whichever window is set.
    default: return false;
    }
    // A zero on either side means no filtering, so an event made without a window id gets through.
    return window != 0 && id != 0 && id != window;
}

std::vector<WindowMessage> MessageTranslator::Translate(const SDL_Event& event)
{
    std::vector<WindowMessage> out;
    if (ForOtherWindow(event))
        return out;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const UINT vk = VirtualKeyFromSDL(event.key.keysym.sym);
        if (vk == 0)
            break;
        const bool down = event.type == SDL_KEYDOWN;
        // Testing for the Alt key itself makes its own press and release system-key messages even
        // when the event's modifiers lack Alt.
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
        const UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        out.push_back({message, vk, KeyLParam(down, event.key.repeat != 0, alt)});
        break;
    }
    case SDL_MOUSEMOTION:
        lastX = event.motion.x;
        lastY = event.motion.y;
        out.push_back({WM_MOUSEMOVE, buttons | ModifierFlags(static_cast<Uint16>(SDL_GetModState())),
                       MAKELPARAM(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // Only the second click of a series counts as double; a third is an ordinary press again.
        const UINT message = ButtonMessage(event.button.button, down, down && event.button.clicks == 2);
        if (message == 0)
            break;
        const WPARAM flag = ButtonFlag(event.button.button);
        // Updated before wParam is built, so a press includes its own button and a release does
        // not: with left held, pressing right reports both, and releasing right reports left
        // alone.
        buttons = down ? (buttons | flag) : (buttons & ~flag);
        lastX = event.button.x;
        lastY = event.button.y;
        WPARAM wParam = buttons | ModifierFlags(static_cast<Uint16>(SDL_GetModState()));
        if (event.button.button == SDL_BUTTON_X1)
            wParam |= static_cast<WPARAM>(XBUTTON1) << 16;
        else if (event.button.button == SDL_BUTTON_X2)
            wParam |= static_cast<WPARAM>(XBUTTON2) << 16;
        out.push_back({message, wParam, MAKELPARAM(event.button.x, event.button.y)});
        break;
    }
    case SDL_MOUSEWHEEL: {
        int steps = event.wheel.y;
        // SDL marks reversed scrolling as flipped; negating restores the usual sign.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        // A purely horizontal scroll has no vertical steps and yields no message.
        if (steps == 0)
            break;
        const WPARAM keys = buttons | ModifierFlags(static_cast<Uint16>(SDL_GetModState()));
        // The signed distance goes into the high word: two steps down make -240, stored as 0xFF10.
        out.push_back({WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(keys), steps * WHEEL_DELTA), MAKELPARAM(lastX, lastY)});
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back({WM_CLOSE, 0, 0});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            // The size now, not when the event was queued: the framework's own resizes queue
            // events too, and a stale size would undo a later one.
            int width = event.window.data1;
            int height = event.window.data2;
            // If the id no longer names a window, the size carried by the event is used.
            if (SDL_Window* resized = SDL_GetWindowFromID(event.window.windowID))
                SDL_GetWindowSize(resized, &width, &height);
            out.push_back({WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height)});
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED:
            // The size is sent as zero, so receivers must check for SIZE_MINIMIZED before using
            // it.
            out.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: {
            int width = 0;
            int height = 0;
            // These events carry no size of their own, so the window is asked; if it cannot be
            // found, 0x0 is sent.
            if (SDL_Window* shown = SDL_GetWindowFromID(event.window.windowID))
                SDL_GetWindowSize(shown, &width, &height);
            const WPARAM kind = event.window.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
            out.push_back({WM_SIZE, kind, MAKELPARAM(width, height)});
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.push_back({WM_ACTIVATEAPP, TRUE, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Buttons released outside the window never report; drop them with the focus.
            buttons = 0;
            // No button-up messages are made for the dropped buttons; this message, sent ahead of
            // the deactivation, is the receiver's cue that a drag has ended.
            out.push_back({WM_CAPTURECHANGED, 0, 0});
            out.push_back({WM_ACTIVATEAPP, FALSE, 0});
            break;
        default:
            break;
        }
        break;
    case SDL_QUIT:
        // SDL can send both a window close and a quit when the last window closes, so receivers
        // may see WM_CLOSE twice.
        out.push_back({WM_CLOSE, 0, 0});
        break;
    case SDL_TEXTINPUT:
        // One event may hold several characters. Each goes out as a whole code point, so U+1F600
        // is a single message with wParam 0x1F600, not a surrogate pair.
        for (const unsigned int codePoint : CodePoints(event.text.text))
            out.push_back({WM_CHAR, codePoint, 0});
        break;
    case SDL_DROPFILE:
        if (event.drop.file) {
            // Replaces the previous file. The message carries the address of this member, so it
            // must be handled while this translator still exists.
            dropped.files.assign(1, event.drop.file);
            out.push_back({WM_DROPFILES, reinterpret_cast<WPARAM>(static_cast<HDROP>(&dropped)), 0});
        }
        break;
    default:
        break;
    }
    return out;
}
