/*
 * Starts threads whose records sit in a process-wide list, and stops them by request. Create fills
 * a record before its thread starts; Terminate raises the record's flag, which the procedure must
 * poll through StopRequested, then joins and frees the record.
 */
#include "engine/platform/Thread.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace
{
// The list has no lock, so Create and Terminate must not overlap.
std::vector<QCThread*>& ThreadList()
{
    // Never destroyed: threads may still run while static objects are torn down.
    static auto* list = new std::vector<QCThread*>();
    return *list;
}

std::atomic<uint32_t> sNextId{1};
// Null on threads not started by Create, where StopRequested is therefore false.
thread_local const std::atomic<bool>* tStopRequested = nullptr;
} // namespace

const std::vector<QCThread*>& QCThread::List()
{
    return ThreadList();
}

bool QCThread::StopRequested()
{
    return tStopRequested && tStopRequested->load();
}

QCThread* QCThread::Create(Procedure procedure, void* argument)
{
    auto* record = new QCThread();
    ThreadList().push_back(record);
    record->m_procedure = procedure;
    record->m_argument = argument;
    record->m_id = sNextId.fetch_add(1);
    try
    {
        record->m_thread = std::thread(
            [record]()
            {
                tStopRequested = &record->m_stopRequested;
                const int32_t result = record->m_procedure ? record->m_procedure(record->m_argument) : 0;
                record->m_exitCode.store(static_cast<uint32_t>(result));
            });
    }
    catch (const std::system_error& error)
    {
        std::fprintf(stderr, "thread: %s\n", error.what());
        // The record stays listed, but its thread is not joinable, so Terminate returns false for
        // it.
        record->m_exitCode.store(0xFFFFFFFFu);
    }
    return record;
}

uint32_t QCThread::GetExitCode() const
{
    return m_exitCode.load();
}

// Finished threads also stay listed until this call.
bool QCThread::Terminate()
{
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return false;
    m_stopRequested.store(true);
    m_thread.join();
    // Stored after the join, or the thread's own result would overwrite it.
    m_exitCode.store(static_cast<uint32_t>(kTerminated));

    auto& list = ThreadList();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
    {
        list.erase(found);
        delete this;
    }
    return true;
}

QCCriticalSection& QCCriticalSection::SoundLock()
{
    static auto* lock = new QCCriticalSection();
    return *lock;
}
