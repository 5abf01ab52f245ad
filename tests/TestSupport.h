// Small helpers shared by tests of several folders.
#pragma once

#include "engine/platform/Thread.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace testsupport
{
// Waits for a condition another thread brings about; fails the test instead of hanging.
template <typename Predicate> bool WaitFor(Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Whether the thread is still in the list of live threads.
inline bool ThreadListed(const QCThread* thread)
{
    const auto& list = QCThread::List();
    return std::find(list.begin(), list.end(), thread) != list.end();
}
} // namespace testsupport
