// The application object: settings, main-loop state and the engine callback slots the game plugs into.
#pragma once

#include "engine/platform/Callback.h"
#include "engine/platform/Timer.h"
#include "engine/platform/Vector.h"

#include <cstdint>
#include <string>

class QCPropertyMap;
class QCThread;

struct QS_APP_SETTINGS
{
    QS_APP_SETTINGS();

    uint8_t fullScreen;
    // With full screen: the back buffer takes the desktop size and the screen is letter-boxed into it.
    uint8_t desktopSizedBackBuffer;
    // The main loop runs while it is set.
    uint8_t running;
    std::string title;
    std::string shortName;
    QS_POINT desktopSize;
    // The logical game screen: window client size and renderer size.
    QS_POINT screenSize;
    // Per second; 0 = no limit.
    int32_t renderRateLimit;
    int32_t updateRateLimit;
};

class QCApplication
{
public:
    // The one application object, built on the first call.
    static QCApplication* Instance();

    QS_APP_SETTINGS settings;

    // Start-up: the engine singletons in order, then the init slot, whose result it answers (negative: failed).
    int32_t Initialize(const std::string& title);
    // Sound thread, main loop, shutdown slot.
    void Run();
    // Stops the sound thread, deletes the engine singletons and frees the engine-owned slots; 1.
    int32_t Shutdown();
    // Nothing when all four equal the settings; else stores them and applies them to the window, then the renderer.
    void SetVideoMode(int32_t width, int32_t height, bool fullScreen, bool desktopSized);
    // The loop steps: an update tick unless the limiter holds it back, and a frame when the render limit allows.
    void UpdateTick();
    bool LimitUpdateRate();
    void RenderFrame();
    // One loop pass: 1, or -109 when not running or stopped by the tick.
    int32_t RunOneFrame();
    // One reference of the resource whose loaded object this is goes back to the repository; 0.
    static int32_t ReleaseResource(intptr_t loadedObject);

    // Slots, all null at program start; invoked through QCCallback::Invoke.
    static QCCallback* EntryCallback;
    static QCCallback* InitCallback;
    static QCCallback* UpdateCallback;
    static QCCallback* RenderCallback;
    static QCCallback* KeyDownCallback;
    static QCCallback* KeyUpCallback;
    static QCCallback* MouseMoveCallback;
    static QCCallback* ActivateCallback;
    static QCCallback* DeactivateCallback;
    static QCCallback* QuitCallback;
    static QCCallback* ShutdownCallback;
    static QCCallback* BeforeLoopCallback;
    static QCCallback* RunFrameCallback;
    static QCCallback* ReleaseResourceCallback;
    static QCCallback* DeviceResetCallback;
    static QCCallback* ErrorCallback;

    // Seconds of the current frame, written by the global frame timer every update tick.
    static float FrameDelta;
    // Command-line keys and values; null until main fills it.
    static QCPropertyMap* CommandLine;

private:
    QCApplication() = default;
    QCApplication(const QCApplication&) = delete;
    QCApplication& operator=(const QCApplication&) = delete;

    // Main-loop state.
    float m_renderTime = 0.0f;
    float m_updateTime = 0.0f;
    // Clock of the update rate limiter; publishes no delta.
    QCFrameTimer m_limiterClock;
    int32_t m_renderCount = 0;
    int32_t m_updateCount = 0;
    QCThread* m_soundThread = nullptr;
};

// Registers the game's entry before main: sets the entry slot and the default quit slot.
class QCEntryPoint
{
public:
    QCEntryPoint(QCCallback::Function entry, const char* text1, const char* text2);
};

// Ends the process with exit code -100500.
int32_t DefaultQuit(intptr_t argument);
// Ends the process with the code. While other threads still run, no static destructor may run under them:
// the streams are flushed and the process ends at once.
[[noreturn]] void ExitProgram(int32_t code);
