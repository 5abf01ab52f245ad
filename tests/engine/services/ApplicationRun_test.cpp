// The command line, the update rate limiter on a fake clock, and start-up without a display.
#include "tests/engine/services/LoopTestSupport.h"

#include "engine/data/PropertyMap.h"
#include "engine/platform/Globals.h"
#include "engine/platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// An argument with a leading dash is a key, stored without the dash. It takes the next argument as
// its value unless that is a key too or there is none, in which case it gets "1". Arguments that
// belong to no key are dropped.
TEST(CommandLine, KeysTakeTheNextArgumentOrOne)
{
    struct Stored
    {
        const char* key;
        const char* text;
        // The same value read as a number: "12" gives 12, and text without digits such as "x"
        // gives 0.
        int32_t number;
    };
    struct Case
    {
        const char* name;
        std::vector<const char*> arguments;
        // The number of keys stored, not of arguments read: "-a x y" counts as 1.
        int32_t count;
        std::vector<Stored> stored;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {"no arguments", {"./solitaire"}, 0, {}, {"./solitaire", "/solitaire", ""}},
        {"two keys in a row", {"./solitaire", "-a", "-b"}, 2, {{"a", "1", 1}, {"b", "1", 1}}, {"-a", "-b"}},
        {"a key and two values", {"./solitaire", "-a", "x", "y"}, 1, {{"a", "x", 0}}, {"y", "x"}},
        {"a plain argument first",
         {"./solitaire", "plain", "-level", "12", "-x"},
         2,
         {{"level", "12", 12}, {"x", "1", 1}},
         {"plain"}},
        {"the program path as a key", {"-p", "v"}, 1, {{"p", "v", 0}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QCPropertyMap map;
        EXPECT_EQ(ReadCommandLine(map, static_cast<int>(c.arguments.size()), c.arguments.data()), c.count);
        for (const Stored& s : c.stored)
        {
            ASSERT_TRUE(map.Has(s.key)) << s.key;
            EXPECT_EQ(map.Get(s.key).GetString(), s.text) << s.key;
            EXPECT_EQ(map.Get(s.key).GetSignedInt(), s.number) << s.key;
        }
        for (const char* key : c.absent)
            EXPECT_FALSE(map.Has(key)) << key;
    }
}

// Needs no started engine: the application object, the fake clock and the counting slots are
// enough.
class UpdateLimiter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock must be in place before ResetLoop, which brings the limiters into step
        // with it.
        looptest::Install();
        looptest::ResetLoop();
    }
    void TearDown() override
    {
        // The application object outlives the test, so a limit left behind would slow down later
        // ones.
        QCApplication::Instance()->settings.updateRateLimit = 0;
        looptest::Uninstall();
    }
    static QCApplication& App() { return *QCApplication::Instance(); }
};

TEST_F(UpdateLimiter, NoLimitNeverSleeps)
{
    App().settings.updateRateLimit = 0;
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_TRUE(App().LimitUpdateRate());
        // Moves on by 0, 1 or 2 ms in turn, so passes with no time between them are covered as
        // well.
        looptest::gNow += i % 3;
    }
    for (int i = 0; i < 200; ++i)
        App().UpdateTick();
    EXPECT_EQ(looptest::gUpdates, 200);
    EXPECT_TRUE(looptest::gSleeps.empty());
}

TEST_F(UpdateLimiter, SleepsTheTruncatedRemainderOfTheFirstSlot)
{
    struct Case
    {
        uint32_t elapsed;
        bool due;
        // The time left in the slot, cut to whole milliseconds: after 5 ms, 16.67 - 5 = 11.67
        // gives 11. After 16 ms the remaining 0.67 gives 0, and the sleep is still called, with 0.
        // From 17 ms on the update is due and nothing sleeps.
        int sleep; // -1: none
    };
    // The first slot of 60 per second ends after 16.67 ms.
    const Case cases[] = {{0, false, 16}, {5, false, 11}, {16, false, 0}, {17, true, -1}, {50, true, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elapsed);
        looptest::ResetLoop();
        App().settings.updateRateLimit = 60;
        looptest::gNow += c.elapsed;
        EXPECT_EQ(App().LimitUpdateRate(), c.due);
        if (c.sleep < 0)
            EXPECT_TRUE(looptest::gSleeps.empty());
        else
            EXPECT_EQ(looptest::gSleeps, std::vector<uint32_t>{static_cast<uint32_t>(c.sleep)});
    }
}

