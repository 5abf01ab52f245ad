// The millisecond frame clock: measures the time between ticks and publishes it as the frame delta.
#pragma once

#include <cstdint>

class QCFrameTimer
{
public:
    using Clock = uint32_t (*)();

    QCFrameTimer();

    // The seconds since the previous tick (the first tick measures from construction).
    float Tick();
    // Last tick time of the millisecond clock, in seconds.
    double GetLastTickSeconds() const { return m_lastTickTime / 1000.0; }
    uint32_t GetLastTickTime() const { return m_lastTickTime; }
    uint32_t GetStartTime() const { return m_startTime; }

    // Every new delta is also stored here; null publishes nothing.
    void SetPublishedDelta(float* target) { m_publishedDelta = target; }
    // 0 = no clamp.
    void SetMaximumDelta(float seconds) { m_maximumDelta = seconds; }
    float GetDelta() const { return m_delta; }
    float GetTotal() const { return m_total; }

    // The system millisecond clock (steady, wraps after 2^32 ms).
    static uint32_t Milliseconds();
    // Replaces the clock for every timer, for tests; null restores the steady clock.
    static void SetClock(Clock clock);

private:
    float* m_publishedDelta = nullptr;
    uint32_t m_startTime;
    uint32_t m_lastTickTime;
    uint32_t m_referenceTime;
    float m_total = 0.0f;
    float m_delta = 0.0f;
    float m_maximumDelta = 0.0f;
};
