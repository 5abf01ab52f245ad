/*
 * Drives an object list with probes that log each message, and checks order, filtering and
 * deletion. Tick visits the list from front to back, deletes objects that answer finished and, if
 * nobody answered handled, sorts by falling key. Draw goes from back to front, and Broadcast
 * passes a message on by name, last name or id. The probes write to the shared gEvents, which the
 * tests read through Seen and empty between steps. Several tests change the list from inside a
 * handler, where deletion has to wait.
 */
#include "engine/scene/Message.h"
#include "engine/scene/ObjectList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// What the probes saw, as "t" tick, "d" draw, "b" other message, "~" deleted, each followed by the label.
std::vector<std::string> gEvents;

// Joins the labels of one kind in the order they were logged: from tA, tB, ~B the kind t gives AB.
// The log itself is left as it is.
std::string Seen(char kind)
{
    std::string labels;
    for (const std::string& event : gEvents)
        if (event[0] == kind)
            labels += event.substr(1);
    return labels;
}

// Logs what it receives and answers with a fixed result or through hook. m_inHandler is set while
// the handler runs, so the destructor notices when an object is deleted while its own code is
// still on the stack.
class Probe : public QEN::QC_BASE
{
public:
    Probe(std::string label, float key) : m_label(std::move(label)) { sortKey = key; }
    ~Probe() override
    {
        EXPECT_FALSE(m_inHandler) << m_label << " deleted inside its own handler";
        gEvents.push_back("~" + m_label);
    }

    int32_t HandleMessage(int32_t message, float, float, float, intptr_t) override
    {
        const char kind = message == MSG_TICK ? 't' : message == MSG_DRAW ? 'd' : 'b';
        gEvents.push_back(kind + m_label);
        m_inHandler = true;
        // A set hook takes over for each message; otherwise ticks answer tickResult, while draws
        // and broadcasts share otherResult.
        const int32_t result = hook ? hook(message) : message == MSG_TICK ? tickResult : otherResult;
        m_inHandler = false;
        return result;
    }

    // Runs inside the handler instead of the fixed results.
    std::function<int32_t(int32_t message)> hook;
    int32_t tickResult = 0;
    int32_t otherResult = 0;

private:
    std::string m_label;
    bool m_inHandler = false;
};

// Owners clear their lists; the tests' lists do it on the way out.
struct OwnedList : QCObjectList
{
    ~OwnedList() { Clear(); }
};

class ObjectList : public testing::Test
{
protected:
    void SetUp() override { gEvents.clear(); }

    Probe* Add(const std::string& label, float key = 0.0f)
    {
        Probe* probe = new Probe(label, key);
        list.Add(probe);
        return probe;
    }
    // The objects in list order, without ticking them.
    std::string Order()
    {
        // Message 99 is neither tick nor draw, so it is logged as b, and without a name, last name
        // or id it reaches every object. Broadcast deletes nothing and ignores the group filters,
        // so looking does not change the list. The log is emptied before and after: read other
        // events first.
        gEvents.clear();
        list.Broadcast(99, 0, 0, 0, 0, nullptr, nullptr, 0);
        std::string order = Seen('b');
        gEvents.clear();
        return order;
    }

    OwnedList list;
};
} // namespace

TEST_F(ObjectList, EmptyListDoesNothing)
{
    list.Tick();
    list.Draw();
    EXPECT_EQ(list.Broadcast(MSG_SKIP, 0, 0, 0, 0, nullptr, nullptr, 0), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(gEvents.empty());
}

TEST_F(ObjectList, TickResults)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> results;
        const char* ticked;
        const char* deleted;
        const char* remaining;
    };
    // -113 acts as finished and -109 as handled. In the row that mixes them A goes, B stops the
    // pass, and C stays although it would answer finished, because it is not ticked. The keys are
    // all 0, so sorting leaves the order alone.
    const Case cases[] = {
        {"all go on", {0, 0, 0}, "ABC", "", "ABC"},
        {"finished in the middle", {0, -113, 0}, "ABC", "B", "AC"},
        {"finished first, next moves into its place", {-113, 0, 0}, "ABC", "A", "BC"},
        {"finished twice in a row", {-113, -113, 0}, "ABC", "AB", "C"},
        {"all finished", {-113, -113, -113}, "ABC", "ABC", ""},
        {"handled stops the pass", {0, -109, 0}, "AB", "", "ABC"},
        {"finished, then handled", {-113, -109, -113}, "AB", "A", "BC"},
        {"other results are plain values", {1, 23, -1}, "ABC", "", "ABC"},
    };
    for (const Case& c : cases)
    {
        list.Clear();
        gEvents.clear();
        for (size_t i = 0; i < c.results.size(); ++i)
            Add(std::string(1, char('A' + i)))->tickResult = c.results[i];
        list.Tick();
        EXPECT_EQ(Seen('t'), c.ticked) << c.what;
        EXPECT_EQ(Seen('~'), c.deleted) << c.what;
        EXPECT_EQ(Order(), c.remaining) << c.what;
    }
}