TEST_F(UpdateLimiter, SixtyTicksASecondWhateverTheLoopCosts)
{
    for (uint32_t passCost : {1u, 5u, 15u})
    {
        SCOPED_TRACE(passCost);
        looptest::ResetLoop();
        App().settings.updateRateLimit = 60;
        // 3000 ms at 60 ticks a second make 180 updates; the bounds below allow for the slots at
        // either end.
        const uint32_t end = looptest::gNow + 3000;
        int passes = 0;
        while (looptest::gNow < end)
        {
            // A pass that comes too early sleeps, and the fake sleep moves the clock too, so each
            // round lasts the pass cost plus any sleep.
            App().UpdateTick();
            looptest::gNow += passCost;
            ++passes;
        }
        EXPECT_GE(looptest::gUpdates, 178);
        EXPECT_LE(looptest::gUpdates, 181);
        for (uint32_t slept : looptest::gSleeps)
            EXPECT_LE(slept, 16u);
        // The cut-off sleep can wake just before the slot ends, so some passes run no update.
        EXPECT_GT(passes, looptest::gUpdates);
    }
}

// Ends the process with status 3 if static destructors run while it is armed.
struct ExitWitness
{
    // Set only inside the death tests, whose statements run in a child process. The test program
    // itself therefore exits with its normal status.
    bool armed = false;
    ~ExitWitness()
    {
        // _Exit ends the process at once with this status, which replaces the one passed to
        // ExitProgram and so reveals that static destructors ran.
        if (armed)
            std::_Exit(3);
    }
} gExitWitness;

int32_t WaitForStop(void*)
{
    // Nothing in the test asks this thread to stop, so it is still running when ExitProgram is
    // called.
    while (!QCThread::StopRequested())
        std::this_thread::yield();
    return 0;
}

TEST(ExitProgramDeathTest, SkipsStaticDestructorsOnlyWhileAnotherThreadRuns)
{
    // 100500 keeps its low 8 bits: 148.
    EXPECT_EXIT(
        {
            gExitWitness.armed = true;
            QCThread::Create(&WaitForStop, nullptr);
            ExitProgram(100500);
        },
        testing::ExitedWithCode(148), "");
    // No second thread this time: the static destructors run and the witness turns the expected
    // 148 into 3.
    EXPECT_EXIT(
        {
            gExitWitness.armed = true;
            ExitProgram(100500);
        },
        testing::ExitedWithCode(3), "");
    // Negative codes keep their low 8 bits as well: -100500 gives 256 - 148 = 108, and -1 gives
    // 255.
    EXPECT_EXIT(ExitProgram(-100500), testing::ExitedWithCode(108), "");
    EXPECT_EXIT(ExitProgram(-1), testing::ExitedWithCode(255), "");
}

TEST(StartUp, WithoutADisplayFailsWithTheErrorBox)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The drivers that need a display, and one that has no OpenGL.
    for (const char* driver : {"x11", "wayland", "dummy"})
    {
        SCOPED_TRACE(driver);
        setenv("SDL_VIDEODRIVER", driver, 1);
        // Static so that the lambda can use it without a capture. A static is initialised only
        // once, so it is reset by hand for each driver.
        static bool initInvoked;
        initInvoked = false;
        QCApplication::InitCallback =
            CreateCallback([](intptr_t) -> int32_t { return initInvoked = true; }, nullptr, 0);
        // The error text is expected on stderr, so capturing starts before Initialize and ends
        // right after it.
        testing::internal::CaptureStderr();
        const int32_t result = QCApplication::Instance()->Initialize("");
        const std::string text = testing::internal::GetCapturedStderr();
        EXPECT_LT(result, 0);
        EXPECT_NE(text.find("Error: "), std::string::npos) << text;
        EXPECT_FALSE(initInvoked);
        // A failed start must also clean up what it had already created, or the next driver would
        // begin with leftovers.
        looptest::ExpectNoEngineObjects();
        delete QCApplication::InitCallback;
        QCApplication::InitCallback = nullptr;
    }
    // The environment belongs to the whole process, so the last driver name would otherwise stay
    // in force for later tests.
    unsetenv("SDL_VIDEODRIVER");
}
} // namespace
