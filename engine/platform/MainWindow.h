// The game's single window (centred fixed-size or letter-boxed full screen), message boxes and small OS services.
#pragma once

#include "engine/platform/Vector.h"

#include <cstdint>
#include <string>

class QCMainWindow
{
public:
    // What the event pump hands to the window procedure.
    enum class Message
    {
        Activate,
        Deactivate,
        Close,
    };

    // Defaults 1024 x 768 windowed; caches the desktop size once per process.
    QCMainWindow();
    // Releases nothing: the process ends right after.
    ~QCMainWindow();
    QCMainWindow(const QCMainWindow&) = delete;
    QCMainWindow& operator=(const QCMainWindow&) = delete;

    // Creates and shows the window (with OpenGL support) in the current mode; always 1, without a
    // handle when the display or the window cannot be had.
    int32_t Create(std::string title);
    // Stores the mode, restyles and places the window, updates the letter-box.
    void ApplyMode(int32_t width, int32_t height, bool fullScreen, bool desktopSized);
    void ApplyWindowStyle();
    void UpdateLetterbox();
    // Activation, focus loss and close requests become the engine callbacks; a close never closes.
    void WindowProc(Message message);

    // The SDL_Window*, null before Create.
    void* GetHandle() const { return m_handle; }
    void SetTitle(const char* utf8Title);
    void SetCursorVisible(bool visible);
    bool IsCursorVisible() const { return m_cursorVisible != 0; }

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetSize(int32_t width, int32_t height);
    bool IsFullScreen() const { return m_fullScreen != 0; }
    bool IsDesktopSized() const { return m_desktopSized != 0; }
    float GetLetterboxScale() const { return m_letterboxScale; }
    float GetLetterboxOffsetX() const { return m_letterboxOffsetX; }
    float GetLetterboxOffsetY() const { return m_letterboxOffsetY; }
    // A client-area position in logical screen pixels (letter-box mapped only when full screen and desktop-sized).
    QS_POINT ClientToLogical(QS_POINT client) const;

    // Top-left corner of an outer window size centred on the desktop, with integer halves.
    static QS_POINT CentredPosition(QS_POINT desktop, QS_POINT outer);

    // Caption and text on standard error, and a modal box unless QEN_NO_MESSAGE_BOX is set or no display is
    // usable. From another thread the box is shown by the main thread's pump; the caller waits for it.
    static void ShowMessageBox(const char* caption, const char* text);
    // Shows the boxes other threads asked for; called by the pump on the main thread.
    static void ShowQueuedMessageBoxes();

private:
    void* m_handle = nullptr;
    int32_t m_width = 1024;
    int32_t m_height = 768;
    uint8_t m_fullScreen = 0;
    uint8_t m_hasCaption = 1;
    uint8_t m_resizable = 0;
    uint8_t m_minimizeBox = 1;
    uint8_t m_maximizeBox = 0;
    uint8_t m_cursorVisible = 1;
    float m_letterboxScale = 1.0f;
    float m_letterboxOffsetX = 0.0f;
    float m_letterboxOffsetY = 0.0f;
    uint8_t m_desktopSized = 0;
};

// The cached desktop size.
QS_POINT GetDesktopSize();
void GetDesktopSize(QS_POINT* size);
// Calendar seconds since 1970.
int64_t GetTimeSeconds();
// Opens a file or an address with the desktop's default handler (xdg-open, without a shell).
bool ShellOpen(const char* pathOrAddress);
void SleepMs(uint32_t milliseconds);
// 0: desktop.
int32_t GetPlatformId();
// False: the engine runs its own loop.
bool IsHostedPlatform();
std::string GetDeviceLocale();
// Always empty on this platform.
std::string GetFileDigest(const std::string& path);