TEST_F(ObjectList, SortsByKeyAfterACompletePass)
{
    Add("1", 1.0f);
    Add("5", 5.0f);
    Add("3", 3.0f);
    list.Tick();
    // The first pass runs in the order of adding and sorts at its end. The list is then 5, 3, 1,
    // and Draw walks it backwards, so the highest key is ticked first and drawn last.
    EXPECT_EQ(Seen('t'), "153");
    gEvents.clear();
    list.Draw();
    EXPECT_EQ(Seen('d'), "135");
    gEvents.clear();
    list.Tick();
    EXPECT_EQ(Seen('t'), "531");
}

TEST_F(ObjectList, HandledPassDoesNotSort)
{
    Add("1", 1.0f);
    Probe* five = Add("5", 5.0f);
    Add("3", 3.0f);
    five->tickResult = MSG_HANDLED;
    list.Tick();
    // 5 answers handled, so 3 is not ticked and the list stays unsorted until the next complete
    // pass.
    EXPECT_EQ(Seen('t'), "15");
    EXPECT_EQ(Order(), "153");
    five->tickResult = 0;
    list.Tick();
    EXPECT_EQ(Seen('t'), "153");
    EXPECT_EQ(Order(), "531");
}

TEST_F(ObjectList, SortIsStable)
{
    struct Case
    {
        std::vector<float> keys;
        const char* after;
    };
    // Equal keys keep their order: 1, 3, 1, 3, 1 for A to E gives B and D, then A, C, E.
    const Case cases[] = {
        {{1, 3, 1, 3, 1}, "BDACE"}, {{2, 2, 2}, "ABC"}, {{3, 2, 1}, "ABC"},
        {{1, 2, 3}, "CBA"},         {{3, 1, 2}, "ACB"}, {{0, -1, 5, 5, -1}, "CDABE"},
    };
    for (const Case& c : cases)
    {
        list.Clear();
        for (size_t i = 0; i < c.keys.size(); ++i)
            Add(std::string(1, char('A' + i)), c.keys[i]);
        list.Tick();
        EXPECT_EQ(Order(), c.after) << c.after;
    }
}

TEST_F(ObjectList, ObjectsAppendedDuringAPassAreVisitedInIt)
{
    Probe* a = Add("A");
    // A adds B on its first tick; B finishes at once and is deleted in the same pass.
    bool added = false;
    // The objects are appended while A is being ticked, so the pass has to go by the current end
    // of the list, not by the one it started with.
    a->hook = [&](int32_t message)
    {
        if (message == MSG_TICK && !added)
        {
            added = true;
            Probe* b = new Probe("B", 0.0f);
            b->tickResult = MSG_FINISHED;
            list.Add(b);
            list.Add(new Probe("C", 0.0f));
        }
        return 0;
    };
    list.Tick();
    EXPECT_EQ(Seen('t'), "ABC");
    EXPECT_EQ(Seen('~'), "B");
    EXPECT_EQ(Order(), "AC");

    // One appended while drawing waits for the next draw.
    bool drawn = false;
    // Draw starts at C in the back and moves to the front, so D, appended behind C, is out of its
    // way.
    a->hook = [&](int32_t message)
    {
        if (message == MSG_DRAW && !drawn)
        {
            drawn = true;
            list.Add(new Probe("D", 0.0f));
        }
        return 0;
    };
    list.Draw();
    EXPECT_EQ(Seen('d'), "CA");
    gEvents.clear();
    list.Draw();
    EXPECT_EQ(Seen('d'), "DCA");
}

TEST_F(ObjectList, GroupFilters)
{
    struct Case
    {
        int32_t mode;
        uint8_t group;
        uint8_t value;
        bool visited;
    };
    // With value 1, mode 5 takes groups 1 and 2 but not 0, mode 2 takes 0 and 1 but not 2, mode 3
    // takes 1 but not 2, and mode 6 takes 0 but not 1. The rows for 4, 7, 0 and -1 are all
    // visited.
    const Case cases[] = {
        {5, 0, 1, false}, {5, 1, 1, true}, {5, 2, 1, true},  {2, 1, 1, true},  {2, 2, 1, false},
        {2, 0, 1, true},  {3, 1, 1, true}, {3, 2, 1, false}, {4, 0, 9, true},  {6, 1, 1, false},
        {6, 0, 1, true},  {7, 0, 9, true}, {0, 0, 9, true},  {-1, 3, 2, true},
    };
    for (const Case& c : cases)
    {
        list.Clear();
        gEvents.clear();
        list.SetFilterMode(c.mode);
        list.SetUpdateFilter(c.value);
        list.SetDrawFilter(c.value);
        Probe* probe = Add("P");
        probe->updateGroup = c.group;
        probe->drawGroup = c.group;
        list.Tick();
        list.Draw();
        const std::string what = "mode " + std::to_string(c.mode) + " group " + std::to_string(c.group) + " value " +
                                 std::to_string(c.value);
        EXPECT_EQ(Seen('t'), c.visited ? "P" : "") << what;
        EXPECT_EQ(Seen('d'), c.visited ? "P" : "") << what;
        EXPECT_EQ(Order(), "P") << what << ": a skipped object stays";
    }
}

