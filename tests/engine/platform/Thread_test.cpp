/*
 * Checks QCThread and the locks with real threads. Bodies receive their shared data through a void
 * pointer and report through atomics: a Gate holds a body back until the test opens it, and a
 * StopProbe tells that a body has started and has seen the stop request. A record stays in the
 * list after its body returns and goes away when another thread calls Terminate, which is why each
 * of the thread tests makes that call.
 */
#include "tests/TestSupport.h"

#include "engine/platform/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
using testsupport::WaitFor;

// Searches by id and not by pointer, so that it can also be asked after Terminate has removed the
// record.
bool InList(uint32_t id)
{
    const auto& list = QCThread::List();
    return std::any_of(list.begin(), list.end(), [id](const QCThread* t) { return t->GetId() == id; });
}

struct Gate
{
    std::atomic<bool> open{false};
    int32_t result = 0;
};

int32_t WaitAtGate(void* argument)
{
    auto* gate = static_cast<Gate*>(argument);
    while (!gate->open.load())
        std::this_thread::yield();
    return gate->result;
}

struct StopProbe
{
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
};

int32_t RunUntilStopped(void* argument)
{
    auto* probe = static_cast<StopProbe*>(argument);
    probe->started.store(true);
    while (!QCThread::StopRequested())
        std::this_thread::yield();
    probe->sawStop.store(true);
    return 5;
}
} // namespace

TEST(Thread, ExitCodeWhileRunningThenResult)
{
    struct Case
    {
        int32_t result;
        uint32_t exitCode;
    };
    // -1 reads as 0xFFFFFFFF, the same as a failed query.
    const Case cases[] = {{42, 42u}, {0, 0u}, {-1, 0xFFFFFFFFu}, {-112, static_cast<uint32_t>(-112)}};
    for (const Case& c : cases)
    {
        Gate gate;
        gate.result = c.result;
        QCThread* thread = QCThread::Create(&WaitAtGate, &gate);
        ASSERT_NE(thread, nullptr);
        // The gate is still closed, so the body cannot have returned yet; 259 is the code for a
        // running thread. A body returning 259 itself could not be told apart from that.
        EXPECT_EQ(thread->GetExitCode(), 259u);
        EXPECT_TRUE(InList(thread->GetId()));
        gate.open.store(true);
        ASSERT_TRUE(WaitFor([thread]() { return thread->GetExitCode() != 259u; }));
        EXPECT_EQ(thread->GetExitCode(), c.exitCode);
        // A thread that returns keeps its record in the list.
        EXPECT_TRUE(InList(thread->GetId()));
        EXPECT_TRUE(thread->Terminate());
    }
}

TEST(Thread, TerminateStopsJoinsAndRemoves)
{
    StopProbe probe;
    QCThread* thread = QCThread::Create(&RunUntilStopped, &probe);
    // Copied now because the record must not be used after Terminate.
    const uint32_t id = thread->GetId();
    ASSERT_TRUE(WaitFor([&probe]() { return probe.started.load(); }));
    EXPECT_EQ(thread->GetExitCode(), 259u);
    const size_t before = QCThread::List().size();
    EXPECT_TRUE(thread->Terminate());
    // Terminate joins the thread, so the flag is final here and needs no waiting.
    EXPECT_TRUE(probe.sawStop.load());
    EXPECT_EQ(QCThread::List().size(), before - 1);
    EXPECT_FALSE(InList(id));
    // The request concerns the stopped thread alone; the test's own thread does not see it.
    EXPECT_FALSE(QCThread::StopRequested());
}

// A thread cannot join itself, so the call from inside returns false and leaves the record for a
// later call from the test's thread.
TEST(Thread, TerminateFromItselfFailsAndKeepsTheRecord)
{
    struct Self
    {
        std::atomic<QCThread*> record{nullptr};
        std::atomic<int> answer{-1};
    };
    Self self;
    QCThread* thread = QCThread::Create(
        [](void* argument) -> int32_t
        {
            auto* s = static_cast<Self*>(argument);
            // The body may start before Create has returned, so it waits until the test has stored
            // the pointer.
            while (!s->record.load())
                std::this_thread::yield();
            s->answer.store(s->record.load()->Terminate() ? 1 : 0);
            return 3;
        },
        &self);
    self.record.store(thread);
    ASSERT_TRUE(WaitFor([thread]() { return thread->GetExitCode() != 259u; }));
    EXPECT_EQ(self.answer.load(), 0);
    EXPECT_EQ(thread->GetExitCode(), 3u);
    EXPECT_TRUE(InList(thread->GetId()));
    EXPECT_TRUE(thread->Terminate());
}

TEST(Locks, SoundLockIsOneReentrantLock)
{
    QCCriticalSection& lock = QCCriticalSection::SoundLock();
    EXPECT_EQ(&lock, &QCCriticalSection::SoundLock());
    {
        QCLockGuard outer(lock);
        QCLockGuard inner(lock); // re-entry on the same thread does not block
        // This is a third level on top of the two guards and needs an Unlock of its own; otherwise
        // the lock would stay held after the block and the last thread would wait forever.
        EXPECT_TRUE(lock.TryLock());
        lock.Unlock();

        std::atomic<int> otherGot{-1};
        // Tried from another thread, because on the owning one TryLock would simply succeed again.
        std::thread other([&]() { otherGot.store(lock.TryLock() ? 1 : 0); });
        other.join();
        EXPECT_EQ(otherGot.load(), 0);
    }
    std::atomic<int> otherGot{-1};
    std::thread other(
        [&]()
        {
            QCLockGuard guard(lock);
            otherGot.store(1);
        });
    other.join();
    EXPECT_EQ(otherGot.load(), 1);
}

TEST(Locks, GuardWaitsForTheHolder)
{
    QCCriticalSection section;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<int> counter{0};
    std::thread holder(
        [&]()
        {
            QCLockGuard guard(section);
            holding.store(true);
            while (!release.load())
                std::this_thread::yield();
            counter.store(1);
        });
    // The waiter is started only once the holder owns the lock, otherwise it might get in first.
    ASSERT_TRUE(WaitFor([&]() { return holding.load(); }));
    std::thread waiter(
        [&]()
        {
            QCLockGuard guard(section);
            // The holder finished its guarded work before this runs.
            counter.store(counter.load() * 10 + 2);
        });
    release.store(true);
    holder.join();
    waiter.join();
    // The holder stores 1 and the waiter then makes 1 * 10 + 2 = 12. In the reverse order the
    // holder's 1 would come last and remain.
    EXPECT_EQ(counter.load(), 12);
}
