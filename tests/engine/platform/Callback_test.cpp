/*
 * Checks the callback record, which pairs a function with a name and a bound argument, and the
 * application slots that hold such records. Echo leaves what it received in gLastArgument and
 * gCalls, so a test can see both the argument and the number of calls. The entry point is
 * registered by a static object while the program is still being initialised, and the test main
 * takes its snapshot of the slots before the tests run.
 */
#include "engine/platform/Application.h"
#include "engine/platform/Callback.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
intptr_t gLastArgument = 0;
int gCalls = 0;

int32_t Echo(intptr_t argument)
{
    ++gCalls;
    gLastArgument = argument;
    // Doubling the argument sets the answer apart from the input, so the test can tell that Invoke
    // hands back the function's own result.
    return static_cast<int32_t>(argument) * 2;
}

// Registered before main; the test main checks that it is in place when main starts.
int32_t TestEntry(intptr_t)
{
    return 4242;
}
// Its constructor fills QCApplication::EntryCallback during static initialisation, so the object
// needs namespace scope; a local one would come too late.
QCEntryPoint sEntry(&TestEntry, "", "");
} // namespace

// Filled by the test main before anything else runs.
extern bool gEntrySetBeforeMain;
// Both flags are defined in the test main, so this file does not link with the stock GoogleTest
// main.
extern bool gOtherSlotsEmptyBeforeMain;

TEST(Callback, InvokePassesArgumentOrBoundArgument)
{
    struct Case
    {
        intptr_t bound;
        intptr_t argument;
        intptr_t expectedArgument;
    };
    // A non-zero argument wins over the bound one, and 0 means "use the bound one": {5, 7} passes
    // 7 and {5, 0} passes 5. A function bound to a non-zero value can therefore never be handed 0.
    const Case cases[] = {{5, 0, 5}, {5, 7, 7}, {0, 7, 7}, {0, 0, 0}, {-3, 0, -3}};
    for (const Case& c : cases)
    {
        std::unique_ptr<QCCallback> record(CreateCallback(&Echo, "echo", c.bound));
        gCalls = 0;
        EXPECT_EQ(QCCallback::Invoke(record.get(), c.argument), static_cast<int32_t>(c.expectedArgument) * 2);
        EXPECT_EQ(gCalls, 1);
        EXPECT_EQ(gLastArgument, c.expectedArgument) << "bound " << c.bound << " argument " << c.argument;
    }
}

TEST(Callback, PointerAsBoundArgument)
{
    int target = 0;
    auto setter = [](intptr_t argument) -> int32_t
    {
        *reinterpret_cast<int*>(argument) = 99;
        return 1;
    };
    std::unique_ptr<QCCallback> record(CreateCallback(setter, nullptr, reinterpret_cast<intptr_t>(&target)));
    EXPECT_EQ(QCCallback::Invoke(record.get(), 0), 1);
    EXPECT_EQ(target, 99);
}

TEST(Callback, NullRecordAndMissingFunction)
{
    // A null record answers the error code -108, while a record without a function quietly answers
    // 0. Callers can tell the two apart.
    EXPECT_EQ(QCCallback::Invoke(nullptr, 0), -108);
    EXPECT_EQ(QCCallback::Invoke(nullptr, 7), -108);
    std::unique_ptr<QCCallback> empty(CreateCallback(nullptr, "none", 5));
    gCalls = 0;
    EXPECT_EQ(QCCallback::Invoke(empty.get(), 7), 0);
    EXPECT_EQ(gCalls, 0);
}

TEST(Callback, NameFromTextOrEmpty)
{
    std::unique_ptr<QCCallback> unnamed(CreateCallback(&Echo, nullptr, 0));
    std::unique_ptr<QCCallback> named(CreateCallback(&Echo, "update", 0));
    EXPECT_EQ(unnamed->name, "");
    EXPECT_EQ(named->name, "update");
}

TEST(Application, EntryPointRegisteredBeforeMain)
{
    EXPECT_TRUE(gEntrySetBeforeMain);
    EXPECT_TRUE(gOtherSlotsEmptyBeforeMain);
    ASSERT_NE(QCApplication::EntryCallback, nullptr);
    EXPECT_EQ(QCApplication::EntryCallback->function, &TestEntry);
    EXPECT_EQ(QCApplication::EntryCallback->name, "");
    EXPECT_EQ(QCApplication::EntryCallback->boundArgument, 0);
    EXPECT_EQ(QCCallback::Invoke(QCApplication::EntryCallback, 0), 4242);
    ASSERT_NE(QCApplication::QuitCallback, nullptr);
    EXPECT_EQ(QCApplication::QuitCallback->function, &DefaultQuit);
}

// DefaultQuit ends the process, so the call has to run in the child process of a death test. The
// expected code works out to 108.
TEST(ApplicationDeathTest, DefaultQuitExitsWithItsCode)
{
    // The system keeps the low eight bits of -100500.
    EXPECT_EXIT(DefaultQuit(0), testing::ExitedWithCode(-100500 & 0xFF), "");
}

TEST(Application, SettingsDefaultsAndOneInstance)
{
    const QS_APP_SETTINGS s;
    EXPECT_EQ(s.fullScreen, 0);
    EXPECT_EQ(s.desktopSizedBackBuffer, 0);
    EXPECT_EQ(s.running, 0);
    EXPECT_EQ(s.title, "Qenbrook Game");
    EXPECT_EQ(s.shortName, "Qenbrook");
    EXPECT_EQ(s.desktopSize.x, 0);
    EXPECT_EQ(s.desktopSize.y, 0);
    EXPECT_EQ(s.screenSize.x, 1024);
    EXPECT_EQ(s.screenSize.y, 768);
    EXPECT_EQ(s.renderRateLimit, 60);
    EXPECT_EQ(s.updateRateLimit, 0);
    EXPECT_NE(QCApplication::Instance(), nullptr);
    EXPECT_EQ(QCApplication::Instance(), QCApplication::Instance());
}
