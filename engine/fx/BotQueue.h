// Runs animators one after another: only the front one is ticked.
#pragma once

#include "engine/scene/Base.h"

#include <deque>
#include <vector>

class QCBotQueue
{
public:
    QCBotQueue() = default;
    ~QCBotQueue();
    QCBotQueue(const QCBotQueue&) = delete;
    QCBotQueue& operator=(const QCBotQueue&) = delete;

    // Appended; the queue owns it.
    void Push(QEN::QC_BASE* bot);
    // Deletes all, front to back. During Update the deletion waits for its end.
    void Clear();
    // False when empty. Ticks the front; a finished one is deleted and the next starts in the same frame.
    bool Update();

    bool IsEmpty() const { return m_bots.empty(); }

private:
    void DeleteDoomed();

    std::deque<QEN::QC_BASE*> m_bots;
    std::vector<QEN::QC_BASE*> m_doomed;
    bool m_updating = false;
};
