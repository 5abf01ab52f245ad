/*
 * These tests fix the order and lifetime rules of an event broadcaster and its listeners.
 * Listeners subscribe closures to numeric ids and are then registered; an event without payload is
 * delivered at once or queued until a flush, while an event with payload is delivered at once. The
 * order tests run from a table whose cases arrange listeners, act on the broadcaster and compare a
 * joined log with the expected text. The remaining tests cover subscription rules, typed payloads
 * and failed casts, and listeners that are destroyed, copied or outlive the broadcaster, some of
 * them in the middle of a delivery.
 */
#include "engine/data/Events.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Log = std::vector<std::string>;

// A listening object that logs "<name><id>" for every event it hears and may run one action per id.
class Probe : public QEN::gListener
{
public:
    Probe(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    // The id is a template argument because the closure takes a plain function with one bound
    // pointer; each id gets its own Hear function that already knows its number. A later call for
    // the same id can replace the action, but the first subscription stays in force.
    template <int Id> void Listen(std::function<void()> action = nullptr)
    {
        Subscribe(Id, Closure<void()>(this, &Probe::Hear<Id>));
        if (action)
            m_actions[Id] = std::move(action);
    }

private:
    template <int Id> static void Hear(void* self) { static_cast<Probe*>(self)->Heard(Id); }

    // The entry is logged before the action runs, so whatever the action triggers appears behind
    // it in the log.
    void Heard(int id)
    {
        m_log.push_back(m_name + std::to_string(id));
        auto found = m_actions.find(id);
        if (found == m_actions.end())
            return;
        // Each action runs once; it may destroy this probe.
        std::function<void()> action = std::move(found->second);
        // Erased before the call, so a nested event with the same id finds no action and cannot
        // recurse, and no member is touched after the action has destroyed the probe.
        m_actions.erase(found);
        action();
    }

    std::string m_name;
    Log& m_log;
    std::map<int, std::function<void()>> m_actions;
};

// Puts a space between entries but none in front, so {"A1", "|", "A1"} becomes "A1 | A1" and an
// empty log becomes an empty text.
std::string Join(const Log& log)
{
    std::string text;
    for (const std::string& entry : log)
        text += (text.empty() ? "" : " ") + entry;
    return text;
}

// Three probes A, B, C registered in that order, plus D created but not registered.
struct Fixture
{
    // Members are destroyed in reverse order, so the probes go first, while the broadcaster and
    // the log they refer to still exist.
    Log log;
    QCEventBroadcaster events;
    Probe a{"A", log}, b{"B", log}, c{"C", log}, d{"D", log};
    void RegisterAbc()
    {
        events.AddListener(&a);
        events.AddListener(&b);
        events.AddListener(&c);
    }
};

struct OrderCase
{
    // Used as the name of the generated test, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(Fixture&)> arrange; // subscriptions and registrations
    std::function<void(Fixture&)> act;
    const char* expected;
    // How many ids are still waiting in the queue once act has returned.
    size_t queuedAfter;
};

class DeliveryOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(DeliveryOrder, DeliversInTheDocumentedOrder)
{
    const OrderCase& test = GetParam();
    // Each case gets fresh probes and a fresh broadcaster, so actions and registrations do not
    // carry over.
    Fixture f;
    test.arrange(f);
    test.act(f);
    EXPECT_EQ(test.expected, Join(f.log));
    EXPECT_EQ(test.queuedAfter, f.events.GetQueuedCount());
    EXPECT_FALSE(f.events.IsDispatching());
}

// Where act pushes "|" into the log, the entries before and after it belong to different steps,
// which shows in which of them a listener was reached.
const OrderCase kOrderCases[] = {
    {"RegistrationOrder",
     [](Fixture& f)
     {
         // The subscriptions are made in the order C, A, B, but the expected text follows the
         // registrations.
         f.c.Listen<1>();
         f.a.Listen<1>();
         f.b.Listen<1>();
         f.RegisterAbc();
     },
     [](Fixture& f) { f.events.Broadcast(1, false); }, "A1 B1 C1", 0},
    {"OnlySubscribersHear",
     [](Fixture& f)
     {
         f.a.Listen<1>();
         f.c.Listen<2>();
         f.RegisterAbc();
     },
     [](Fixture& f)
     {
         f.events.Broadcast(2, false);
         f.events.Broadcast(1, false);
     },
     "C2 A1", 0},
    {"UnknownIdImmediateAndQueued",
     [](Fixture& f)
     {
         f.a.Listen<1>();
         f.RegisterAbc();
     },
     [](Fixture& f)
     {
         f.events.Broadcast(42, false);
         f.events.Broadcast(43, true);
         f.events.DispatchQueued();
     },
     "", 0},
    {"NestedImmediateDeliveredCompletelyFirst",
     [](Fixture& f)
     {
         // A hears 1 and broadcasts 2 from its handler. That inner pass reaches A, B and C before
         // the outer one goes on to B, giving A1, A2 B2 C2, then B1.
         f.a.Listen<1>([&f] { f.events.Broadcast(2, false); });
         f.b.Listen<1>();
         f.a.Listen<2>();
         f.b.Listen<2>();
         f.c.Listen<2>();
         f.RegisterAbc();
     },
     [](Fixture& f) { f.events.Broadcast(1, false); }, "A1 A2 B2 C2 B1", 0},
    {"ListenerAddedDuringPassHearsOnlyLaterPasses",
     [](Fixture& f)
     {
         f.a.Listen<1>([&f] { f.events.AddListener(&f.d); });
         f.d.Listen<1>();
         f.events.AddListener(&f.a);
     },
     [](Fixture& f)
     {
         f.events.Broadcast(1, false);
         f.log.push_back("|");
         f.events.Broadcast(1, false);
     },
     "A1 | A1 D1", 0},
    {"ListenerAddedInNestedPassMissesTheOuterPass",
     [](Fixture& f)
     {
         // D is added while the passes for 1 and 2 are both open. It listens to both ids and hears
         // neither, because joining waits until the outermost pass has ended; the next broadcast
         // of 2 then reaches A and D.
         f.a.Listen<1>([&f] { f.events.Broadcast(2, false); });
         f.a.Listen<2>([&f] { f.events.AddListener(&f.d); });
         f.d.Listen<1>();
         f.d.Listen<2>();
         f.b.Listen<1>();
         f.events.AddListener(&f.a);
         f.events.AddListener(&f.b);
     },
     [](Fixture& f)
     {
         f.events.Broadcast(1, false);
         f.log.push_back("|");
         f.events.Broadcast(2, false);
     },
     "A1 A2 B1 | A2 D2", 0},
    {"SameListenerAddedTwiceDuringPassRegistersOnce",
     [](Fixture& f)
     {
         f.a.Listen<1>(
             [&f]
             {
                 // D is added twice while pending and A again while already registered. The second
                 // broadcast gives one entry for each, so neither kind of duplicate counts.
                 f.events.AddListener(&f.d);
                 f.events.AddListener(&f.d);
                 f.events.AddListener(&f.a);
             });
         f.d.Listen<1>();
         f.events.AddListener(&f.a);
         f.events.AddListener(&f.a);
     },
     [](Fixture& f)
     {
         f.events.Broadcast(1, false);
         f.log.push_back("|");
         f.events.Broadcast(1, false);
     },
     "A1 | A1 D1", 0},
    {"FlushDeliversIdsQueuedDuringItInTheSameFlush",
     [](Fixture& f)
     {
         // The queue starts as 5, 7. Handling 5 appends 9 behind 7, and the flush goes on until
         // the queue is empty, so 9 arrives last but in the same flush.
         f.a.Listen<5>([&f] { f.events.Broadcast(9, true); });
         f.a.Listen<7>();
         f.a.Listen<9>();
         f.b.Listen<5>();
         f.b.Listen<9>();
         f.RegisterAbc();
     },
     [](Fixture& f)
     {
         f.events.Broadcast(5, true);
         f.events.Broadcast(7, true);
         f.log.push_back("|");
         f.events.DispatchQueued();
     },
     "| A5 B5 A7 A9 B9", 0},
    {"IdQueuedTwiceIsDeliveredTwice",
     [](Fixture& f)
     {
         f.a.Listen<3>();
         f.RegisterAbc();
     },
     [](Fixture& f)
     {
         // Equal ids are not merged. The second flush finds an empty queue and adds nothing.
         f.events.Broadcast(3, true);
         f.events.Broadcast(3, true);
         f.events.DispatchQueued();
         f.events.DispatchQueued();
     },
     "A3 A3", 0},
    {"QueuedDuringImmediatePassWaitsForTheFlush",
     [](Fixture& f)
     {
         // Nobody flushes in this case, so B never hears 3 and one id is still queued at the end.
         f.a.Listen<1>([&f] { f.events.Broadcast(3, true); });
         f.b.Listen<3>();
         f.RegisterAbc();
     },
     [](Fixture& f)
     {
         f.events.Broadcast(1, false);
         f.log.push_back("|");
     },
     "A1 |", 1},
    {"ListenerAddedDuringFlushHearsNoneOfItsRemainingIds",
     [](Fixture& f)
     {
         // D joins after the whole flush, not after the id during which it was added, so it misses
         // the 7 already waiting. The second flush delivers 7 to D alone, as A does not listen to
         // it.
         f.a.Listen<5>([&f] { f.events.AddListener(&f.d); });
         f.d.Listen<5>();
         f.d.Listen<7>();
         f.events.AddListener(&f.a);
     },
     [](Fixture& f)
     {
         f.events.Broadcast(5, true);
         f.events.Broadcast(7, true);
         f.events.DispatchQueued();
         f.log.push_back("|");
         f.events.Broadcast(7, true);
         f.events.DispatchQueued();
     },
     "A5 | D7", 0},
    {"NestedImmediateInsideFlush",
     [](Fixture& f)
     {
         // The immediate event is delivered in full while 5 is still on its way, so B hears 1
         // before 5.
         f.a.Listen<5>([&f] { f.events.Broadcast(1, false); });
         f.a.Listen<1>();
         f.b.Listen<1>();
         f.b.Listen<5>();
         f.RegisterAbc();
     },
     [](Fixture& f)
     {
         f.events.Broadcast(5, true);
         f.events.DispatchQueued();
     },
     "A5 A1 B1 B5", 0},
    {"PendingListenersWaitForAPassWhenTheQueueIsEmpty",
     [](Fixture& f)
     {
         f.a.Listen<1>([&f] { f.events.AddListener(&f.d); });
         f.d.Listen<1>();
         f.events.AddListener(&f.a);
     },
     [](Fixture& f)
     {
         f.events.DispatchQueued(); // empty queue: nothing changes
         f.events.Broadcast(1, false);
         f.log.push_back("|");
         f.events.Broadcast(1, false);
     },
     "A1 | A1 D1", 0},
};

INSTANTIATE_TEST_SUITE_P(Events, DeliveryOrder, ::testing::ValuesIn(kOrderCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

TEST(Listener, FirstSubscriptionWinsAndNullFunctionIsSkipped)
{
    Log log;
    QCEventBroadcaster events;
    Probe a("A", log);
    a.Listen<1>();
    // Fails the test if it is ever called, which would mean that the later subscription had won.
    a.Subscribe(1, Closure<void()>(nullptr, [](void*) { FAIL() << "second subscription replaced the first"; }));
    // An empty closure may be subscribed; both the broadcast and the direct Notify for id 2 pass
    // over it.
    a.Subscribe(2, Closure<void()>());
    events.AddListener(&a);
    events.Broadcast(1, false);
    EXPECT_NO_THROW(events.Broadcast(2, false));
    a.Notify(2);
    EXPECT_EQ("A1", Join(log));
}

// Distinct addresses standing in for game objects, which only travel as pointers here.
template <typename T> T* Fake(int index)
{
    // Each T has its own array, so the same type and index give the same address on every call.
    // The index must stay within 0 to 7.
    static char storage[8][16];
    return reinterpret_cast<T*>(storage[index]);
}

// Keeps the latest payload of each kind and lists the handlers in the order they ran, so a test
// can check both the values and the number of calls.
struct PayloadListener : QEN::gListener
{
    std::vector<std::string> heard;
    const char* key = nullptr;
    const QEN::gPlist* dictionary = nullptr;
    // Written by the handlers for one card and for two cards, so it holds whichever came last.
    gcCard* first = nullptr;
    gcCard* second = nullptr;
    unsigned int number = 0;
    std::vector<int>* values = nullptr;
    QCTutorialStep* step = nullptr;
    QEN::G_TROPHY* trophy = nullptr;

    PayloadListener()
    {
        // Every id has its own parameter list, and a post must carry exactly those types or the
        // cast to the closure fails.
        Subscribe(1, Closure<void(const char*, const QEN::gPlist*)>::Bind<&PayloadListener::OnProperty>(this));
        Subscribe(2, Closure<void(QCTutorialStep*)>::Bind<&PayloadListener::OnStep>(this));
        Subscribe(3, Closure<void(std::vector<int>*)>::Bind<&PayloadListener::OnValues>(this));
        Subscribe(4, Closure<void(gcCard*)>::Bind<&PayloadListener::OnCard>(this));
        Subscribe(5, Closure<void(gcCard*, gcCard*)>::Bind<&PayloadListener::OnCards>(this));
        Subscribe(6, Closure<void(unsigned int)>::Bind<&PayloadListener::OnNumber>(this));
        Subscribe(7, Closure<void(QEN::G_TROPHY*)>::Bind<&PayloadListener::OnTrophy>(this));
    }
    void OnProperty(const char* k, const QEN::gPlist* d)
    {
        heard.push_back("property");
        key = k;
        dictionary = d;
    }
    void OnStep(QCTutorialStep* s)
    {
        heard.push_back("step");
        step = s;
    }
    void OnValues(std::vector<int>* v)
    {
        heard.push_back("values");
        values = v;
    }
    void OnCard(gcCard* c)
    {
        heard.push_back("card");
        first = c;
    }
    void OnCards(gcCard* c1, gcCard* c2)
    {
        heard.push_back("cards");
        first = c1;
        second = c2;
    }
    void OnNumber(unsigned int n)
    {
        heard.push_back("number");
        number = n;
    }
    void OnTrophy(QEN::G_TROPHY* t)
    {
        heard.push_back("trophy");
        trophy = t;
    }
};

TEST(Post, EveryPayloadReachesItsClosureAtOnceWhateverDeferredSays)
{
    QCEventBroadcaster events;
    PayloadListener listener;
    events.AddListener(&listener);
    std::vector<int> cards{3, 1, 4};

    // The second argument asks for deferral, yet the values are checked right away with no flush
    // in between. The queue count at the end confirms that nothing was stored.
    events.Post(1, true, "player_money", Fake<const QEN::gPlist>(0));
    EXPECT_STREQ("player_money", listener.key);
    EXPECT_EQ(Fake<const QEN::gPlist>(0), listener.dictionary);
    events.Post(2, true, Fake<QCTutorialStep>(1));
    EXPECT_EQ(Fake<QCTutorialStep>(1), listener.step);
    events.Post(3, false, &cards);
    EXPECT_EQ(&cards, listener.values);
    // The cast gives the null pointer the type the closure expects. As the field held &cards
    // before, a null here proves that the handler ran again.
    events.Post(3, false, static_cast<std::vector<int>*>(nullptr));
    EXPECT_EQ(nullptr, listener.values);
    events.Post(4, true, Fake<gcCard>(2));
    EXPECT_EQ(Fake<gcCard>(2), listener.first);
    events.Post(5, false, Fake<gcCard>(3), Fake<gcCard>(4));
    EXPECT_EQ(Fake<gcCard>(3), listener.first);
    EXPECT_EQ(Fake<gcCard>(4), listener.second);
    events.Post(6, true, 12345u);
    EXPECT_EQ(12345u, listener.number);
    events.Post(7, false, Fake<QEN::G_TROPHY>(5));
    EXPECT_EQ(Fake<QEN::G_TROPHY>(5), listener.trophy);

    const std::vector<std::string> expected{"property", "step",  "values", "values",
                                            "card",     "cards", "number", "trophy"};
    EXPECT_EQ(expected, listener.heard);
    EXPECT_EQ(0u, events.GetQueuedCount());
}

TEST(Post, SignatureMismatchRaisesTheFailedCastAndStopsThePass)
{
    Log log;
    QCEventBroadcaster events;
    PayloadListener typed;
    Probe later("L", log);
    later.Listen<4>();
    later.Listen<6>();
    // Registered ahead of the probe, so that the failed cast comes first. The probe's empty log
    // then shows that the pass stopped there instead of going on to the next listener.
    events.AddListener(&typed);
    events.AddListener(&later);

    // The three throws cover a missing payload, a payload of the wrong type and one argument too
    // many.
    EXPECT_THROW(events.Broadcast(4, false), boost::bad_any_cast); // listeners of 4 take a card
    EXPECT_THROW(events.Post(6, false, Fake<gcCard>(0)), boost::bad_any_cast);
    EXPECT_THROW(events.Post(4, false, Fake<gcCard>(0), Fake<gcCard>(1)), boost::bad_any_cast);
    EXPECT_EQ("", Join(log));
    EXPECT_TRUE(typed.heard.empty());

    // The broadcaster is usable again afterwards.
    EXPECT_FALSE(events.IsDispatching());
    events.Post(7, false, Fake<QEN::G_TROPHY>(2));
    EXPECT_EQ(Fake<QEN::G_TROPHY>(2), typed.trophy);
}

TEST(ListenerLifetime, DestroyedListenerLeavesTheBroadcaster)
{
    Log log;
    QCEventBroadcaster events;
    Probe a("A", log);
    a.Listen<1>();
    events.AddListener(&a);
    {
        // Destroyed at the end of the block while still registered and with no explicit removal.
        // Were it still listed, the broadcasts below would reach a dead object.
        Probe gone("G", log);
        gone.Listen<1>();
        events.AddListener(&gone);
    }
    events.Broadcast(1, false);
    events.Broadcast(1, true);
    events.DispatchQueued();
    EXPECT_EQ("A1 A1", Join(log));
}

TEST(ListenerLifetime, ListenerDestroyedDuringDelivery)
{
    struct Case
    {
        const char* name;
        bool queued;
    };
    for (const Case& test : {Case{"immediate", false}, Case{"flush", true}})
    {
        SCOPED_TRACE(test.name);
        Log log;
        QCEventBroadcaster events;
        auto a = std::make_unique<Probe>("A", log);
        auto b = std::make_unique<Probe>("B", log);
        auto self = std::make_unique<Probe>("S", log);
        auto c = std::make_unique<Probe>("C", log);
        // A destroys B, which has not heard the event yet; S destroys itself in its own handler.
        a->Listen<1>([&b] { b.reset(); });
        b->Listen<1>();
        self->Listen<1>([&self] { self.reset(); });
        c->Listen<1>();
        c->Listen<2>();
        for (Probe* probe : {a.get(), b.get(), self.get(), c.get()})
            events.AddListener(probe);

        // Run as "immediate", each id is delivered here and the flush finds nothing. Run as
        // "flush", both ids wait and are delivered together, so the listeners disappear while
        // another id is still queued.
        events.Broadcast(1, test.queued);
        events.Broadcast(2, test.queued);
        events.DispatchQueued();
        EXPECT_EQ("A1 S1 C1 C2", Join(log));
        EXPECT_EQ(nullptr, b);
        EXPECT_EQ(nullptr, self);

        log.clear();
        events.Broadcast(1, false);
        // The actions ran once and are gone, so A now just logs; B and S have left the list for
        // good.
        EXPECT_EQ("A1 C1", Join(log));
    }
}

TEST(ListenerLifetime, PendingListenerDestroyedBeforeItJoins)
{
    Log log;
    QCEventBroadcaster events;
    Probe a("A", log);
    auto late = std::make_unique<Probe>("P", log);
    late->Listen<1>();
    a.Listen<1>(
        [&]
        {
            // The probe is registered and destroyed within one pass, before it could join. The
            // second broadcast would reach it if the pending entry had remained.
            events.AddListener(late.get());
            late.reset();
        });
    events.AddListener(&a);
    events.Broadcast(1, false);
    events.Broadcast(1, false);
    EXPECT_EQ("A1 A1", Join(log));
}

TEST(ListenerLifetime, ListenerMayOutliveItsBroadcasters)
{
    Log log;
    Probe a("A", log);
    a.Listen<1>();
    {
        // One listener is registered with two broadcasters at once, and both are destroyed before
        // it.
        QCEventBroadcaster first;
        QCEventBroadcaster second;
        first.AddListener(&a);
        second.AddListener(&a);
        first.Broadcast(1, false);
        second.Broadcast(1, false);
    }
    EXPECT_EQ("A1 A1", Join(log));
    // a's destructor must not reach the destroyed broadcasters (checked under AddressSanitizer).
}

TEST(ListenerLifetime, CopyKeepsSubscriptionsButNotRegistrations)
{
    Log log;
    QCEventBroadcaster events;
    Probe a("A", log);
    a.Listen<1>();
    events.AddListener(&a);
    {
        Probe copy(a);
        copy.Notify(1); // the closures are bound to the original
        events.Broadcast(1, false);
    }
    events.Broadcast(1, false);
    // One entry each comes from Notify on the copy, the broadcast while the copy exists and the
    // broadcast after it is gone. A registered copy would add a fourth, and a copy whose
    // destruction removed the original would lose the last.
    EXPECT_EQ("A1 A1 A1", Join(log));
}
} // namespace
