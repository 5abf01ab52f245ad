/*
 * Runs QC_LOADER tasks on real worker threads and checks progress, exit codes and shutdown. Each
 * test picks a procedure for TestLoader: one fills a table, one waits at a gate, and one runs
 * until a stop is requested. The test and its worker meet through the atomics open and started and
 * through the loader's progress, so the tests wait for a condition and never for a fixed time.
 */
#include "tests/TestSupport.h"

#include "engine/platform/Loader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using testsupport::ThreadListed;
using testsupport::WaitFor;

// A task whose procedure fills a table, then reports 100; or waits at a gate, or until it is asked to stop.
class TestLoader : public QEN::QC_LOADER
{
public:
    explicit TestLoader(Procedure procedure) : QC_LOADER(procedure) {}
    void Draw() override {}
    void Update() override {}

    std::vector<int> table;
    std::atomic<bool> open{false};
    std::atomic<bool> started{false};
    int32_t result = 1;
};

// Lives outside the loader so that it can still be read once the loader is deleted.
std::atomic<bool> gWorkerStopped{false};

int32_t FillTable(QEN::QC_LOADER* base)
{
    auto* loader = static_cast<TestLoader*>(base);
    loader->SetProgress(10);
    for (int i = 0; i < 1000; ++i)
        loader->table.push_back(i);
    // Must come after the last write to the table. The table has no lock of its own, and the test
    // reads it as soon as IsDone answers true.
    loader->SetProgress(100);
    return loader->result;
}

int32_t WaitAtGate(QEN::QC_LOADER* base)
{
    auto* loader = static_cast<TestLoader*>(base);
    loader->started.store(true);
    while (!loader->open.load())
        std::this_thread::yield();
    return loader->result;
}

int32_t RunUntilStopped(QEN::QC_LOADER* base)
{
    auto* loader = static_cast<TestLoader*>(base);
    loader->started.store(true);
    while (!QCThread::StopRequested())
        std::this_thread::yield();
    gWorkerStopped.store(true);
    return 0;
}

TEST(Loader, IsDoneFromOneHundredReadUnsigned)
{
    struct Case
    {
        int32_t progress;
        bool done;
    };
    // Read as unsigned, -1 is 4294967295, which is above 100 and so counts as done.
    const Case cases[] = {{0, false}, {10, false}, {99, false}, {100, true}, {150, true}, {-1, true}};
    TestLoader loader(&FillTable);
    EXPECT_EQ(loader.GetProgress(), 0);
    for (const Case& c : cases)
    {
        loader.SetProgress(c.progress);
        EXPECT_EQ(loader.IsDone(), c.done) << c.progress;
    }
}

TEST(Loader, ExitCodeIsZeroBeforeStartThenStillActiveThenTheResult)
{
    for (int32_t result : {1, -112})
    {
        TestLoader loader(&WaitAtGate);
        loader.result = result;
        EXPECT_EQ(loader.GetThreadExitCode(), 0);
        QCThread* thread = loader.Start();
        ASSERT_NE(thread, nullptr);
        ASSERT_TRUE(WaitFor([&] { return loader.started.load(); }));
        // While the worker runs, the exit code is the marker 259, so a procedure should not return
        // 259 itself: the wait below could not tell it from a running thread.
        EXPECT_EQ(loader.GetThreadExitCode(), 259);
        // WaitAtGate does not look at stop requests, so the gate has to be open before the loader
        // is destroyed, which joins the worker.
        loader.open.store(true);
        ASSERT_TRUE(WaitFor([&] { return loader.GetThreadExitCode() != 259; }));
        EXPECT_EQ(loader.GetThreadExitCode(), result);
    }
}

TEST(Loader, WhatTheWorkerBuiltIsVisibleOnceItIsDone)
{
    TestLoader loader(&FillTable);
    loader.Start();
    ASSERT_TRUE(WaitFor([&] { return loader.IsDone(); }));
    ASSERT_EQ(loader.table.size(), 1000u);
    EXPECT_EQ(loader.table.back(), 999);
}

TEST(Loader, DeletingTheLoaderStopsAndJoinsItsWorker)
{
    auto* loader = new TestLoader(&RunUntilStopped);
    QCThread* thread = loader->Start();
    // Waiting for the start makes sure that the delete meets a running worker, not one that has
    // yet to begin.
    ASSERT_TRUE(WaitFor([&] { return loader->started.load(); }));
    ASSERT_TRUE(ThreadListed(thread));
    gWorkerStopped.store(false);
    // Returns only once the worker has seen the stop request and returned.
    delete loader;
    EXPECT_TRUE(gWorkerStopped.load());
    EXPECT_FALSE(ThreadListed(thread));
}
} // namespace
