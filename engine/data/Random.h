// 32-bit linear congruential generator: one global instance plus any seeded own instances.
#pragma once

#include <cstdint>

class QCRandom
{
public:
    // The global generator; its state is 0 at first use.
    static QCRandom& Instance();

    explicit QCRandom(uint32_t seed = 0) : m_state(seed) {}

    void SetSeed(uint32_t seed) { m_state = seed; }
    // Steps the state and answers its low 31 bits.
    int32_t Next();
    // lo to hi inclusive; lo == hi answers lo without stepping.
    uint32_t Range(uint32_t lo, uint32_t hi);
    // lo to hi inclusive of both ends, in steps of (hi - lo) / 65535.
    float RangeFloat(float lo, float hi);

private:
    uint32_t Step();

    uint32_t m_state;
};
