/*
 * Drives a QCBotQueue by hand, one Update per frame, and reads the order of events back from gLog.
 * That string is shared: Log adds a label when a sleep's callback runs, and Step adds its label on
 * a tick and '~' plus the label on deletion. The frame time stays at the fixture's 0.25, so the
 * frame in which a sleep ends can be worked out on paper. gLog has to be empty when a test starts,
 * which SetUp takes care of.
 */
#include "FxTestSupport.h"

#include "engine/fx/Animator.h"
#include "engine/fx/BotQueue.h"

#include <functional>
#include <string>

namespace
{
std::string gLog;

// Logs its ticks and deletion; answers what its hook says.
class Step : public QEN::QC_BASE
{
public:
    Step(char label, std::function<int32_t()> hook) : m_label(label), m_hook(std::move(hook)) {}
    ~Step() override
    {
        // m_inHandler is true only while m_hook runs, so a queue that deleted the running bot
        // straight from Clear would fail here.
        EXPECT_FALSE(m_inHandler) << m_label << " deleted inside its own handler";
        gLog += '~';
        gLog += m_label;
    }
    int32_t HandleMessage(int32_t message, float, float, float, intptr_t) override
    {
        if (message != MSG_TICK)
            return 0;
        gLog += m_label;
        m_inHandler = true;
        const int32_t result = m_hook();
        m_inHandler = false;
        return result;
    }

private:
    char m_label;
    std::function<int32_t()> m_hook;
    bool m_inHandler = false;
};

int32_t Log(intptr_t label)
{
    gLog += char(label);
    return 0;
}
} // namespace

class BotQueue : public FixedFrame
{
protected:
    void SetUp() override
    {
        FixedFrame::SetUp();
        gLog.clear();
    }
};

TEST_F(BotQueue, EmptyQueueAnswersFalse)
{
    QCBotQueue queue;
    EXPECT_FALSE(queue.Update());
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(BotQueue, TwoSleepsOfNoTimeEndInOneFrame)
{
    QCBotQueue queue;
    QCCallback a(&Log, "a", 'a');
    QCCallback b(&Log, "b", 'b');
    queue.Push(CreateBotSleep(nullptr, &a, 0.0f, 0.0f));
    queue.Push(CreateBotSleep(nullptr, &b, 0.0f, 0.0f));
    // Update still answers true in the frame that empties the queue; only the next call answers
    // false.
    EXPECT_TRUE(queue.Update());
    EXPECT_EQ(gLog, "ab");
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.Update());
}

TEST_F(BotQueue, OnlyTheFrontRunsAndTheNextStartsInTheSameFrame)
{
    QCBotQueue queue;
    QCCallback a(&Log, "a", 'a');
    QCCallback b(&Log, "b", 'b');
    // At 0.25 a frame, 0.5 takes two ticks: a gets frames 1 and 2, b gets frames 2 and 3.
    queue.Push(CreateBotSleep(nullptr, &a, 0.5f, 0.0f));
    queue.Push(CreateBotSleep(nullptr, &b, 0.5f, 0.0f));
    std::string frames;
    for (int frame = 1; frame <= 4; ++frame)
    {
        const bool busy = queue.Update();
        frames += std::to_string(frame) + (busy ? "+" : "-") + gLog + " ";
        gLog.clear();
    }
    // b's time runs from frame 2 on: it ends in frame 3, not frame 2.
    EXPECT_EQ(frames, "1+ 2+a 3+b 4- ");
}

TEST_F(BotQueue, ClearFromAHandlerDeletesAfterTheUpdate)
{
    QCBotQueue queue;
    queue.Push(new Step('A',
                        [&]
                        {
                            queue.Clear();
                            // C is pushed after Clear, so it must survive the delayed deletion. It
                            // gets no tick in this Update and logs its first "C" in the next one.
                            queue.Push(new Step('C', [] { return 0; }));
                            return int32_t(MSG_FINISHED);
                        }));
    queue.Push(new Step('B', [] { return 0; }));
    EXPECT_TRUE(queue.Update());
    EXPECT_EQ(gLog, "A~A~B") << "the cleared bots are deleted once, after the update";
    gLog.clear();
    EXPECT_TRUE(queue.Update());
    EXPECT_EQ(gLog, "C");
    queue.Clear();
    EXPECT_EQ(gLog, "C~C");
}

TEST_F(BotQueue, ClearDeletesFrontToBack)
{
    QCBotQueue queue;
    queue.Push(new Step('A', [] { return 0; }));
    queue.Push(new Step('B', [] { return 0; }));
    queue.Push(new Step('C', [] { return 0; }));
    // A answers 0 and so stays in front; B and C are deleted without a tick.
    EXPECT_TRUE(queue.Update());
    queue.Clear();
    EXPECT_EQ(gLog, "A~A~B~C");
    EXPECT_FALSE(queue.Update());
}
