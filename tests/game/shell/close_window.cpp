// Asks an X window to close as a window manager does.
// usage: qen_close_window WINDOW_ID
#include "../../XCloseRequest.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
    {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const Status sent = SendCloseRequest(display, window);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
