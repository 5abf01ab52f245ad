// A fake millisecond clock and a fake sleep for the main loop, slot counters and checks shared by the loop tests.
#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/platform/Timer.h"
#include "engine/services/ApplicationRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace looptest
{
inline uint32_t gNow = 0;
inline std::vector<uint32_t> gSleeps;
inline int gUpdates = 0;
inline int gRenders = 0;
// The update slot clears running on this update (0: never).
inline int gQuitOnUpdate = 0;
// Milliseconds each drawn frame costs on the fake clock.
inline uint32_t gRenderCost = 0;

inline uint32_t FakeNow()
{
    return gNow;
}

// Sleeping moves the fake clock on by exactly the time asked for.
inline void FakeSleep(uint32_t milliseconds)
{
    gSleeps.push_back(milliseconds);
    gNow += milliseconds;
}

inline int32_t CountUpdate(intptr_t)
{
    ++gUpdates;
    if (gQuitOnUpdate != 0 && gUpdates == gQuitOnUpdate)
        QCApplication::Instance()->settings.running = 0;
    return 1;
}

inline int32_t CountRender(intptr_t)
{
    ++gRenders;
    gNow += gRenderCost;
    return 1;
}

// No engine object is left: start-up made none, or shutdown deleted them all.
inline void ExpectNoEngineObjects()
{
    EXPECT_EQ(QEN::gInput, nullptr);
    EXPECT_EQ(QEN::gMainWindow, nullptr);
    EXPECT_EQ(QEN::gRenderer, nullptr);
    EXPECT_EQ(QEN::gSoundManager, nullptr);
    EXPECT_EQ(QEN::gRepository, nullptr);
    EXPECT_EQ(QCApplication::RunFrameCallback, nullptr);
}

// Installs the fake clock, the fake sleep and the counting slots.
inline void Install()
{
    QCFrameTimer::SetClock(&FakeNow);
    SetLoopSleep(&FakeSleep);
    delete QCApplication::UpdateCallback;
    delete QCApplication::RenderCallback;
    QCApplication::UpdateCallback = CreateCallback(&CountUpdate, nullptr, 0);
    QCApplication::RenderCallback = CreateCallback(&CountRender, nullptr, 0);
}

inline void Uninstall()
{
    QCFrameTimer::SetClock(nullptr);
    SetLoopSleep(nullptr);
    delete QCApplication::UpdateCallback;
    delete QCApplication::RenderCallback;
    QCApplication::UpdateCallback = nullptr;
    QCApplication::RenderCallback = nullptr;
}

// Brings both limiters back to their start: counts 0, times 0, clocks in step with the fake clock. A whole
// second without limits passes, after which both restart.
inline void ResetLoop()
{
    QCApplication& app = *QCApplication::Instance();
    const int32_t update = app.settings.updateRateLimit;
    const int32_t render = app.settings.renderRateLimit;
    const uint8_t running = app.settings.running;
    app.settings.updateRateLimit = 0;
    app.settings.renderRateLimit = 0;
    app.settings.running = 1;
    gNow += 1000;
    app.UpdateTick();
    app.RenderFrame();
    app.settings.updateRateLimit = update;
    app.settings.renderRateLimit = render;
    app.settings.running = running;
    gSleeps.clear();
    gUpdates = 0;
    gRenders = 0;
    gQuitOnUpdate = 0;
    gRenderCost = 0;
}
} // namespace looptest
