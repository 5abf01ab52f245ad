/*
 * Drives timed changes to transforms, mesh colours and floats, one tick message at a time, by the
 * shared QCApplication::FrameDelta. The timed animators inherit one message handler: it counts
 * down the delay, calls Step on each tick until that returns false, then runs Finish, which sets
 * the end state through OnFinish and may fire the completion. The swing handles its messages
 * itself and has no completion. Targets are held as raw pointers, so they must stay alive as long
 * as an animator may write to them.
 */
#include "engine/fx/Animator.h"

#include "engine/platform/Application.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Message.h"

#include <cmath>

using QEN::QC_BASE;

namespace
{
// Message-driven animators sort first and are never asked to draw.
void InitAnimator(QC_BASE& animator, const char* name)
{
    animator.name = name;
    animator.sortKey = 3.4e38f;
    animator.drawGroup = 0;
}

QCCallback EmptyCallback()
{
    return QCCallback(nullptr, nullptr, 0);
}

void Fire(const QCCallback& callback)
{
    QCCallback::Invoke(&callback, 0);
}

// MSG_SET_COMPLETION_EVENT: param is a QCCallback*, copied; null clears.
void ReplaceCallback(QCCallback& callback, intptr_t param)
{
    const QCCallback* given = reinterpret_cast<const QCCallback*>(param);
    callback = given ? *given : EmptyCallback();
}

QS_VECTOR3 LerpUnclamped(const QS_VECTOR3& a, const QS_VECTOR3& b, float t)
{
    return QS_VECTOR3(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t));
}

uint8_t ColorChannel(int32_t delta, float elapsed, float time, uint8_t start)
{
    // The signed delta lets a channel fade down: a delta of -100 from a start of 200, a quarter of
    // the time in, gives 175.
    return uint8_t(int32_t(float(delta) * elapsed / time + float(start)) & 0xFF);
}
} // namespace

