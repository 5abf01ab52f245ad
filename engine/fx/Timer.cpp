/*
 * Adds up frame time until the period is reached, then calls the function a single time and
 * answers MSG_FINISHED.
 */
#include "engine/fx/Timer.h"

#include "engine/platform/Application.h"
#include "engine/scene/Message.h"

QCTimer::QCTimer(float period, void* context, Function function)
    : m_context(context), m_function(function), m_period(period)
{
}

int32_t QCTimer::HandleMessage(int32_t message, float, float, float, intptr_t)
{
    if (message == MSG_SKIP)
    {
        m_elapsed = m_period;
        return 0;
    }
    if (message != MSG_TICK || !m_running)
        return 0;
    m_elapsed += QCApplication::FrameDelta;
    if (m_elapsed < m_period)
        return 0;
    // Cleared before the call, so a tick sent from inside the function, or later, answers 0 and
    // does not fire again.
    m_running = false;
    m_elapsed = 0.0f;
    if (m_function)
        m_function(m_context);
    return MSG_FINISHED;
}
