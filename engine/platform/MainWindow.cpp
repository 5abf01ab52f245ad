/*
 * Runs the game's one SDL window and routes message boxes to the thread that owns it. Constructing
 * the window object starts SDL video, stores the desktop size in globals and records the current
 * thread as the one that shows boxes. Create makes a hidden window, then ApplyMode sizes and
 * places it and refreshes the letterbox values that ClientToLogical reads. Another thread queues
 * its box and sleeps until ShowQueuedMessageBoxes has shown it, so the recorded thread must keep
 * calling that method. The free functions at the end cover small system services.
 */
#include "engine/platform/MainWindow.h"

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
// Stays false when SDL video failed or offered only a driver that shows nothing; Create and
// SetCursorVisible then skip their SDL calls.
bool sVideoReady = false;
// Set before the display mode is asked for, so the query runs once per process even if it fails.
bool sDesktopCached = false;

// The thread that owns the window and pumps its events.
std::mutex sBoxMutex;
std::condition_variable sBoxShown;
bool sHasMainThread = false;
std::thread::id sMainThread;

// Lives on the stack of the thread that asked, which stays blocked until shown is true. The queue
// can therefore hold plain pointers and has nothing to free.
struct PendingBox
{
    std::string caption;
    std::string text;
    // Guarded by sBoxMutex.
    bool shown = false;
};
std::deque<PendingBox*> sPendingBoxes;

SDL_Window* AsWindow(void* handle)
{
    return static_cast<SDL_Window*>(handle);
}

// Returns at once after an earlier success; after a failure the next QCMainWindow constructed
// tries again.
void InitVideo()
{
    if (sVideoReady)
        return;
    // Read by SDL when it creates the window, so it must be in place before SDL_Init.
    setenv("SDL_VIDEO_X11_WMCLASS", "QENBROOK", 1);
    SDL_SetHint("SDL_VIDEO_X11_WMCLASS", "QENBROOK");
    // A close request reaches the window procedure once, as a window event; SDL_QUIT then only comes from signals.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen window stays up when it loses the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
        return;
    }
    // Without a display SDL falls back to drivers that show nothing; only a caller that names them gets them.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0))
    {
        std::fprintf(stderr, "SDL video: no display is available\n");
        // Undoes the successful init above, because sVideoReady stays false.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    sVideoReady = true;
}

// The mere presence of QEN_NO_MESSAGE_BOX counts, even with an empty value, while a display
// variable must be non-empty to count.
bool MessageBoxesWanted()
{
    if (std::getenv("QEN_NO_MESSAGE_BOX"))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Blocks until the box is closed, so both callers release sBoxMutex first; otherwise other threads
// could not even queue a box meanwhile.
void ShowBoxNow(const char* caption, const char* text)
{
    SDL_Window* parent = QEN::gMainWindow ? AsWindow(QEN::gMainWindow->GetHandle()) : nullptr;
    if (SDL_ShowSimpleMessageBox(0, caption, text, parent) != 0)
        std::fprintf(stderr, "message box: %s\n", SDL_GetError());
}
} // namespace

QCMainWindow::QCMainWindow()
{
    InitVideo();
    if (!sDesktopCached)
    {
        sDesktopCached = true;
        SDL_DisplayMode mode;
        if (sVideoReady && SDL_GetDesktopDisplayMode(0, &mode) == 0)
        {
            QEN::gDesktopWidth = mode.w;
            QEN::gDesktopHeight = mode.h;
        }
        else if (sVideoReady)
            std::fprintf(stderr, "SDL desktop mode: %s\n", SDL_GetError());
    }
    // From here on, other threads queue their boxes instead of showing them themselves.
    std::lock_guard<std::mutex> lock(sBoxMutex);
    sHasMainThread = true;
    sMainThread = std::this_thread::get_id();
}

QCMainWindow::~QCMainWindow()
{
    // Nobody pumps after this: show what is still queued so no caller waits for ever.
    ShowQueuedMessageBoxes();
    std::lock_guard<std::mutex> lock(sBoxMutex);
    sHasMainThread = false;
}