namespace QEN
{
QC_BOT_TIMED::QC_BOT_TIMED(const char* animatorName, float delay, const QCCallback* completion)
    : m_completion(completion ? *completion : EmptyCallback()), m_delay(delay)
{
    InitAnimator(*this, animatorName);
}

// Derived constructors ask this and then run their own OnDelayEnded, because a virtual call from
// the base constructor would not reach the derived class.
bool QC_BOT_TIMED::IsRunning() const
{
    return m_delay <= 0.0f && !m_done;
}

void QC_BOT_TIMED::Finish()
{
    // Set before the callback fires, so that a MSG_SKIP sent from inside it cannot finish the
    // animator a second time.
    m_done = true;
    if (OnFinish())
        Fire(m_completion);
}

int32_t QC_BOT_TIMED::HandleMessage(int32_t message, float, float, float, intptr_t param)
{
    switch (message)
    {
    case MSG_TICK:
    {
        if (m_done)
            return MSG_FINISHED;
        const float dt = QCApplication::FrameDelta;
        if (m_delay > 0.0f)
        {
            // The tick that ends the delay does not step, and its excess time is dropped: with a
            // delay of 0.05 and frames of 0.02, the third tick ends the delay and the fourth makes
            // the first step.
            m_delay -= dt;
            if (m_delay <= 0.0f)
                OnDelayEnded();
            return 0;
        }
        if (Step(dt))
            return 0;
        Finish();
        return MSG_FINISHED;
    }
    case MSG_SET_COMPLETION_EVENT:
        ReplaceCallback(m_completion, param);
        return 0;
    case MSG_SKIP:
        if (!m_done)
            Finish();
        return 0;
    default:
        return 0;
    }
}

// m_inverse is computed from m_duration, so m_duration has to stay declared before it in the
// class.
QC_BOT_MOVE::QC_BOT_MOVE(QS_TRANSFORM3* target, float time, const QS_VECTOR3& end, float delay)
    : QC_BOT_TIMED("bot_move", delay, nullptr), m_target(target), m_end(end), m_duration(time == 0.0f ? 1.0f : time),
      m_inverse(1.0f / m_duration)
{
    if (IsRunning())
        OnDelayEnded();
}

void QC_BOT_MOVE::OnDelayEnded()
{
    if (m_target)
        m_start = m_target->position;
}

bool QC_BOT_MOVE::Step(float frameTime)
{
    // A negative time finishes at once on the end point.
    if (m_duration > 0.0f && m_elapsed <= m_duration)
    {
        // The position is written before time advances, so the first moving tick shows the start.
        // With a duration of 1 and frames of 0.25, five ticks write 0, 0.25, 0.5, 0.75 and 1 of
        // the way, and the sixth finishes.
        if (m_target)
            m_target->position = LerpVector3(m_start, m_end, Clamp(m_elapsed * m_inverse, 0.0f, 1.0f));
        m_elapsed += frameTime;
        return true;
    }
    return false;
}

bool QC_BOT_MOVE::OnFinish()
{
    m_elapsed = m_duration + 1.0f;
    if (m_target)
    {
        m_target->position = m_end;
        m_target = nullptr;
    }
    return true;
}

QC_BOT_COLOR::QC_BOT_COLOR(QC_MESH* target, float time, QS_COLOR end, float delay)
    : QC_BOT_TIMED("bot_color", delay, nullptr), m_target(target), m_end(end), m_time(time), m_remaining(time)
{
    if (IsRunning())
        OnDelayEnded();
}

void QC_BOT_COLOR::OnDelayEnded()
{
    if (m_target)
        m_start = m_target->GetColor();
    m_deltaRed = int32_t(m_end.r) - m_start.r;
    m_deltaGreen = int32_t(m_end.g) - m_start.g;
    m_deltaBlue = int32_t(m_end.b) - m_start.b;
    m_deltaAlpha = int32_t(m_end.a) - m_start.a;
}

bool QC_BOT_COLOR::Step(float frameTime)
{
    if (m_remaining > 0.0f)
    {
        if (m_target)
        {
            m_target->SetColor(QS_COLOR(ColorChannel(m_deltaAlpha, m_elapsed, m_time, m_start.a),
                                        ColorChannel(m_deltaRed, m_elapsed, m_time, m_start.r),
                                        ColorChannel(m_deltaGreen, m_elapsed, m_time, m_start.g),
                                        ColorChannel(m_deltaBlue, m_elapsed, m_time, m_start.b)));
        }
        m_elapsed += frameTime;
        m_remaining -= frameTime;
        return true;
    }
    return false;
}

bool QC_BOT_COLOR::OnFinish()
{
    m_remaining = 0.0f;
    if (m_target)
        m_target->SetColor(m_end);
    return true;
}

QC_BOT_SLEEP::QC_BOT_SLEEP(float* target, const QCCallback* completion, float time, float value)
    : QC_BOT_TIMED("bot_sleep", 0.0f, completion), m_target(target), m_value(value), m_remaining(time)
{
}

bool QC_BOT_SLEEP::Step(float frameTime)
{
    // Counting down before the test makes a time of 0 or less finish on the first tick.
    m_remaining -= frameTime;
    return m_remaining > 0.0f;
}

bool QC_BOT_SLEEP::OnFinish()
{
    m_remaining = 0.0f;
    if (m_target)
        *m_target = m_value;
    return true;
}

QC_BOT_TRANSFORM::QC_BOT_TRANSFORM(QS_TRANSFORM3* target, const QS_TRANSFORM3& end, float time, float delay)
    : QC_BOT_TIMED("bot_transform", delay, nullptr), m_target(target), m_end(end.GetAbsolute()), m_duration(time),
      m_startCallback(EmptyCallback())
{
    if (IsRunning())
        OnDelayEnded();
}

void QC_BOT_TRANSFORM::SetStartCallback(const QCCallback& callback)
{
    m_startCallback = callback;
    // Without a delay the constructor has already run OnDelayEnded while this callback was still
    // empty, so it has to be fired here.
    if (IsRunning())
        Fire(m_startCallback);
}

void QC_BOT_TRANSFORM::SetFinishCallback(const QCCallback& callback)
{
    m_completion = callback;
}

void QC_BOT_TRANSFORM::OnDelayEnded()
{
    if (m_target)
        m_start = *m_target;
    Fire(m_startCallback);
}

bool QC_BOT_TRANSFORM::Step(float frameTime)
{
    // Time advances before the transform is written, unlike in QC_BOT_MOVE: a duration of 1 with
    // frames of 0.25 writes a quarter of the way first and finishes on the fifth tick.
    m_elapsed += frameTime;
    // A duration of 0 ends here: elapsed / duration would be no number with a frame time of 0.
    if (m_duration > 0.0f && m_elapsed <= m_duration)
    {
        Apply(m_elapsed / m_duration);
        return true;
    }
    return false;
}

void QC_BOT_TRANSFORM::Apply(float t)
{
    if (!m_target)
        return;
    m_target->position = LerpUnclamped(m_start.position, m_end.position, t);
    m_target->scale = LerpUnclamped(m_start.scale, m_end.scale, t);
    m_target->rotation = LerpUnclamped(m_start.rotation, m_end.rotation, t);
    m_target->hotSpot = LerpUnclamped(m_start.hotSpot, m_end.hotSpot, t);
}

bool QC_BOT_TRANSFORM::OnFinish()
{
    if (!m_target)
        return false;
    m_target->hotSpot = m_end.hotSpot;
    m_target->position = m_end.position;
    m_target->rotation = m_end.rotation;
    m_target->scale = m_end.scale;
    m_target = nullptr;
    m_elapsed = m_duration + 1.0f;
    return true;
}

// Dividing by the period makes amplitude the undamped peak, since cos(t / period) * amplitude /
// period summed over time gives amplitude * sin(t / period). An amplitude of 10 with a period of 2
// starts at speed 5, and a damping of 1 per second ends the swing after about 5 seconds.
QC_BOT_SWING::QC_BOT_SWING(float* target, float amplitude, float period, float damping)
    : m_rest(target ? *target : 0.0f), m_target(target), m_period(period), m_damping(damping),
      m_speed(period != 0.0f ? amplitude / period : 0.0f)
{
    InitAnimator(*this, "bot_swing");
}

void QC_BOT_SWING::Restore()
{
    if (m_target)
        *m_target = m_rest;
}

int32_t QC_BOT_SWING::HandleMessage(int32_t message, float, float, float, intptr_t)
{
    if (message == MSG_SKIP)
    {
        m_speed = 0.0f;
        Restore();
        return 0;
    }
    if (message != MSG_TICK)
        return 0;
    // A period of 0 gave a speed of 0 and leaves here, before the division below. The ticks add
    // small steps that need not cancel out, so the rest value is written back exactly.
    if (m_speed <= 0.0f)
    {
        Restore();
        return MSG_FINISHED;
    }
    const float dt = QCApplication::FrameDelta;
    m_elapsed += dt;
    if (m_target)
        *m_target += std::cos(m_elapsed / m_period) * m_speed * dt;
    m_speed -= m_damping * dt;
    return 0;
}
} // namespace QEN

// The factories return a new object that they neither keep nor free. Colour, move and transform
// animators start without a completion; MSG_SET_COMPLETION_EVENT can supply one.
QC_BASE* CreateBotColor(QEN::QC_MESH* target, float time, QS_COLOR end, float delay)
{
    return new QEN::QC_BOT_COLOR(target, time, end, delay);
}

QC_BASE* CreateBotMove(QS_TRANSFORM3* target, float time, float x, float y, float z, float delay)
{
    return new QEN::QC_BOT_MOVE(target, time, QS_VECTOR3(x, y, z), delay);
}

QC_BASE* CreateBotSleep(float* target, const QCCallback* completion, float time, float value)
{
    return new QEN::QC_BOT_SLEEP(target, completion, time, value);
}

QC_BASE* CreateBotTransform(QS_TRANSFORM3* target, const QS_TRANSFORM3& end, float time, float delay)
{
    return new QEN::QC_BOT_TRANSFORM(target, end, time, delay);
}
