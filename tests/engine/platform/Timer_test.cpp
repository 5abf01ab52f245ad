/*
 * Drives QCFrameTimer from a hand-set millisecond counter, so the expected deltas are exact. The
 * fixture installs the fake clock before each test and takes it out afterwards; a test then moves
 * gNow and calls Tick() to see the step in seconds. The last test stands outside the fixture and
 * reads Milliseconds() without the fake.
 */
#include "engine/platform/Timer.h"

#include <gtest/gtest.h>

namespace
{
uint32_t gNow = 0;
uint32_t FakeClock()
{
    return gNow;
}

class FrameTimer : public testing::Test
{
protected:
    void SetUp() override { QCFrameTimer::SetClock(&FakeClock); }
    void TearDown() override { QCFrameTimer::SetClock(nullptr); }
};
} // namespace

TEST_F(FrameTimer, DeltaFromReferenceTime)
{
    struct Case
    {
        const char* what;
        uint32_t start;
        uint32_t now;
        float maximum;
        float expected;
    };
    // A maximum of 0 means no clamp. The wrap case relies on unsigned subtraction: 0x10 -
    // 0xFFFFFFF0 is 0x20, so 32 ms or 0.032 s.
    const Case cases[] = {
        {"same millisecond", 1000, 1000, 0.0f, 0.0f},     {"one frame", 1000, 1016, 0.0f, 0.016f},
        {"clock wrap", 0xFFFFFFF0u, 0x10u, 0.0f, 0.032f}, {"clamped pause", 5000, 7000, 0.1f, 0.1f},
        {"unclamped pause", 5000, 7000, 0.0f, 2.0f},      {"below the clamp", 5000, 5050, 0.1f, 0.05f},
    };
    for (const Case& c : cases)
    {
        gNow = c.start;
        // The timer takes its reference time from the clock when built, so gNow must hold the
        // start value first.
        QCFrameTimer timer;
        timer.SetMaximumDelta(c.maximum);
        gNow = c.now;
        EXPECT_FLOAT_EQ(timer.Tick(), c.expected) << c.what;
        EXPECT_FLOAT_EQ(timer.GetDelta(), c.expected) << c.what;
        EXPECT_EQ(timer.GetLastTickTime(), c.now) << c.what;
    }
}

TEST_F(FrameTimer, PublishesAndAccumulates)
{
    gNow = 100;
    QCFrameTimer timer;
    EXPECT_EQ(timer.GetStartTime(), 100u);
    float published = -1.0f;
    timer.SetPublishedDelta(&published);
    gNow = 350;
    timer.Tick();
    EXPECT_FLOAT_EQ(published, 0.25f);
    // No time has passed since the last tick, so the target is overwritten with 0.
    timer.Tick();
    EXPECT_FLOAT_EQ(published, 0.0f);
    gNow = 1350;
    timer.Tick();
    EXPECT_FLOAT_EQ(published, 1.0f);
    EXPECT_FLOAT_EQ(timer.GetTotal(), 1.25f);
    EXPECT_DOUBLE_EQ(timer.GetLastTickSeconds(), 1.35);

    // Without a target nothing is written any more.
    timer.SetPublishedDelta(nullptr);
    gNow = 2000;
    timer.Tick();
    EXPECT_FLOAT_EQ(published, 1.0f);
}

TEST(FrameTimerClock, SteadyClockAdvances)
{
    const uint32_t a = QCFrameTimer::Milliseconds();
    const uint32_t b = QCFrameTimer::Milliseconds();
    EXPECT_LT(b - a, 1000u);
}
