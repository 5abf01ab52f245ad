// A one-shot countdown object: once its period has passed it calls its function and ends.
#pragma once

#include "engine/scene/Base.h"

class QCTimer : public QEN::QC_BASE
{
public:
    using Function = void (*)(void* context);

    // A null function only waits.
    QCTimer(float period, void* context, Function function);

    // MSG_TICK counts the frame time and answers -113 when it fires; MSG_SKIP makes the next tick fire.
    int32_t HandleMessage(int32_t message, float a, float b, float c, intptr_t param) override;

private:
    void* m_context;
    Function m_function;
    float m_period;
    float m_elapsed = 0.0f;
    bool m_running = true;
};
