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
