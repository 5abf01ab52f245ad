#pragma once
// The game-wide event channel: listeners keep one closure per event id and hear events in registration order.

#include "engine/data/Closure.h"

#include <boost/any.hpp>

#include <cstddef>
#include <map>
#include <vector>

class QCEventBroadcaster;
class QCTutorialStep;
class gcCard;

namespace QEN
{
class gPlist;
class G_TROPHY;

// Per-id closures of one listening object. A destroyed listener leaves every broadcaster it joined.
class gListener
{
public:
    gListener() = default;
    // A copy takes the subscriptions, not the registrations.
    gListener(const gListener& other);
    gListener& operator=(const gListener& other);
    ~gListener();

    // The first subscription to an id wins.
    template <typename Signature> void Subscribe(int eventId, const Closure<Signature>& closure)
    {
        m_closures.emplace(eventId, closure);
    }

    // Delivers an event without payload.
    void Notify(int eventId) { Call<>(eventId); }

    // Calls the closure kept for the id with the payload; throws boost::bad_any_cast when the closure kept
    // under that id has another signature.
    template <typename... Args> void Call(int eventId, Args... args)
    {
        auto found = m_closures.find(eventId);
        if (found == m_closures.end())
            return;
        // A copy, so that a handler may destroy this listener.
        const Closure<void(Args...)> closure = boost::any_cast<const Closure<void(Args...)>&>(found->second);
        closure(args...);
    }

private:
    friend class ::QCEventBroadcaster;

    std::map<int, boost::any> m_closures;
    std::vector<QCEventBroadcaster*> m_broadcasters;
};
} // namespace QEN

class QCEventBroadcaster
{
public:
    QCEventBroadcaster() = default;
    QCEventBroadcaster(const QCEventBroadcaster&) = delete;
    QCEventBroadcaster& operator=(const QCEventBroadcaster&) = delete;
    ~QCEventBroadcaster();

    void AddListener(QEN::gListener* listener);

    // An event without payload: queued for the next flush, or delivered at once.
    void Broadcast(int eventId, bool deferred);

    // The once-per-frame flush; ids queued while it runs go out in the same flush.
    void DispatchQueued();

    void ApplyPendingListeners();

    // Events with a payload are always delivered at once; deferred is ignored.
    void Post(int eventId, bool deferred, const char* key, const QEN::gPlist* dictionary);
    void Post(int eventId, bool deferred, QCTutorialStep* step);
    void Post(int eventId, bool deferred, std::vector<int>* values);
    void Post(int eventId, bool deferred, gcCard* card);
    void Post(int eventId, bool deferred, gcCard* first, gcCard* second);
    void Post(int eventId, bool deferred, unsigned int number);
    void Post(int eventId, bool deferred, QEN::G_TROPHY* trophy);

    bool IsDispatching() const { return m_depth > 0; }
    std::size_t GetQueuedCount() const { return m_queue.size(); }

private:
    friend class QEN::gListener;

    class PassGuard;

    template <typename... Args> void Deliver(int eventId, Args... args);
    void RemoveListener(QEN::gListener* listener);
    void EndPass();

    std::vector<int> m_queue;
    // A listener removed during a pass leaves a null slot, compacted when the outermost pass ends.
    std::vector<QEN::gListener*> m_listeners;
    std::vector<QEN::gListener*> m_pending;
    // Nesting depth of running passes; pending listeners join when the outermost pass ends.
    int m_depth = 0;
    bool m_hasHoles = false;
};
