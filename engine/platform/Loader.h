// The base of a loading task: a procedure on a worker thread that reports its progress to the main thread.
#pragma once

#include "engine/platform/Thread.h"

#include <atomic>
#include <cstdint>

namespace QEN
{
class QC_LOADER
{
public:
    // Runs on the worker thread; its result becomes the thread's exit code (negative: the loading failed).
    using Procedure = int32_t (*)(QC_LOADER* loader);

    explicit QC_LOADER(Procedure procedure);
    // Asks a worker that still runs to stop and waits for it: the procedure uses this loader.
    virtual ~QC_LOADER();
    QC_LOADER(const QC_LOADER&) = delete;
    QC_LOADER& operator=(const QC_LOADER&) = delete;

    // Starts the worker thread; the thread record.
    virtual QCThread* Start();
    // The progress, read as an unsigned number, has reached 100.
    virtual bool IsDone() const;
    virtual void Draw() = 0;
    virtual void Update() = 0;

    // Worker thread: percent 0 to 100. Everything written before it is visible to a reader that sees it.
    void SetProgress(int32_t percent) { m_progress.store(percent, std::memory_order_release); }
    int32_t GetProgress() const { return m_progress.load(std::memory_order_acquire); }
    // 0 before Start; 259 while the procedure runs, then its result; -1 when the thread never ran.
    int32_t GetThreadExitCode() const;

protected:
    // For the derived task's own use.
    QCCriticalSection m_lock;

private:
    static int32_t RunProcedure(void* loader);

    std::atomic<int32_t> m_progress{0};
    Procedure m_procedure;
    QCThread* m_thread = nullptr;
};
} // namespace QEN
