#include "Random.h"

QCRandom& QCRandom::Instance()
{
    static QCRandom instance(0);
    return instance;
}

uint32_t QCRandom::Step()
{
    m_state = m_state * 1664525u + 1013904223u;
    return m_state;
}

int32_t QCRandom::Next()
{
    return static_cast<int32_t>(Step() & 0x7FFFFFFFu);
}

uint32_t QCRandom::Range(uint32_t lo, uint32_t hi)
{
    if (lo == hi)
        return lo;
    const uint32_t span = hi - lo + 1u;
    const uint32_t state = Step();
    // A span of 0 is the whole 32-bit range (for example Range(0, n - 1) with n = 0): every state fits.
    return span == 0 ? lo + state : lo + state % span;
}

float QCRandom::RangeFloat(float lo, float hi)
{
    const float f = static_cast<float>(Step() >> 16) * 1.5259022e-05f;
    return f * (hi - lo) + lo;
}
