// Asks an X window to close as a window manager does: a WM_DELETE_WINDOW client message.
#pragma once

#include <X11/Xlib.h>

inline Status SendCloseRequest(Display* display, Window window)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    return XSendEvent(display, window, False, NoEventMask, &close);
}
