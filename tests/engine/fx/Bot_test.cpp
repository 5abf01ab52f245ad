/*
 * Ticks single bots without a queue and checks the frame in which they start, step and end. One
 * SendTick stands for one frame, whose length is QCApplication::FrameDelta: 0.25 from the fixture
 * unless SetFrame changes it. A bot first uses up its delay, then spends a tick on starting, and
 * only the tick after that advances its own time, so the expected frame numbers lie one above what
 * the duration alone gives. Results come back through ProbeBot's records, the moved transform, the
 * vectors filled by the recording functions, and a finish count.
 */
#include "FxTestSupport.h"

#include "engine/fx/Bot.h"

#include <cmath>
#include <vector>

namespace
{
// Records the frames of its start and ticks; finishes on its third tick.
class ProbeBot : public QCBot
{
public:
    // Keeps a reference to the test's frame counter, not a copy, so the records show the count at
    // the time of each call. The counter must outlive the bot.
    ProbeBot(float delay, const int& frame) : QCBot(delay), m_frame(frame) {}

    int startFrame = 0;
    std::vector<int> tickFrames;
    std::vector<float> tickTimes;
    int skips = 0;

protected:
    void OnStart() override
    {
        EXPECT_EQ(startFrame, 0) << "starts once";
        startFrame = m_frame;
    }
    int32_t Tick(float frameTime) override
    {
        tickFrames.push_back(m_frame);
        tickTimes.push_back(frameTime);
        // The size is taken after the push, so the third tick is the one that answers
        // MSG_FINISHED.
        return tickFrames.size() == 3 ? int32_t(MSG_FINISHED) : 0;
    }
    void Skip() override { ++skips; }

private:
    const int& m_frame;
};

void RecordFloat(void* log, const float* value)
{
    static_cast<std::vector<float>*>(log)->push_back(*value);
}

void RecordColor(void* log, const QEN::QS_COLORf* value)
{
    static_cast<std::vector<QEN::QS_COLORf>*>(log)->push_back(*value);
}
} // namespace

using Bot = FixedFrame;

// The delay is summed up frame by frame, and the bot starts in the frame that reaches it. A delay
// of 0.6 sees 0.25, 0.5 and 0.75, so it starts in frame 3 and ticks in 4, 5 and 6. Zero and
// negative delays start in frame 1, even when the frame time is 0.
TEST_F(Bot, FirstTickComesOneFrameAfterTheDelay)
{
    struct Case
    {
        float delay;
        float frame;
        int startFrame;
    };
    const Case cases[] = {
        {1.0f, 0.25f, 4}, {0.0f, 0.25f, 1}, {0.5f, 0.25f, 2}, {0.6f, 0.25f, 3}, {0.0f, 0.0f, 1}, {-1.0f, 0.25f, 1},
    };
    for (const Case& c : cases)
    {
        SetFrame(c.frame);
        int frame = 0;
        ProbeBot bot(c.delay, frame);
        int32_t result = 0;
        // The limit of 20 frames keeps a bot that never finishes from hanging the test.
        while (result != MSG_FINISHED && frame < 20)
        {
            ++frame;
            result = SendTick(bot);
        }
        EXPECT_EQ(bot.startFrame, c.startFrame) << "delay " << c.delay;
        const std::vector<int> ticks = {c.startFrame + 1, c.startFrame + 2, c.startFrame + 3};
        EXPECT_EQ(bot.tickFrames, ticks) << "delay " << c.delay << ": Tick's answer ends the bot";
        // Tick gets the plain frame time; what the last delay frame ran over is not added to the
        // first tick.
        for (float t : bot.tickTimes)
            EXPECT_EQ(t, c.frame);
    }
}

TEST_F(Bot, SkipMessageCallsSkipAndOtherMessagesAreIgnored)
{
    int frame = 0;
    ProbeBot bot(0.0f, frame);
    EXPECT_EQ(SendSkip(bot), 0);
    EXPECT_EQ(bot.skips, 1);
    int calls = 0;
    QCCallback callback = Counter(calls);
    EXPECT_EQ(bot.HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, reinterpret_cast<intptr_t>(&callback)), 0);
    EXPECT_EQ(bot.HandleMessage(MSG_DRAW, 0, 0, 0, 0), 0);
    EXPECT_TRUE(bot.tickFrames.empty());
}

TEST_F(Bot, MoveFollowsItsTimeOnXAndY)
{
    QS_TRANSFORM3 target;
    // The starting point differs from begin on all three axes, so the checks can tell the axes
    // that are written (x and y) from z, which has to stay 7.
    target.SetPosition(-5.0f, -5.0f, 7.0f);
    QCBot_Move move(&target, QS_VECTOR3(0, 0, 1), QS_VECTOR3(100, -40, 9), 1.0f, 0.0f);
    int finished = 0;
    move.SetFinishCallback(&finished, &CountContext);
    EXPECT_EQ(target.position.x, 0.0f) << "placed on begin at once";
    EXPECT_EQ(target.position.y, 0.0f);

    struct Frame
    {
        float x;
        float y;
        int32_t result;
    };
    // Frame 1 only starts the bot.
    const Frame frames[] = {{0, 0, 0}, {25, -10, 0}, {50, -20, 0}, {75, -30, 0}, {100, -40, MSG_FINISHED}};
    int n = 1;
    for (const Frame& f : frames)
    {
        EXPECT_EQ(SendTick(move), f.result) << "frame " << n;
        EXPECT_FLOAT_EQ(target.position.x, f.x) << "frame " << n;
        EXPECT_FLOAT_EQ(target.position.y, f.y) << "frame " << n;
        EXPECT_EQ(target.position.z, 7.0f) << "z is not touched";
        ++n;
    }
    EXPECT_EQ(finished, 1);
}

