/*
 * Ticks a QCTimer with fixed frame times and checks when its function runs and what each tick
 * answers. Unlike a bot, the timer has no starting tick: its first tick already counts towards the
 * period.
 */
#include "FxTestSupport.h"

#include "engine/fx/Timer.h"

using Timer = FixedFrame;

TEST_F(Timer, FiresOnceWhenThePeriodHasPassed)
{
    struct Case
    {
        float period;
        float frame;
        // 0: never within the ten frames.
        int firesAt;
    };
    // Period 0.3 at 0.25 a frame sees 0.25 and then 0.5, so it fires in frame 2. With a frame time
    // of 0, period 0 fires at once and period 1 never does.
    const Case cases[] = {
        {1.0f, 0.25f, 4}, {0.3f, 0.25f, 2}, {0.0f, 0.25f, 1}, {0.0f, 0.0f, 1}, {1.0f, 0.0f, 0}, {2.0f, 0.5f, 4},
    };
    for (const Case& c : cases)
    {
        SetFrame(c.frame);
        int calls = 0;
        QCTimer timer(c.period, &calls, &CountContext);
        int firedAt = 0;
        // Runs on after the timer has fired, to show that later ticks answer 0 and do not call the
        // function again.
        for (int frame = 1; frame <= 10; ++frame)
        {
            const int32_t result = SendTick(timer);
            if (result == MSG_FINISHED)
            {
                EXPECT_EQ(firedAt, 0) << "period " << c.period << ": answers -113 once";
                firedAt = frame;
            }
            else
            {
                EXPECT_EQ(result, 0);
            }
        }
        EXPECT_EQ(firedAt, c.firesAt) << "period " << c.period << " frame " << c.frame;
        EXPECT_EQ(calls, c.firesAt ? 1 : 0) << "period " << c.period;
    }
}

TEST_F(Timer, SkipFiresOnTheNextTick)
{
    int calls = 0;
    QCTimer timer(10.0f, &calls, &CountContext);
    EXPECT_EQ(SendTick(timer), 0);
    EXPECT_EQ(SendSkip(timer), 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(SendTick(timer), MSG_FINISHED);
    EXPECT_EQ(calls, 1);
}

TEST_F(Timer, WithoutFunctionOnlyWaitsAndIgnoresOtherMessages)
{
    QCTimer timer(0.5f, nullptr, nullptr);
    EXPECT_EQ(timer.HandleMessage(MSG_DRAW, 0, 0, 0, 0), 0);
    EXPECT_EQ(timer.HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, 0), 0);
    EXPECT_EQ(SendTick(timer), 0);
    EXPECT_EQ(SendTick(timer), MSG_FINISHED);
    EXPECT_EQ(timer.name, "nonamed");
}
