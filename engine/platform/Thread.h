// Threads with a global list of live threads, and the re-entrant locks (one of them the global sound lock).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class QCThread
{
public:
    using Procedure = int32_t (*)(void* argument);

    // Exit code while the procedure runs.
    static constexpr uint32_t kStillActive = 259;
    // Exit code of a terminated thread.
    static constexpr int32_t kTerminated = -113;

    // Starts the procedure on a new thread at once; the record is appended to the thread list.
    static QCThread* Create(Procedure procedure, void* argument);

    // 259 while running, then the procedure's result; 0xFFFFFFFF when the thread never started.
    uint32_t GetExitCode() const;
    // Asks the procedure to stop (it polls StopRequested), waits for it, then frees the record.
    // False, with the record kept, when called from the thread itself or when it never started.
    bool Terminate();
    uint32_t GetId() const { return m_id; }

    // True on a thread whose Terminate has been called.
    static bool StopRequested();
    // The live threads; changed only from the main thread.
    static const std::vector<QCThread*>& List();

private:
    QCThread() = default;
    ~QCThread() = default;
    QCThread(const QCThread&) = delete;
    QCThread& operator=(const QCThread&) = delete;

    uint32_t m_id = 0;
    std::thread m_thread;
    Procedure m_procedure = nullptr;
    void* m_argument = nullptr;
    std::atomic<uint32_t> m_exitCode{kStillActive};
    std::atomic<bool> m_stopRequested{false};
};

// A re-entrant lock; never destroyed where it guards a global.
class QCCriticalSection
{
public:
    QCCriticalSection() = default;
    QCCriticalSection(const QCCriticalSection&) = delete;
    QCCriticalSection& operator=(const QCCriticalSection&) = delete;

    void Lock() { m_mutex.lock(); }
    bool TryLock() { return m_mutex.try_lock(); }
    void Unlock() { m_mutex.unlock(); }

    // The one global sound lock: created on first use, never deleted.
    static QCCriticalSection& SoundLock();

private:
    std::recursive_mutex m_mutex;
};

// Holds a lock for a scope: a non-blocking attempt first, then a blocking wait.
class QCLockGuard
{
public:
    explicit QCLockGuard(QCCriticalSection& section) : m_section(section)
    {
        if (!m_section.TryLock())
            m_section.Lock();
    }
    ~QCLockGuard() { m_section.Unlock(); }
    QCLockGuard(const QCLockGuard&) = delete;
    QCLockGuard& operator=(const QCLockGuard&) = delete;

private:
    QCCriticalSection& m_section;
};
