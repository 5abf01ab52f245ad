// Animators whose start delay is a child timer: the base, a position move and a value tween.
#pragma once

#include "engine/platform/Vector.h"
#include "engine/render/Transform.h"
#include "engine/scene/ObjectList.h"

class QCBot : public QEN::QC_BASE
{
public:
    using FinishFunction = void (*)(void* context);

    // Tick runs from the first MSG_TICK after the one in which the delay ran out.
    explicit QCBot(float startDelay);
    ~QCBot() override;

    // MSG_TICK runs the current step; MSG_SKIP calls Skip.
    int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) override;

    void SetFinishCallback(void* context, FinishFunction function);

protected:
    // Called once, in the frame in which the start delay ran out.
    virtual void OnStart() {}
    // 0 to go on, -113 when done.
    virtual int32_t Tick(float frameTime) = 0;
    // Jump to the end state.
    virtual void Skip() = 0;

    // Calls the finish callback when one is set.
    void Finish();

    // Ticked before every step; holds the start timer and whatever a subclass adds.
    QCObjectList m_children;

private:
    static void OnDelayOver(void* bot);
    int32_t WaitStep(float frameTime);
    int32_t RunStep(float frameTime);

    void* m_finishContext = nullptr;
    FinishFunction m_finishFunction = nullptr;
    int32_t (QCBot::*m_step)(float frameTime);
};

// Moves a transform's x and y from begin to end; z is not touched.
class QCBot_Move : public QCBot
{
public:
    // Puts the target's x and y on begin at once. A time of 0 or less places it on end at the first tick.
    QCBot_Move(QS_TRANSFORM3* target, const QS_VECTOR3& begin, const QS_VECTOR3& end, float time, float delay);

protected:
    int32_t Tick(float frameTime) override;
    // The next tick finishes.
    void Skip() override;

private:
    QS_VECTOR3 m_begin;
    QS_VECTOR3 m_end;
    float m_time;
    float m_elapsed = 0.0f;
    QS_TRANSFORM3* m_target;
};

// Tweens a value from one end to the other and hands every step to a setter.
template <typename T> class QCBot_LerpTick : public QCBot
{
public:
    using Setter = void (*)(void* context, const T* value);

    // from and to are copied.
    QCBot_LerpTick(float duration, const T* from, const T* to, void* setterContext, Setter setter, float delay);

protected:
    int32_t Tick(float frameTime) override;
    // The end value and the finish callback at once; the next tick ends the animator without repeating them.
    void Skip() override;

private:
    void Set(const T& value);

    T m_from;
    T m_to;
    T m_current;
    float m_duration;
    float m_elapsed = 0.0f;
    void* m_setterContext;
    Setter m_setter;
    bool m_done = false;
};

extern template class QCBot_LerpTick<float>;
extern template class QCBot_LerpTick<QEN::QS_COLORf>;