TEST_F(ObjectList, DrawRunsLastToFirstAndStopsWhenHandled)
{
    Add("A");
    Probe* b = Add("B");
    Add("C");
    list.Draw();
    EXPECT_EQ(Seen('d'), "CBA");
    gEvents.clear();
    b->otherResult = MSG_HANDLED;
    list.Draw();
    EXPECT_EQ(Seen('d'), "CB");
}

TEST_F(ObjectList, BroadcastFilters)
{
    struct Object
    {
        const char* label;
        const char* name;
        const char* lastName;
        uint32_t id;
        int32_t result;
    };
    const Object objects[] = {
        {"A", "bot_sleep", "one", QEN::MakeObjectId("idA1"), 5},
        {"B", "bot_sleepy", "one", QEN::MakeObjectId("idB1"), MSG_FINISHED},
        {"C", "Bot_sleep", "two", QEN::MakeObjectId("idA1"), MSG_HANDLED},
        {"D", "bot_sleep", "two", QEN::MakeObjectId("idD1"), 7},
    };
    for (const Object& o : objects)
    {
        Probe* probe = Add(o.label);
        probe->name = o.name;
        probe->lastName = o.lastName;
        probe->id = o.id;
        probe->otherResult = o.result;
    }
    struct Case
    {
        const char* name;
        const char* lastName;
        uint32_t id;
        const char* reached;
        int32_t result;
    };
    // A null name, a null last name and an id of 0 do not filter; an empty name does, and matches
    // nobody here. Filters that are given must all match, exactly and by case. The result is that
    // of the last object reached, or 0 if there is none: C's handled does not stop the broadcast,
    // and D's 7 replaces it.
    const Case cases[] = {
        {nullptr, nullptr, 0, "ABCD", 7},
        {"bot_sleep", nullptr, 0, "AD", 7},
        {nullptr, "two", 0, "CD", 7},
        {nullptr, nullptr, QEN::MakeObjectId("idA1"), "AC", MSG_HANDLED},
        {"bot_sleep", "one", 0, "A", 5},
        {"nothing", nullptr, 0, "", 0},
        {"bot_sleep", nullptr, QEN::MakeObjectId("idB1"), "", 0},
        {"", nullptr, 0, "", 0},
    };
    for (const Case& c : cases)
    {
        gEvents.clear();
        EXPECT_EQ(list.Broadcast(MSG_SKIP, 1, 2, 3, 4, c.name, c.lastName, c.id), c.result) << c.reached;
        EXPECT_EQ(Seen('b'), c.reached);
        EXPECT_EQ(Seen('~'), "") << "a broadcast deletes nothing";
    }
    EXPECT_EQ(list.GetCount(), 4u);
}

TEST_F(ObjectList, DefaultsOfAnObject)
{
    Probe probe("P", 0.0f);
    EXPECT_EQ(probe.name, "nonamed");
    EXPECT_EQ(probe.lastName, "nolastname");
    EXPECT_EQ(probe.id, QEN::MakeObjectId("noid"));
    EXPECT_EQ(probe.updateGroup, 1);
    EXPECT_EQ(probe.drawGroup, 1);
    EXPECT_EQ(probe.sortKey, 0.0f);
}

TEST_F(ObjectList, RemoveHandsOwnershipBack)
{
    Add("A");
    Probe* b = Add("B");
    Add("C");
    Probe stranger("X", 0.0f);
    EXPECT_FALSE(list.Remove(&stranger));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_TRUE(list.Remove(b));
    EXPECT_FALSE(list.Remove(b));
    EXPECT_EQ(Order(), "AC");
    list.Clear();
    EXPECT_EQ(Seen('~'), "AC");
    // Remove made the test the owner, so neither Clear nor the end of the list deletes b.
    delete b;
}

