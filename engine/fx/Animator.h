// Message-driven animators: move, colour, sleep, transform tween and damped swing, with their factories.
#pragma once

#include "engine/platform/Callback.h"
#include "engine/platform/Vector.h"
#include "engine/render/Transform.h"
#include "engine/scene/Base.h"

namespace QEN
{
class QC_MESH;

// The message skeleton of the timed animators: start delay, done flag and completion callback.
class QC_BOT_TIMED : public QC_BASE
{
public:
    // MSG_TICK counts the delay down, then steps and finishes; MSG_SET_COMPLETION_EVENT replaces the completion;
    // MSG_SKIP finishes at once.
    int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) override;

protected:
    // completion is copied; null for none.
    QC_BOT_TIMED(const char* animatorName, float delay, const QCCallback* completion);

    // Called in the tick in which the delay runs out.
    virtual void OnDelayEnded() {}
    // One tick after the delay: true to go on, false to finish.
    virtual bool Step(float frameTime) = 0;
    // Sets the end state; true to fire the completion.
    virtual bool OnFinish() = 0;

    // The delay is over and the animator has not finished.
    bool IsRunning() const;

    QCCallback m_completion;

private:
    void Finish();

    float m_delay;
    bool m_done = false;
};

// Moves a transform's position to an end point; starts from wherever the target is when the delay ends.
class QC_BOT_MOVE : public QC_BOT_TIMED
{
public:
    // A time of 0 takes one second; a negative time puts the target on the end at its first moving tick.
    QC_BOT_MOVE(QS_TRANSFORM3* target, float time, const QS_VECTOR3& end, float delay);

private:
    void OnDelayEnded() override;
    bool Step(float frameTime) override;
    bool OnFinish() override;

    QS_TRANSFORM3* m_target;
    QS_VECTOR3 m_start;
    QS_VECTOR3 m_end;
    float m_elapsed = 0.0f;
    float m_duration;
    float m_inverse;
};

// Fades every vertex colour of a mesh to an end colour.
class QC_BOT_COLOR : public QC_BOT_TIMED
{
public:
    QC_BOT_COLOR(QC_MESH* target, float time, QS_COLOR end, float delay);

private:
    // Takes the start colour and the channel deltas.
    void OnDelayEnded() override;
    bool Step(float frameTime) override;
    bool OnFinish() override;

    QC_MESH* m_target;
    QS_COLOR m_end;
    int32_t m_deltaRed = 0;
    int32_t m_deltaGreen = 0;
    int32_t m_deltaBlue = 0;
    int32_t m_deltaAlpha = 0;
    QS_COLOR m_start;
    float m_elapsed = 0.0f;
    float m_time;
    float m_remaining;
};

// Waits, then writes a value to its target (when it has one) and fires its completion.
class QC_BOT_SLEEP : public QC_BOT_TIMED
{
public:
    // completion is copied; null for none.
    QC_BOT_SLEEP(float* target, const QCCallback* completion, float time, float value);

private:
    bool Step(float frameTime) override;
    bool OnFinish() override;

    float* m_target;
    float m_value;
    float m_remaining;
};

// Tweens hot spot, position, rotation and scale of a transform to an end transform; the parent stays.
class QC_BOT_TRANSFORM : public QC_BOT_TIMED
{
public:
    // The end is taken in its absolute form now. A time of 0 or less ends on the end at the first moving tick.
    QC_BOT_TRANSFORM(QS_TRANSFORM3* target, const QS_TRANSFORM3& end, float time, float delay);

    // Copied; fired when the delay runs out, or at once when it already has.
    void SetStartCallback(const QCCallback& callback);
    // Copied; fired when the tween ends.
    void SetFinishCallback(const QCCallback& callback);

private:
    // Takes the start and fires the start callback.
    void OnDelayEnded() override;
    bool Step(float frameTime) override;
    // The finish callback fires only while the target is held.
    bool OnFinish() override;
    void Apply(float t);

    QS_TRANSFORM3* m_target;
    QS_TRANSFORM3 m_start;
    QS_TRANSFORM3 m_end;
    float m_elapsed = 0.0f;
    float m_duration;
    QCCallback m_startCallback;
};

// Swings a float around its rest value with a damped speed, then restores the rest value.
class QC_BOT_SWING : public QC_BASE
{
public:
    // period: seconds per radian of phase; damping: speed lost per second. A period of 0 ends at once.
    QC_BOT_SWING(float* target, float amplitude, float period, float damping);

    // MSG_SKIP stops the swing and restores the rest value.
    int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) override;

private:
    void Restore();

    float m_rest;
    float* m_target;
    float m_period;
    float m_damping;
    float m_elapsed = 0.0f;
    float m_speed;
};
} // namespace QEN

QEN::QC_BASE* CreateBotColor(QEN::QC_MESH* target, float time, QS_COLOR end, float delay);
QEN::QC_BASE* CreateBotMove(QS_TRANSFORM3* target, float time, float x, float y, float z, float delay);
QEN::QC_BASE* CreateBotSleep(float* target, const QCCallback* completion, float time, float value);
QEN::QC_BASE* CreateBotTransform(QS_TRANSFORM3* target, const QS_TRANSFORM3& end, float time, float delay);
