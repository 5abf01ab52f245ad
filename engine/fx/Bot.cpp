/*
 * Runs each animator as a small state machine driven by MSG_TICK. The base starts in WaitStep,
 * where only the child objects are ticked; when the start timer among them fires, OnDelayOver
 * switches m_step to RunStep, which hands the frame time to the subclass's Tick. The move and the
 * tween both add up elapsed time, write an interpolated value and answer MSG_FINISHED at the end.
 */
#include "engine/fx/Bot.h"

#include "engine/fx/Timer.h"
#include "engine/platform/Application.h"
#include "engine/scene/Message.h"

namespace
{
float LerpValue(float from, float to, float t)
{
    // The last frame usually overshoots: 2.1 s elapsed of 2 s gives t = 1.05, which the clamp
    // turns into exactly the end value.
    return Lerp(from, to, Clamp(t, 0.0f, 1.0f));
}

QEN::QS_COLORf LerpValue(const QEN::QS_COLORf& from, const QEN::QS_COLORf& to, float t)
{
    // Not clamped here; QCBot_LerpTick::Tick calls it only while the elapsed time is below the
    // duration.
    return from + (to - from) * t;
}
} // namespace

QCBot::QCBot(float startDelay) : m_step(&QCBot::WaitStep)
{
    m_children.Add(new QCTimer(startDelay, this, &QCBot::OnDelayOver));
}

QCBot::~QCBot()
{
    m_children.Clear();
}

int32_t QCBot::HandleMessage(int32_t message, float, float, float, intptr_t)
{
    if (message == MSG_TICK)
        return (this->*m_step)(QCApplication::FrameDelta);
    // Children do not get the skip, so a bot skipped during its delay still waits the delay out
    // before its first Tick.
    if (message == MSG_SKIP)
        Skip();
    return 0;
}

void QCBot::SetFinishCallback(void* context, FinishFunction function)
{
    m_finishContext = context;
    m_finishFunction = function;
}

void QCBot::Finish()
{
    if (m_finishFunction)
        m_finishFunction(m_finishContext);
}

void QCBot::OnDelayOver(void* bot)
{
    QCBot* self = static_cast<QCBot*>(bot);
    // WaitStep is still running at this point and answers 0 for this frame, so RunStep first runs
    // on the next MSG_TICK.
    self->m_step = &QCBot::RunStep;
    self->OnStart();
}

int32_t QCBot::WaitStep(float)
{
    m_children.Tick();
    return 0;
}

int32_t QCBot::RunStep(float frameTime)
{
    m_children.Tick();
    return Tick(frameTime);
}

QCBot_Move::QCBot_Move(QS_TRANSFORM3* target, const QS_VECTOR3& begin, const QS_VECTOR3& end, float time, float delay)
    : QCBot(delay), m_begin(begin), m_end(end), m_time(time), m_target(target)
{
    // Without a target the move only counts time and still calls the finish callback.
    if (m_target)
    {
        m_target->position.x = begin.x;
        m_target->position.y = begin.y;
    }
}

int32_t QCBot_Move::Tick(float frameTime)
{
    m_elapsed += frameTime;
    // A time of 0 or less ends on the end point at once, without dividing by it.
    const float t = m_time > 0.0f ? m_elapsed / m_time : 1.0f;
    if (m_target)
    {
        m_target->position.x = LerpValue(m_begin.x, m_end.x, t);
        m_target->position.y = LerpValue(m_begin.y, m_end.y, t);
    }
    if (m_time > 0.0f && m_elapsed < m_time)
        return 0;
    Finish();
    return MSG_FINISHED;
}

void QCBot_Move::Skip()
{
    // The next Tick adds its frame time on top, so t reaches 1 or more and is clamped onto the end
    // point.
    m_elapsed = m_time;
}

template <typename T>
QCBot_LerpTick<T>::QCBot_LerpTick(float duration, const T* from, const T* to, void* setterContext, Setter setter,
                                  float delay)
    : QCBot(delay), m_from(*from), m_to(*to), m_current(*from), m_duration(duration), m_setterContext(setterContext),
      m_setter(setter)
{
}

template <typename T> int32_t QCBot_LerpTick<T>::Tick(float frameTime)
{
    if (m_done)
        return MSG_FINISHED;
    m_elapsed += frameTime;
    // Tested before the division below, so a duration of 0 goes straight to the end value.
    if (m_elapsed >= m_duration)
    {
        Skip();
        return MSG_FINISHED;
    }
    m_current = LerpValue(m_from, m_to, m_elapsed / m_duration);
    Set(m_current);
    return 0;
}

template <typename T> void QCBot_LerpTick<T>::Skip()
{
    if (m_done)
        return;
    // Set before the setter and the finish callback run, so a skip sent from inside either returns
    // early instead of repeating them.
    m_done = true;
    m_current = m_to;
    Set(m_to);
    Finish();
}

template <typename T> void QCBot_LerpTick<T>::Set(const T& value)
{
    if (m_setter)
        m_setter(m_setterContext, &value);
}

// The template bodies exist only in this source, so a tween of another type needs its own
// instantiation here to link.
template class QCBot_LerpTick<float>;
template class QCBot_LerpTick<QEN::QS_COLORf>;
