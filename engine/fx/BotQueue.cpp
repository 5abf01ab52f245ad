#include "engine/fx/BotQueue.h"

#include "engine/scene/Message.h"

QCBotQueue::~QCBotQueue()
{
    Clear();
}

void QCBotQueue::Push(QEN::QC_BASE* bot)
{
    m_bots.push_back(bot);
}

void QCBotQueue::Clear()
{
    m_doomed.insert(m_doomed.end(), m_bots.begin(), m_bots.end());
    m_bots.clear();
    // The front may be inside its own handler (a completion that clears the queue): delete after Update.
    if (!m_updating)
        DeleteDoomed();
}

void QCBotQueue::DeleteDoomed()
{
    while (!m_doomed.empty())
    {
        std::vector<QEN::QC_BASE*> doomed;
        doomed.swap(m_doomed);
        for (QEN::QC_BASE* bot : doomed)
            delete bot;
    }
}

bool QCBotQueue::Update()
{
    if (m_bots.empty() || m_updating)
        return !m_bots.empty();
    m_updating = true;
    while (!m_bots.empty())
    {
        QEN::QC_BASE* front = m_bots.front();
        const int32_t result = front->HandleMessage(MSG_TICK, 0.0f, 0.0f, 0.0f, 0);
        // A handler that cleared the queue has already given the old front up.
        if (m_bots.empty() || m_bots.front() != front || result != MSG_FINISHED)
            break;
        m_bots.pop_front();
        m_doomed.push_back(front);
    }
    m_updating = false;
    DeleteDoomed();
    return true;
}