// A second call, or one without video, changes nothing and still returns 1, so only GetHandle
// tells whether a window exists.
int32_t QCMainWindow::Create(std::string title)
{
    if (!sVideoReady || m_handle)
        return 1;
    // On X11 the frame buffer's depth and stencil are fixed when the window is made.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Made hidden so that border, size and position are settled before the user sees it.
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, m_width,
                                          m_height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window)
    {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return 1;
    }
    m_handle = window;
    ApplyWindowStyle();
    ApplyMode(m_width, m_height, m_fullScreen != 0, m_desktopSized != 0);
    SDL_ShowWindow(window);
    return 1;
}

void QCMainWindow::ApplyWindowStyle()
{
    if (m_fullScreen || !m_handle)
        return;
    // Minimize and maximize boxes are the window manager's business here.
    SDL_SetWindowBordered(AsWindow(m_handle), m_hasCaption ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(AsWindow(m_handle), m_resizable ? SDL_TRUE : SDL_FALSE);
}

// The fields are stored even without a window, so Create can apply them later. In full screen
// m_width and m_height keep the requested size although the window covers the desktop;
// UpdateLetterbox works from that difference.
void QCMainWindow::ApplyMode(int32_t width, int32_t height, bool fullScreen, bool desktopSized)
{
    m_width = width;
    m_height = height;
    m_fullScreen = fullScreen ? 1 : 0;
    m_desktopSized = desktopSized ? 1 : 0;
    SDL_Window* window = AsWindow(m_handle);
    if (window)
    {
        const QS_POINT desktop = GetDesktopSize();
        if (m_fullScreen)
        {
            // Cover the desktop first: without a window manager nobody else resizes a full-screen window.
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowSize(window, desktop.x, desktop.y);
            SDL_SetWindowPosition(window, 0, 0);
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        else
        {
            // Full screen has to end first: SDL cannot change the border or resizability of a
            // full-screen window.
            SDL_SetWindowFullscreen(window, 0);
            ApplyWindowStyle();
            SDL_SetWindowSize(window, width, height);
            int top = 0, left = 0, bottom = 0, right = 0;
            // Not every video driver can report the frame; with zero borders the client area
            // itself is centred.
            if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
                top = left = bottom = right = 0;
            // Desktop 1920 x 1080, client 1024 x 768, borders 2 left, right and bottom and 30 on
            // top: outer is 1028 x 800, corner is (446, 140) and the client area goes to (448,
            // 170).
            const QS_POINT outer(width + left + right, height + top + bottom);
            const QS_POINT corner = CentredPosition(desktop, outer);
            // SDL places the client area; the frame sits around it.
            SDL_SetWindowPosition(window, corner.x + left, corner.y + top);
        }
    }
    UpdateLetterbox();
}

// In windowed mode the old values stay; ClientToLogical checks m_fullScreen before it uses them.
void QCMainWindow::UpdateLetterbox()
{
    if (!m_fullScreen)
        return;
    const QS_POINT desktop = GetDesktopSize();
    if (m_width == desktop.x && m_height == desktop.y)
    {
        m_letterboxScale = 1.0f;
        m_letterboxOffsetX = m_letterboxOffsetY = 0.0f;
        return;
    }
    const float sx = static_cast<float>(desktop.x) / static_cast<float>(m_width);
    const float sy = static_cast<float>(desktop.y) / static_cast<float>(m_height);
    // The smaller ratio keeps the whole picture on the desktop and leaves bars on one axis. For
    // 1024 x 768 on 1920 x 1080, sx is 1.875 and sy 1.40625, so the picture is 1440 x 1080 with
    // offsets 240 and 0.
    m_letterboxScale = sx > sy ? sy : sx;
    m_letterboxOffsetX = (static_cast<float>(desktop.x) - static_cast<float>(m_width) * m_letterboxScale) * 0.5f;
    m_letterboxOffsetY = (static_cast<float>(desktop.y) - static_cast<float>(m_height) * m_letterboxScale) * 0.5f;
}

// Inverts the letterbox: with scale 1.40625 and offset 240, client x 960 becomes 512. Points on
// the bars are not clamped, so x 0 becomes -170.
QS_POINT QCMainWindow::ClientToLogical(QS_POINT client) const
{
    if (!m_fullScreen || !m_desktopSized || m_letterboxScale <= 0.0f)
        return client;
    return QS_POINT(static_cast<int32_t>((static_cast<float>(client.x) - m_letterboxOffsetX) / m_letterboxScale),
                    static_cast<int32_t>((static_cast<float>(client.y) - m_letterboxOffsetY) / m_letterboxScale));
}

// Each size is halved before subtracting: desktop width 1920 and outer width 1025 give 960 - 512 =
// 448. An outer size larger than the desktop gives a negative corner.
QS_POINT QCMainWindow::CentredPosition(QS_POINT desktop, QS_POINT outer)
{
    return QS_POINT(desktop.x / 2 - outer.x / 2, desktop.y / 2 - outer.y / 2);
}

void QCMainWindow::WindowProc(Message message)
{
    switch (message)
    {
    case Message::Activate:
        QCCallback::Invoke(QCApplication::ActivateCallback, 0);
        break;
    case Message::Deactivate:
        QCCallback::Invoke(QCApplication::DeactivateCallback, 0);
        break;
    case Message::Close:
        // Only the quit slot: the game ends the loop itself, the window stays.
        QCCallback::Invoke(QCApplication::QuitCallback, 0);
        break;
    }
}

void QCMainWindow::SetTitle(const char* utf8Title)
{
    if (m_handle)
        SDL_SetWindowTitle(AsWindow(m_handle), utf8Title ? utf8Title : "");
}

// The request is stored even without video, so IsCursorVisible reports the last request, not SDL's
// state.
void QCMainWindow::SetCursorVisible(bool visible)
{
    m_cursorVisible = visible ? 1 : 0;
    if (sVideoReady)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Only stores the size; the window keeps its own until ApplyMode runs, and the letterbox values
// until UpdateLetterbox does.
void QCMainWindow::SetSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

void QCMainWindow::ShowMessageBox(const char* caption, const char* text)
{
    const char* c = caption ? caption : "";
    const char* t = text ? text : "";
    std::fprintf(stderr, "%s: %s\n", c, t);
    std::fflush(stderr);
    if (!MessageBoxesWanted())
        return;

    std::unique_lock<std::mutex> lock(sBoxMutex);
    // The main thread must show its box directly: queued, it would wait for a pump that only this
    // thread runs.
    if (!sHasMainThread || sMainThread == std::this_thread::get_id())
    {
        lock.unlock();
        ShowBoxNow(c, t);
        return;
    }
    PendingBox box;
    box.caption = c;
    box.text = t;
    sPendingBoxes.push_back(&box);
    // Waiting releases sBoxMutex so the pump can take the box. The predicate filters out spurious
    // wake-ups and those meant for other boxes.
    sBoxShown.wait(lock, [&box]() { return box.shown; });
}

// The queue is tested again after each box, so boxes added while one was on screen are shown in
// the same call, in order of arrival.
void QCMainWindow::ShowQueuedMessageBoxes()
{
    std::unique_lock<std::mutex> lock(sBoxMutex);
    while (!sPendingBoxes.empty())
    {
        PendingBox* box = sPendingBoxes.front();
        sPendingBoxes.pop_front();
        lock.unlock();
        ShowBoxNow(box->caption.c_str(), box->text.c_str());
        lock.lock();
        // Set under the lock, and the last use of box: once the waiting caller gets the lock and
        // sees true, it returns and the box is gone.
        box->shown = true;
        sBoxShown.notify_all();
    }
}

QS_POINT GetDesktopSize()
{
    return QS_POINT(QEN::gDesktopWidth, QEN::gDesktopHeight);
}

void GetDesktopSize(QS_POINT* size)
{
    if (size)
        *size = GetDesktopSize();
}

int64_t GetTimeSeconds()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// True means only that xdg-open was started, not that it found a handler.
bool ShellOpen(const char* pathOrAddress)
{
    if (!pathOrAddress || !*pathOrAddress)
        return false;
    // The path is one argument of xdg-open; no shell ever sees it.
    char program[] = "xdg-open";
    std::string argument = pathOrAddress;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t child = 0;
    // The error number is the return value here, not errno.
    const int error = posix_spawnp(&child, program, nullptr, nullptr, argv, environ);
    if (error != 0)
    {
        std::fprintf(stderr, "xdg-open: %s\n", std::strerror(error));
        return false;
    }
    // Reap the opener whenever it ends, without making the caller wait.
    std::thread([child]() { waitpid(child, nullptr, 0); }).detach();
    return true;
}

void SleepMs(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int32_t GetPlatformId()
{
    return 0;
}

bool IsHostedPlatform()
{
    return false;
}

std::string GetDeviceLocale()
{
    return "no locale";
}

std::string GetFileDigest(const std::string&)
{
    return std::string();
}