TEST_F(Bot, MoveWithoutTimeEndsOnItsEnd)
{
    struct Case
    {
        float time;
        float frame;
    };
    // With time 0 and frame 0, elapsed time over total time would be 0 / 0. The move must land on
    // its end anyway, and still needs the separate starting tick first.
    const Case cases[] = {{0.0f, 0.25f}, {0.0f, 0.0f}, {-1.0f, 0.25f}, {-1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SetFrame(c.frame);
        QS_TRANSFORM3 target;
        QCBot_Move move(&target, QS_VECTOR3(10, 10, 0), QS_VECTOR3(30, 40, 0), c.time, 0.0f);
        int finished = 0;
        move.SetFinishCallback(&finished, &CountContext);
        EXPECT_EQ(SendTick(move), 0);
        EXPECT_EQ(SendTick(move), MSG_FINISHED) << "time " << c.time << " frame " << c.frame;
        EXPECT_EQ(target.position.x, 30.0f) << "time " << c.time << " frame " << c.frame;
        EXPECT_EQ(target.position.y, 40.0f) << "time " << c.time << " frame " << c.frame;
        EXPECT_EQ(finished, 1);
    }
}

// At 0.25 a frame the move of 10 seconds would need 40 ticks after its start. The skip makes the
// very next tick the last one, and that tick still puts the target on its end.
TEST_F(Bot, MoveSkipFinishesOnTheNextTick)
{
    QS_TRANSFORM3 target;
    QCBot_Move move(&target, QS_VECTOR3(0, 0, 0), QS_VECTOR3(8, 8, 0), 10.0f, 0.0f);
    SendTick(move);
    EXPECT_EQ(SendTick(move), 0);
    EXPECT_EQ(SendSkip(move), 0);
    EXPECT_EQ(SendTick(move), MSG_FINISHED);
    EXPECT_EQ(target.position.x, 8.0f);
}

TEST_F(Bot, LerpTickOfAFloat)
{
    struct Case
    {
        float duration;
        float delay;
        std::vector<float> values;
        int finishesAt;
    };
    // One value is recorded for each tick after the start. Duration 0.3 gives 0.25 / 0.3 of 10,
    // about 8.33, and then 0.5 / 0.3, which is held at 1 and so gives exactly 10. Duration 0
    // records the end value alone. The delay of 0.5 moves the start from frame 1 to frame 2, and
    // the finish from 5 to 6.
    const Case cases[] = {
        {1.0f, 0.0f, {2.5f, 5.0f, 7.5f, 10.0f}, 5},
        {1.0f, 0.5f, {2.5f, 5.0f, 7.5f, 10.0f}, 6},
        {0.0f, 0.0f, {10.0f}, 2},
        {0.3f, 0.0f, {8.3333333f, 10.0f}, 3},
    };
    for (const Case& c : cases)
    {
        const float from = 0.0f;
        const float to = 10.0f;
        std::vector<float> values;
        QCBot_LerpTick<float> lerp(c.duration, &from, &to, &values, &RecordFloat, c.delay);
        int finished = 0;
        lerp.SetFinishCallback(&finished, &CountContext);
        int finishedAt = 0;
        for (int frame = 1; frame <= 10 && !finishedAt; ++frame)
            if (SendTick(lerp) == MSG_FINISHED)
                finishedAt = frame;
        EXPECT_EQ(finishedAt, c.finishesAt) << "duration " << c.duration << " delay " << c.delay;
        ASSERT_EQ(values.size(), c.values.size()) << "duration " << c.duration;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ(values[i], c.values[i]) << "duration " << c.duration << " step " << i;
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(Bot, LerpTickOfAColour)
{
    const QEN::QS_COLORf from(0x00000000u);
    const QEN::QS_COLORf to(0xFFFFFFFFu);
    std::vector<QEN::QS_COLORf> values;
    // Half a second a frame over a duration of 1.0 gives two steps: halfway, then the end.
    SetFrame(0.5f);
    QCBot_LerpTick<QEN::QS_COLORf> lerp(1.0f, &from, &to, &values, &RecordColor, 0.0f);
    EXPECT_EQ(SendTick(lerp), 0);
    EXPECT_EQ(SendTick(lerp), 0);
    EXPECT_EQ(SendTick(lerp), MSG_FINISHED);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FLOAT_EQ(values[0].r, 0.5f);
    EXPECT_FLOAT_EQ(values[0].a, 0.5f);
    // The end is compared as a packed colour, so all four channels must have arrived.
    EXPECT_EQ(values[1].ToARGB(), 0xFFFFFFFFu);
}

TEST_F(Bot, LerpTickSkipSetsTheEndOnce)
{
    const float from = 1.0f;
    const float to = 3.0f;
    std::vector<float> values;
    QCBot_LerpTick<float> lerp(1.0f, &from, &to, &values, &RecordFloat, 0.0f);
    int finished = 0;
    lerp.SetFinishCallback(&finished, &CountContext);
    SendTick(lerp);
    SendTick(lerp);
    // The skip itself records the end value and calls the finish callback, without waiting for a
    // tick. The first value, 1.5, is a quarter of the way from 1 to 3. The tick that follows only
    // reports MSG_FINISHED; recording or calling back again there would notify the receiver twice.
    EXPECT_EQ(SendSkip(lerp), 0);
    EXPECT_EQ(values, (std::vector<float>{1.5f, 3.0f}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(SendTick(lerp), MSG_FINISHED);
    EXPECT_EQ(values.size(), 2u) << "no second end value";
    EXPECT_EQ(finished, 1) << "no second finish";
}
