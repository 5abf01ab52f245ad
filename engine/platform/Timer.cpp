/*
 * Measures the time between ticks in seconds from a clock function that all timers share. Tick
 * reads the clock, clamps the delta, publishes it and adds it to the total.
 */
#include "engine/platform/Timer.h"

#include <atomic>
#include <chrono>

namespace
{
uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::atomic<QCFrameTimer::Clock> sClock{&SteadyMilliseconds};
} // namespace

uint32_t QCFrameTimer::Milliseconds()
{
    return sClock.load()();
}

void QCFrameTimer::SetClock(Clock clock)
{
    sClock.store(clock ? clock : &SteadyMilliseconds);
}

QCFrameTimer::QCFrameTimer()
{
    m_startTime = m_lastTickTime = m_referenceTime = Milliseconds();
}

float QCFrameTimer::Tick()
{
    const uint32_t now = Milliseconds();
    // Unsigned difference: a wrap of the clock still gives the true elapsed time.
    const uint32_t elapsed = now - m_referenceTime;
    m_lastTickTime = m_referenceTime = now;
    m_delta = static_cast<float>(elapsed) / 1000.0f;
    // Time above the maximum is dropped, not carried over: with a maximum of 0.1, a 250 ms gap
    // adds 0.1 to the total.
    if (m_maximumDelta != 0.0f && m_delta > m_maximumDelta)
        m_delta = m_maximumDelta;
    if (m_publishedDelta)
        *m_publishedDelta = m_delta;
    m_total += m_delta;
    return m_delta;
}
