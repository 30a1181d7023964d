/* Asks a window, found by its exact title, to close the way a window manager's close box does:
 * a WM_DELETE_WINDOW client message. Usage: send_close "Window Title". Exit 0 when sent. */
#include <X11/Xlib.h>
#include <stdio.h>
#include <string.h>

/* A window can go away between listing it and asking its name (the programs make and destroy
 * small probe windows); Xlib's default handler would end the program on that BadWindow. */
static int ignore_error(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0;
}

static Window find_by_name(Display* display, Window window, const char* name)
{
    char* title = NULL;
    if (XFetchName(display, window, &title) && title) {
        const int match = strcmp(title, name) == 0;
        XFree(title);
        if (match)
            return window;
    }
    Window root, parent, *children = NULL;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = find_by_name(display, children[i], name);
        if (children)
            XFree(children);
    }
    return found;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: send_close \"Window Title\"\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "send_close: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(ignore_error);
    const Window window = find_by_name(display, DefaultRootWindow(display), argv[1]);
    if (!window) {
        fprintf(stderr, "send_close: no window named '%s'\n", argv[1]);
        XCloseDisplay(display);
        return 1;
    }
    XEvent event;
    memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}
