/*
 * Delivers events by walking an array of listeners by position, either at once or from a queue of
 * ids flushed later. Each walk runs inside a pass, and passes nest when a handler raises another
 * event. Meanwhile removed listeners become null slots and new ones wait in a second array; both
 * are settled when the outermost pass ends. Broadcaster and listener point at each other, so
 * whichever is destroyed first takes itself out of the other.
 */
#include "engine/data/Events.h"

#include <algorithm>

namespace QEN
{
gListener::gListener(const gListener& other) : m_closures(other.m_closures) {}

gListener& gListener::operator=(const gListener& other)
{
    // The target keeps its own registrations, so the broadcasters it had joined now reach the
    // copied closures.
    m_closures = other.m_closures;
    return *this;
}

gListener::~gListener()
{
    // RemoveListener does not touch this list, so the loop can walk it directly.
    for (QCEventBroadcaster* broadcaster : m_broadcasters)
        broadcaster->RemoveListener(this);
}
} // namespace QEN

// Marks one delivery pass; ends it also when a handler throws.
class QCEventBroadcaster::PassGuard
{
public:
    explicit PassGuard(QCEventBroadcaster& owner) : m_owner(owner) { ++m_owner.m_depth; }
    ~PassGuard() { m_owner.EndPass(); }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

private:
    QCEventBroadcaster& m_owner;
};

QCEventBroadcaster::~QCEventBroadcaster()
{
    // Without this, a listener that outlives the broadcaster would call RemoveListener on a
    // destroyed object from its own destructor.
    auto forget = [this](QEN::gListener* listener)
    {
        if (!listener)
            return;
        auto& joined = listener->m_broadcasters;
        joined.erase(std::remove(joined.begin(), joined.end(), this), joined.end());
    };
    std::for_each(m_listeners.begin(), m_listeners.end(), forget);
    std::for_each(m_pending.begin(), m_pending.end(), forget);
}

void QCEventBroadcaster::AddListener(QEN::gListener* listener)
{
    if (!listener)
        return;
    // A repeated registration is dropped, whether the first is active or still waiting; otherwise
    // the listener would hear each event twice.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end() ||
        std::find(m_pending.begin(), m_pending.end(), listener) != m_pending.end())
        return;
    // A listener that joins late misses the rest of the running pass and the events raised inside
    // it.
    if (IsDispatching())
        m_pending.push_back(listener);
    else
        m_listeners.push_back(listener);
    auto& joined = listener->m_broadcasters;
    if (std::find(joined.begin(), joined.end(), this) == joined.end())
        joined.push_back(this);
}

void QCEventBroadcaster::RemoveListener(QEN::gListener* listener)
{
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), listener), m_pending.end());
    if (IsDispatching())
    {
        // A running pass walks the array by position: leave a hole instead of shifting it.
        std::replace(m_listeners.begin(), m_listeners.end(), listener, static_cast<QEN::gListener*>(nullptr));
        m_hasHoles = true;
    }
    else
    {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    }
}

void QCEventBroadcaster::ApplyPendingListeners()
{
    m_listeners.insert(m_listeners.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
}

void QCEventBroadcaster::EndPass()
{
    // An event raised by a handler takes the depth from 1 to 2; its end brings it back to 1 and
    // returns here, because the outer loop still depends on its positions.
    if (--m_depth > 0)
        return;
    if (m_hasHoles)
    {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), nullptr), m_listeners.end());
        m_hasHoles = false;
    }
    ApplyPendingListeners();
}

// Callers spell out the argument types, since a closure is found only under exactly that
// signature.
template <typename... Args> void QCEventBroadcaster::Deliver(int eventId, Args... args)
{
    PassGuard pass(*this);
    // The length is read again after every call: nested passes may change the array.
    for (std::size_t i = 0; i < m_listeners.size(); ++i)
    {
        if (QEN::gListener* listener = m_listeners[i])
            listener->Call<Args...>(eventId, args...);
    }
}

void QCEventBroadcaster::Broadcast(int eventId, bool deferred)
{
    if (deferred)
        m_queue.push_back(eventId);
    else
        Deliver<>(eventId);
}

void QCEventBroadcaster::DispatchQueued()
{
    if (m_queue.empty())
        return;
    {
        // One guard spans the whole flush, so a listener added by a handler hears none of the ids
        // delivered in it.
        PassGuard pass(*this);
        // Handlers may queue more ids; they are delivered in this flush, after the earlier ones.
        for (std::size_t q = 0; q < m_queue.size(); ++q)
        {
            // Read by index and copied, because a handler that queues an id can reallocate the
            // array.
            const int eventId = m_queue[q];
            for (std::size_t i = 0; i < m_listeners.size(); ++i)
            {
                if (QEN::gListener* listener = m_listeners[i])
                    listener->Notify(eventId);
            }
        }
    }
    m_queue.clear();
}

void QCEventBroadcaster::Post(int eventId, bool, const char* key, const QEN::gPlist* dictionary)
{
    Deliver<const char*, const QEN::gPlist*>(eventId, key, dictionary);
}

void QCEventBroadcaster::Post(int eventId, bool, QCTutorialStep* step)
{
    Deliver<QCTutorialStep*>(eventId, step);
}

void QCEventBroadcaster::Post(int eventId, bool, std::vector<int>* values)
{
    Deliver<std::vector<int>*>(eventId, values);
}

void QCEventBroadcaster::Post(int eventId, bool, gcCard* card)
{
    Deliver<gcCard*>(eventId, card);
}

void QCEventBroadcaster::Post(int eventId, bool, gcCard* first, gcCard* second)
{
    Deliver<gcCard*, gcCard*>(eventId, first, second);
}

void QCEventBroadcaster::Post(int eventId, bool, unsigned int number)
{
    Deliver<unsigned int>(eventId, number);
}

void QCEventBroadcaster::Post(int eventId, bool, QEN::G_TROPHY* trophy)
{
    Deliver<QEN::G_TROPHY*>(eventId, trophy);
}