// A completion handler that re-shows its window clears the list it is being ticked from and refills it.
TEST_F(ObjectList, ClearDuringItsOwnPassDeletesAfterThePass)
{
    // A clears the list and then answers finished as well, so it is due for deletion twice over,
    // yet must go once and after its handler has returned. E joins the emptied list and still
    // belongs to the running pass.
    Probe* a = Add("A");
    Add("B");
    a->hook = [&](int32_t message)
    {
        if (message != MSG_TICK)
            return 0;
        list.Clear();
        EXPECT_EQ(Seen('~'), "") << "nothing is deleted while the pass runs";
        list.Add(new Probe("E", 0.0f));
        // The cast gives both returns the same type, which the deduced return type of the lambda
        // requires.
        return int32_t(MSG_FINISHED);
    };
    list.Tick();
    EXPECT_EQ(Seen('t'), "AE") << "the cleared B is not ticked; the new E is";
    EXPECT_EQ(Seen('~'), "AB") << "each deleted once";
    EXPECT_EQ(Order(), "E");
}

TEST_F(ObjectList, ClearDuringDrawOrBroadcastDeletesAfterThePass)
{
    for (int message : {int(MSG_DRAW), int(MSG_MOUSE_DOWN)})
    {
        list.Clear();
        gEvents.clear();
        Add("A");
        Probe* b = Add("B");
        Add("C");
        // B is in the middle either way: Draw has seen C and leaves out A, Broadcast has seen A
        // and leaves out C. All three are still deleted.
        b->hook = [&](int32_t)
        {
            list.Clear();
            return 0;
        };
        if (message == MSG_DRAW)
        {
            list.Draw();
        }
        else
        {
            list.Broadcast(message, 0, 0, 0, 0, nullptr, nullptr, 0);
        }
        EXPECT_EQ(Seen(message == MSG_DRAW ? 'd' : 'b'), message == MSG_DRAW ? "CB" : "AB");
        EXPECT_EQ(Seen('~'), "ABC");
        EXPECT_TRUE(list.IsEmpty());
    }
}

TEST_F(ObjectList, RemoveDuringAPass)
{
    struct Case
    {
        const char* what;
        int remover;
        int removed;
        int32_t removerResult;
        const char* ticked;
        const char* remaining;
    };
    // Objects A, B, C, D; the remover takes one out during its tick and the caller owns it afterwards.
    const Case cases[] = {
        {"itself, then finished", 1, 1, MSG_FINISHED, "ABCD", "ACD"},
        {"itself, going on", 1, 1, 0, "ABCD", "ACD"},
        {"an earlier one", 2, 0, 0, "ABCD", "BCD"},
        {"an earlier one, then finished", 2, 0, MSG_FINISHED, "ABCD", "BD"},
        {"a later one", 1, 2, 0, "ABD", "ABD"},
    };
    // When C takes out A, the rest moves up one place, and D must still be ticked and B not twice.
    // When B takes out C, C is no longer ticked. A remover that takes out itself and answers
    // finished is not deleted, as the list does not own it any more.
    for (const Case& c : cases)
    {
        list.Clear();
        gEvents.clear();
        Probe* probes[4];
        for (int i = 0; i < 4; ++i)
            probes[i] = Add(std::string(1, char('A' + i)));
        Probe* removed = probes[c.removed];
        bool done = false;
        probes[c.remover]->hook = [&](int32_t message)
        {
            if (message == MSG_TICK && !done)
            {
                done = true;
                EXPECT_TRUE(list.Remove(removed));
                return c.removerResult;
            }
            return 0;
        };
        list.Tick();
        EXPECT_EQ(Seen('t'), c.ticked) << c.what;
        const std::string deleted = c.removerResult == MSG_FINISHED && c.remover != c.removed
                                        ? std::string(1, char('A' + c.remover))
                                        : std::string();
        EXPECT_EQ(Seen('~'), deleted) << c.what << ": a removed object is the caller's";
        EXPECT_EQ(Order(), c.remaining) << c.what;
        // Deleted after the checks, because the destructor logs an event of its own.
        delete removed;
    }
}

TEST_F(ObjectList, BroadcastInsideATickDeletesNothing)
{
    Probe* a = Add("A");
    Probe* b = Add("B");
    b->otherResult = MSG_FINISHED;
    a->hook = [&](int32_t message)
    {
        if (message == MSG_TICK)
        {
            // The broadcast runs inside A's tick and reaches both objects. B's finished comes back
            // as the result and is not acted on, so the outer pass goes on to B, whose tick
            // answers 0.
            EXPECT_EQ(list.Broadcast(MSG_SKIP, 0, 0, 0, 0, nullptr, nullptr, 0), MSG_FINISHED);
        }
        return 0;
    };
    list.Tick();
    EXPECT_EQ(Seen('t'), "AB");
    EXPECT_EQ(Seen('b'), "AB");
    EXPECT_EQ(Seen('~'), "");
    EXPECT_EQ(list.GetCount(), 2u);
}
