// Message-driven animators: move, colour, sleep, transform tween and damped swing, with their factories.
#pragma once

#include "engine/platform/Callback.h"
#include "engine/platform/Vector.h"
#include "engine/render/Transform.h"
#include "engine/scene/Base.h"

namespace QEN
{
class QC_MESH;

// Moves a transform's position to an end point; starts from wherever the target is when the delay ends.
class QC_BOT_MOVE : public QC_BASE
{
public:
    // A time of 0 or less puts the target on the end at its first moving tick.
    QC_BOT_MOVE(QS_TRANSFORM3* target, float time, const QS_VECTOR3& end, float delay);

    int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) override;

private:
    void Finish();

    QS_TRANSFORM3* m_target;
    QS_VECTOR3 m_start;
    QS_VECTOR3 m_end;
    float m_delay;
    float m_elapsed = 0.0f;
    float m_duration;
    float m_inverse;
    QCCallback m_completion;
    bool m_done = false;
};

// Fades every vertex colour of a mesh to an end colour.
class QC_BOT_COLOR : public QC_BASE
{
public:
    QC_BOT_COLOR(QC_MESH* target, float time, QS_COLOR end, float delay);

    int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) override;

private:
    void TakeStartColor();
    void Finish();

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
    float m_delay;
    QCCallback m_completion;
    bool m_done = false;
};

// Waits, then writes a value to its target (when it has one) and fires its completion.
class QC_BOT_SLEEP : public QC_BASE
{
public:
    // completion is copied; null for none.
    QC_BOT_SLEEP(float* target, const QCCallback* completion, float time, float value);

    int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) override;

private:
    void Finish();

    float* m_target;
    float m_value;
    float m_remaining;
    QCCallback m_completion;
    bool m_done = false;
};

// Tweens hot spot, position, rotation and scale of a transform to an end transform; the parent stays.
class QC_BOT_TRANSFORM : public QC_BASE
{
public:
    // The end is taken in its absolute form now. A time of 0 or less ends on the end at the first moving tick.
    QC_BOT_TRANSFORM(QS_TRANSFORM3* target, const QS_TRANSFORM3& end, float time, float delay);

    int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) override;

    // Copied; fired when the delay runs out, or at once when it already has.
    void SetStartCallback(const QCCallback& callback);
    // Copied; fired when the tween ends.
    void SetFinishCallback(const QCCallback& callback);

private:
    void Apply(float t);
    void Finish();

    QS_TRANSFORM3* m_target;
    QS_TRANSFORM3 m_start;
    QS_TRANSFORM3 m_end;
    float m_delay;
    float m_elapsed = 0.0f;
    float m_duration;
    QCCallback m_startCallback;
    QCCallback m_finishCallback;
    bool m_done = false;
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
