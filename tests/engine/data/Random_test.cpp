#include "engine/data/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
constexpr uint32_t kMultiplier = 1664525u;
constexpr uint32_t kIncrement = 1013904223u;

// The seed whose next state is the given one: (state - increment) x multiplier^-1 modulo 2^32.
uint32_t SeedBefore(uint32_t state)
{
    uint32_t inverse = kMultiplier; // Newton's iteration doubles the correct low bits each step.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - kMultiplier * inverse;
    return (state - kIncrement) * inverse;
}

TEST(QCRandom, GlobalGeneratorStartsAtStateZero)
{
    QCRandom& global = QCRandom::Instance();
    EXPECT_EQ(&global, &QCRandom::Instance());
    EXPECT_EQ(global.Next(), 1013904223);
    EXPECT_EQ(global.Next(), 1196435762);
}

TEST(QCRandom, NextMasksTo31Bits)
{
    QCRandom r(0);
    const std::vector<int32_t> expected = {1013904223, 1196435762, 1372387049, 720982836};
    for (int32_t value : expected)
        EXPECT_EQ(r.Next(), value);
    r.SetSeed(0);
    EXPECT_EQ(r.Next(), 1013904223);
}

TEST(QCRandom, SeedBeforeFindsTheState)
{
    QCRandom r(SeedBefore(0x89ABCDEFu));
    EXPECT_EQ(r.Next(), 0x09ABCDEF);
}

TEST(QCRandom, RangeUsesTheWholeState)
{
    // From seed 12345: lo + state % 11 for the successive states.
    QCRandom r(12345);
    for (uint32_t value : {18u, 14u, 10u, 10u, 16u, 16u})
        EXPECT_EQ(r.Range(10, 20), value);

    // 0x89ABCDEF % 3 uses bit 31, which Next would mask away.
    QCRandom high(SeedBefore(0x89ABCDEFu));
    EXPECT_EQ(high.Range(0, 2), 0x89ABCDEFu % 3);
}

TEST(QCRandom, RangeOfOneValueDoesNotStep)
{
    QCRandom r(0);
    EXPECT_EQ(r.Range(5, 5), 5u);
    EXPECT_EQ(r.Next(), 1013904223);
}

TEST(QCRandom, RangeIsInclusive)
{
    QCRandom r(7);
    std::set<uint32_t> seen;
    for (int i = 0; i < 200; ++i)
    {
        const uint32_t v = r.Range(0, 3);
        ASSERT_LE(v, 3u);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 1, 2, 3}));
}

TEST(QCRandom, FullRangeAnswersTheState)
{
    // Range(0, n - 1) with n = 0 spans all 2^32 values.
    QCRandom r(0);
    EXPECT_EQ(r.Range(0, 0xFFFFFFFFu), 1013904223u);
    EXPECT_EQ(r.Range(1, 0), 1u + 1196435762u);
}

TEST(QCRandom, RangeFloatReachesBothEnds)
{
    struct Case
    {
        uint32_t nextState;
        float lo;
        float hi;
        float expected;
    };
    // RangeFloat uses the upper 16 bits of the new state: 0 gives lo, 0xFFFF gives hi exactly.
    const Case cases[] = {
        {0x0000FFFFu, 0.0f, 1.0f, 0.0f},
        {0xFFFF0000u, 0.0f, 1.0f, 1.0f},
        {0xFFFFFFFFu, -2.0f, 6.0f, 6.0f},
        {0x00000000u, -2.0f, 6.0f, -2.0f},
    };
    for (const Case& c : cases)
    {
        QCRandom r(SeedBefore(c.nextState));
        EXPECT_EQ(r.RangeFloat(c.lo, c.hi), c.expected) << std::hex << c.nextState;
    }
}

TEST(QCRandom, RangeFloatStaysInside)
{
    QCRandom r(99);
    for (int i = 0; i < 1000; ++i)
    {
        const float f = r.RangeFloat(0.25f, 0.75f);
        ASSERT_GE(f, 0.25f);
        ASSERT_LE(f, 0.75f);
    }
}
} // namespace
