/*
 * Runs the move, colour, sleep, transform and swing animators frame by frame and checks the values
 * they write, their tick results and how often the completion fires. The fixture sets the length
 * of a frame, and MSG_FINISHED from a tick says that the animator is done. Skipping writes the end
 * value and fires the completion at once but returns 0, so the following tick reports the end. The
 * animators count time differently: a move spends its first frame at the start, while a sleep and
 * a transform count that frame already.
 */
#include "FxTestSupport.h"

#include "engine/fx/Animator.h"
#include "engine/render/Mesh.h"
#include "engine/scene/ObjectList.h"

#include <cmath>
#include <memory>
#include <vector>

using Animator = FixedFrame;

namespace
{
// A four-vertex mesh of one colour.
struct Quad
{
    explicit Quad(uint32_t argb)
    {
        // The vertices are handed over before the colour is set, so that the colour reaches them.
        // The mesh works on this object's own array, from which ColorSteps reads the colours back,
        // so a Quad has to stay where it was built.
        mesh.SetVertices(vertices, 4);
        mesh.SetColor(QS_COLOR(argb));
    }
    QS_VERTEX vertices[4];
    QEN::QC_MESH mesh;
};

intptr_t Param(const QCCallback& callback)
{
    // The message has integer parameters, so the callback travels as its address and must be alive
    // while the message is handled.
    return reinterpret_cast<intptr_t>(&callback);
}
} // namespace

TEST_F(Animator, NamesKeysAndGroups)
{
    QS_TRANSFORM3 transform;
    Quad quad(0xFFFFFFFFu);
    float value = 0.0f;
    struct Case
    {
        std::unique_ptr<QEN::QC_BASE> animator;
        const char* name;
    };
    Case cases[] = {
        {std::unique_ptr<QEN::QC_BASE>(CreateBotMove(&transform, 1, 0, 0, 0, 0)), "bot_move"},
        {std::unique_ptr<QEN::QC_BASE>(CreateBotColor(&quad.mesh, 1, QS_COLOR(0u), 0)), "bot_color"},
        {std::unique_ptr<QEN::QC_BASE>(CreateBotSleep(&value, nullptr, 1, 0)), "bot_sleep"},
        {std::unique_ptr<QEN::QC_BASE>(CreateBotTransform(&transform, transform, 1, 0)), "bot_transform"},
        {std::make_unique<QEN::QC_BOT_SWING>(&value, 1.0f, 1.0f, 1.0f), "bot_swing"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.animator->name, c.name);
        EXPECT_EQ(c.animator->sortKey, 3.4e38f) << c.name;
        EXPECT_EQ(c.animator->drawGroup, 0) << c.name << ": never asked to draw";
        EXPECT_EQ(c.animator->HandleMessage(MSG_DRAW, 0, 0, 0, 0), 0) << c.name;
        EXPECT_EQ(c.animator->HandleMessage(MSG_MOUSE_DOWN, 0, 0, 0, 1), 0) << c.name;
    }
}

TEST_F(Animator, MoveTiming)
{
    QS_TRANSFORM3 target;
    int done = 0;
    std::unique_ptr<QEN::QC_BASE> move(CreateBotMove(&target, 1.0f, 100, -40, 8, 0.0f));
    QCCallback callback = Counter(done);
    move->HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, Param(callback));
    struct Frame
    {
        float x;
        float z;
        int32_t result;
    };
    // The first moving frame sets the start itself; the end comes one frame after the time has passed.
    const Frame frames[] = {{0, 0, 0}, {25, 2, 0}, {50, 4, 0}, {75, 6, 0}, {100, 8, 0}, {100, 8, MSG_FINISHED}};
    int n = 1;
    for (const Frame& f : frames)
    {
        // With frames of 0.25 s the elapsed times are 0, 0.25, 0.5, 0.75 and 1. The fifth frame
        // already stands on the end but still returns 0, since a time of exactly 1 has not been
        // passed; the sixth reports the end and fires the completion.
        EXPECT_EQ(SendTick(*move), f.result) << "frame " << n;
        EXPECT_FLOAT_EQ(target.position.x, f.x) << "frame " << n;
        EXPECT_FLOAT_EQ(target.position.z, f.z) << "frame " << n;
        EXPECT_EQ(done, f.result == MSG_FINISHED ? 1 : 0) << "frame " << n;
        ++n;
    }
}

TEST_F(Animator, MoveDelayStartsFromWhereTheTargetIsThen)
{
    QS_TRANSFORM3 target;
    target.SetPosition(3, 4, 0);
    std::unique_ptr<QEN::QC_BASE> move(CreateBotMove(&target, 1.0f, 100, 100, 0, 0.5f));
    EXPECT_EQ(SendTick(*move), 0);
    EXPECT_EQ(target.position.x, 3.0f) << "no movement during the delay";
    // Moved while the delay still runs, to show that the start is not taken at creation: a quarter
    // of the way from 10 to 100 is 32.5, whereas from 3 it would be 27.25.
    target.SetPosition(10, 10, 0);
    EXPECT_EQ(SendTick(*move), 0);
    EXPECT_EQ(target.position.x, 10.0f) << "the delay runs out: no movement in this frame";
    EXPECT_EQ(SendTick(*move), 0);
    EXPECT_EQ(target.position.x, 10.0f);
    EXPECT_EQ(SendTick(*move), 0);
    EXPECT_FLOAT_EQ(target.position.x, 32.5f);
    EXPECT_FLOAT_EQ(target.position.y, 32.5f);
}

TEST_F(Animator, MoveOrTweenWithoutTimeEndsOnItsEnd)
{
    struct Case
    {
        float time;
        float frame;
    };
    // A move of time 0 takes one second (below); a negative time and a tween of time 0 end at once.
    const Case cases[] = {{-2.0f, 0.25f}, {-2.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SetFrame(c.frame);
        QS_TRANSFORM3 moved;
        QS_TRANSFORM3 tweened;
        QS_TRANSFORM3 end;
        end.SetPosition(30, 40, 5);
        end.SetScale(2, 2, 2);
        int done = 0;
        QCCallback callback = Counter(done);
        std::unique_ptr<QEN::QC_BASE> move(CreateBotMove(&moved, c.time, 30, 40, 5, 0.0f));
        std::unique_ptr<QEN::QC_BASE> tween(CreateBotTransform(&tweened, end, c.time, 0.0f));
        move->HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, Param(callback));
        tween->HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, Param(callback));
        EXPECT_EQ(SendTick(*move), MSG_FINISHED) << "time " << c.time << " frame " << c.frame;
        EXPECT_EQ(SendTick(*tween), MSG_FINISHED) << "time " << c.time << " frame " << c.frame;
        for (const QS_TRANSFORM3* t : {&moved, &tweened})
        {
            EXPECT_EQ(t->position.x, 30.0f) << "time " << c.time << " frame " << c.frame;
            EXPECT_EQ(t->position.y, 40.0f);
            EXPECT_EQ(t->position.z, 5.0f);
        }
        EXPECT_EQ(tweened.scale.x, 2.0f);
        EXPECT_EQ(done, 2);
    }
}

TEST_F(Animator, MoveOfTimeZeroTakesOneSecondAndTweenOfTimeZeroEndsAtOnce)
{
    for (float frame : {0.25f, 0.0f})
    {
        SetFrame(frame);
        QS_TRANSFORM3 tweened;
        QS_TRANSFORM3 end;
        end.SetPosition(30, 40, 5);
        std::unique_ptr<QEN::QC_BASE> tween(CreateBotTransform(&tweened, end, 0.0f, 0.0f));
        EXPECT_EQ(SendTick(*tween), MSG_FINISHED) << "frame " << frame;
        EXPECT_EQ(tweened.position.x, 30.0f) << "frame " << frame;
    }
    SetFrame(0.25f);
    QS_TRANSFORM3 moved;
    std::unique_ptr<QEN::QC_BASE> move(CreateBotMove(&moved, 0.0f, 100, 0, 0, 0.0f));
    const float xs[] = {0, 25, 50, 75, 100};
    for (float x : xs)
    {
        EXPECT_EQ(SendTick(*move), 0);
        EXPECT_FLOAT_EQ(moved.position.x, x);
    }
    EXPECT_EQ(SendTick(*move), MSG_FINISHED);
    EXPECT_EQ(moved.position.x, 100.0f);
}

TEST_F(Animator, MoveWithoutFrameTimeStaysAtItsStart)
{
    SetFrame(0.0f);
    QS_TRANSFORM3 target;
    target.SetPosition(5, 6, 0);
    std::unique_ptr<QEN::QC_BASE> move(CreateBotMove(&target, 1.0f, 50, 60, 0, 0.0f));
    // With no time passing the move stays at fraction 0 and keeps returning 0, so an owner waiting
    // for MSG_FINISHED would go on waiting.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(SendTick(*move), 0);
    EXPECT_EQ(target.position.x, 5.0f);
    EXPECT_EQ(target.position.y, 6.0f);
}

TEST_F(Animator, SkipJumpsToTheEndAndCompletesOnce)
{
    QS_TRANSFORM3 moved;
    Quad quad(0xFF000000u);
    float slept = 0.0f;
    int done = 0;
    QCCallback callback = Counter(done);
    std::unique_ptr<QEN::QC_BASE> animators[] = {
        std::unique_ptr<QEN::QC_BASE>(CreateBotMove(&moved, 5.0f, 9, 9, 0, 0.0f)),
        std::unique_ptr<QEN::QC_BASE>(CreateBotColor(&quad.mesh, 5.0f, QS_COLOR(0xFF00FF00u), 0.0f)),
        std::unique_ptr<QEN::QC_BASE>(CreateBotSleep(&slept, &callback, 5.0f, 4.0f)),
    };
    animators[0]->HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, Param(callback));
    animators[1]->HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, Param(callback));
    for (auto& animator : animators)
    {
        EXPECT_EQ(SendTick(*animator), 0);
        EXPECT_EQ(SendSkip(*animator), 0) << animator->name;
    }
    EXPECT_EQ(moved.position.x, 9.0f);
    EXPECT_EQ(quad.mesh.GetColor().ToARGB(), 0xFF00FF00u);
    EXPECT_EQ(slept, 4.0f);
    EXPECT_EQ(done, 3);
    for (auto& animator : animators)
    {
        // A second skip must not fire the completion again, and the tick after it reports the end
        // without firing either.
        EXPECT_EQ(SendSkip(*animator), 0);
        EXPECT_EQ(SendTick(*animator), MSG_FINISHED) << animator->name;
    }
    EXPECT_EQ(done, 3) << "each completion fires once";
}

TEST_F(Animator, ColorSteps)
{
    struct Case
    {
        uint32_t from;
        uint32_t to;
        std::vector<uint32_t> steps;
    };
    // At a quarter, 255 * 0.25 = 63.75 becomes 63 or 0x3F. The sum of start and change is what
    // gets truncated, not the change alone: the falling red is 255 - 63.75 = 191.25, so 191 or
    // 0xBF, where a truncated change would give 192.
    const Case cases[] = {
        {0xFF000000u, 0xFFFF0000u, {0xFF000000u, 0xFF3F0000u, 0xFF7F0000u, 0xFFBF0000u}},
        // Falling, rising and mixed channels, truncated toward zero.
        {0x10FF0000u, 0xFF00FF80u, {0x10FF0000u, 0x4BBF3F20u, 0x877F7F40u, 0xC33FBF60u}},
    };
    for (const Case& c : cases)
    {
        Quad quad(c.from);
        int done = 0;
        QCCallback callback = Counter(done);
        std::unique_ptr<QEN::QC_BASE> fade(CreateBotColor(&quad.mesh, 1.0f, QS_COLOR(c.to), 0.0f));
        fade->HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, Param(callback));
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            EXPECT_EQ(SendTick(*fade), 0);
            for (const QS_VERTEX& v : quad.vertices)
                EXPECT_EQ(v.color.ToARGB(), c.steps[i]) << std::hex << c.from << " step " << i;
        }
        EXPECT_EQ(done, 0);
        // The fifth tick, at fraction 1, already ends the fade, one frame earlier than a move of
        // the same time.
        EXPECT_EQ(SendTick(*fade), MSG_FINISHED);
        EXPECT_EQ(quad.mesh.GetColor().ToARGB(), c.to);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(Animator, ColorDelayTakesTheStartWhenItRunsOut)
{
    Quad quad(0xFF000000u);
    std::unique_ptr<QEN::QC_BASE> fade(CreateBotColor(&quad.mesh, 1.0f, QS_COLOR(0xFFFF0000u), 0.5f));
    EXPECT_EQ(SendTick(*fade), 0);
    quad.mesh.SetColor(QS_COLOR(0xFF800000u));
    EXPECT_EQ(SendTick(*fade), 0);
    EXPECT_EQ(SendTick(*fade), 0);
    EXPECT_EQ(quad.mesh.GetColor().ToARGB(), 0xFF800000u);
    EXPECT_EQ(SendTick(*fade), 0);
    EXPECT_EQ(quad.mesh.GetColor().r, 159) << "127 * 0.25 + 128, truncated";
}

TEST_F(Animator, ColorWithoutTimeEndsAtOnce)
{
    Quad quad(0xFF000000u);
    SetFrame(0.0f);
    std::unique_ptr<QEN::QC_BASE> fade(CreateBotColor(&quad.mesh, 0.0f, QS_COLOR(0x80FFFFFFu), 0.0f));
    // Neither a fade time nor a frame time is given, and the end colour still arrives in the first
    // tick; a move of time 0 would take a second.
    EXPECT_EQ(SendTick(*fade), MSG_FINISHED);
    EXPECT_EQ(quad.mesh.GetColor().ToARGB(), 0x80FFFFFFu);
}

TEST_F(Animator, SleepWaitsThenWritesAndCompletes)
{
    struct Case
    {
        bool withTarget;
        bool withCallback;
        float time;
        int endsAt;
    };
    // With frames of 0.25 s a sleep ends in the tick that brings its elapsed time up to the given
    // time: 1.0 on the fourth, 0.3 on the second at 0.5, and 0 on the first. Target and callback
    // are optional independently of each other.
    const Case cases[] = {
        {false, true, 1.0f, 4}, {true, true, 1.0f, 4},   {true, false, 0.3f, 2},
        {true, true, 0.0f, 1},  {false, false, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        float target = -1.0f;
        int done = 0;
        QCCallback callback = Counter(done);
        std::unique_ptr<QEN::QC_BASE> sleep(
            CreateBotSleep(c.withTarget ? &target : nullptr, c.withCallback ? &callback : nullptr, c.time, 6.0f));
        int endedAt = 0;
        for (int frame = 1; frame <= 8 && !endedAt; ++frame)
        {
            if (SendTick(*sleep) == MSG_FINISHED)
            {
                endedAt = frame;
            }
            else
            {
                EXPECT_EQ(target, -1.0f) << "written only at the end";
            }
        }
        EXPECT_EQ(endedAt, c.endsAt) << "time " << c.time;
        EXPECT_EQ(target, c.withTarget ? 6.0f : -1.0f);
        EXPECT_EQ(done, c.withCallback ? 1 : 0);
    }
}

TEST_F(Animator, TransformTweenToTheAbsoluteEnd)
{
    QS_TRANSFORM3 holder;
    QS_TRANSFORM3 target;
    target.parent = &holder;
    QS_TRANSFORM3 parent;
    // The end's absolute values fold the parent in: x is 10 * 2 + 100 = 120, y is 20 * 2 = 40 and
    // the scale is 2, 2, 1.
    parent.SetPosition(100, 0, 0);
    parent.SetScale(2, 2, 1);
    QS_TRANSFORM3 end;
    end.parent = &parent;
    end.SetPosition(10, 20, 0);
    end.SetRotation(0, 0, 1);
    end.SetHotSpot(4, 8, 0);
    QEN::QC_BOT_TRANSFORM tween(&target, end, 1.0f, 0.0f);
    int started = 0;
    int finished = 0;
    tween.SetStartCallback(Counter(started));
    EXPECT_EQ(started, 1) << "no delay: the start callback fires when it is set";
    tween.SetFinishCallback(Counter(finished));
    parent.SetPosition(0, 0, 0);

    // The first tick already counts its 0.25 s, so the target stands a quarter of the way along,
    // where a move would still be at its start.
    EXPECT_EQ(SendTick(tween), 0);
    EXPECT_FLOAT_EQ(target.position.x, 30.0f) << "the end was taken at construction: 10 * 2 + 100";
    EXPECT_FLOAT_EQ(target.position.y, 10.0f);
    EXPECT_FLOAT_EQ(target.scale.x, 1.25f);
    EXPECT_FLOAT_EQ(target.scale.z, 1.0f);
    EXPECT_FLOAT_EQ(target.rotation.z, 0.25f);
    EXPECT_FLOAT_EQ(target.hotSpot.y, 2.0f);
    EXPECT_EQ(SendTick(tween), 0);
    EXPECT_EQ(SendTick(tween), 0);
    EXPECT_EQ(SendTick(tween), 0);
    EXPECT_EQ(target.position.x, 120.0f) << "t of exactly 1 is the end";
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(SendTick(tween), MSG_FINISHED);
    EXPECT_EQ(target.position.y, 40.0f);
    EXPECT_EQ(target.scale.x, 2.0f);
    // The hot spot is taken as given; the parent's scale of 2 would have made it 8.
    EXPECT_EQ(target.hotSpot.x, 4.0f);
    EXPECT_EQ(target.parent, &holder) << "the parent is never changed";
    EXPECT_EQ(finished, 1);
}

TEST_F(Animator, TransformDelayTakesTheStartAndFiresTheStartCallback)
{
    QS_TRANSFORM3 target;
    QS_TRANSFORM3 end;
    end.SetPosition(100, 0, 0);
    QEN::QC_BOT_TRANSFORM tween(&target, end, 1.0f, 0.5f);
    int started = 0;
    tween.SetStartCallback(Counter(started));
    EXPECT_EQ(started, 0);
    EXPECT_EQ(SendTick(tween), 0);
    // The start is taken when the delay runs out, in the second tick: from 20, a quarter of the
    // remaining 80 gives 40.
    target.SetPosition(20, 0, 0);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(SendTick(tween), 0);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(target.position.x, 20.0f);
    EXPECT_EQ(SendTick(tween), 0);
    EXPECT_FLOAT_EQ(target.position.x, 40.0f);
}

TEST_F(Animator, TransformSkipFinishesOnce)
{
    QS_TRANSFORM3 target;
    QS_TRANSFORM3 end;
    end.SetPosition(7, 7, 7);
    QEN::QC_BOT_TRANSFORM tween(&target, end, 3.0f, 2.0f);
    int finished = 0;
    QCCallback callback = Counter(finished);
    tween.HandleMessage(MSG_SET_COMPLETION_EVENT, 0, 0, 0, Param(callback));
    EXPECT_EQ(SendSkip(tween), 0);
    EXPECT_EQ(target.position.z, 7.0f);
    EXPECT_EQ(finished, 1);
    // Moved away from the end on purpose: the finishing tick must not write the target again.
    target.SetPosition(0, 0, 0);
    EXPECT_EQ(SendTick(tween), MSG_FINISHED);
    EXPECT_EQ(target.position.z, 0.0f) << "the target was dropped";
    EXPECT_EQ(finished, 1);
}

TEST_F(Animator, SwingAroundTheRestValue)
{
    // 1 / 128 is exact in binary, so 128 frames add up to exactly one second and the tick count
    // has no rounding in it.
    const float frame = 1.0f / 128.0f;
    SetFrame(frame);
    float value = 50.0f;
    // Speed 3 / 0.03 = 100, lost at 100 per second: the swing lasts one second.
    QEN::QC_BOT_SWING swing(&value, 3.0f, 0.03f, 100.0f);
    // Counts the ticks before the one that reports the end, so a swing of one second gives 128 and
    // ends on the 129th.
    int ticks = 0;
    float widest = 0.0f;
    while (SendTick(swing) != MSG_FINISHED && ticks < 1000)
    {
        ++ticks;
        widest = std::max(widest, std::fabs(value - 50.0f));
    }
    EXPECT_EQ(ticks, 128);
    EXPECT_EQ(value, 50.0f) << "the rest value is restored";
    EXPECT_GT(widest, 1.0f);
    EXPECT_LT(widest, 6.0f);
}

TEST_F(Animator, SwingEndsAtOnceWithoutPeriodOrOnSkip)
{
    float value = 5.0f;
    // The rest value 5 is read at construction. A period of 0 leaves nothing to swing, so the
    // first tick puts the 5 back over the 9 written since.
    QEN::QC_BOT_SWING still(&value, 3.0f, 0.0f, 1.0f);
    value = 9.0f;
    EXPECT_EQ(SendTick(still), MSG_FINISHED);
    EXPECT_EQ(value, 5.0f);

    QEN::QC_BOT_SWING swing(&value, 3.0f, 0.1f, 1.0f);
    EXPECT_EQ(SendTick(swing), 0);
    EXPECT_NE(value, 5.0f);
    EXPECT_EQ(SendSkip(swing), 0);
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(SendTick(swing), MSG_FINISHED);
}

namespace
{
// A window's show list: the completion of its sleep shows the window again, which refills the list.
struct Window
{
    QCObjectList shows;
    int shown = 0;
    QCCallback notice = QCCallback(&Window::OnShown, "shown", 0);

    void Show()
    {
        // When called from OnShown this runs inside the list's own Tick, so it empties the list
        // that is being walked, including the sleep whose completion is under way.
        shows.Clear();
        shows.Add(CreateBotSleep(nullptr, &notice, 0.5f, 0.0f));
    }
    static int32_t OnShown(intptr_t self)
    {
        Window* window = reinterpret_cast<Window*>(self);
        // Only the first completion refills the list; otherwise each sleep would start the next
        // and the list would never be empty.
        if (++window->shown == 1)
            window->Show();
        return 0;
    }
    // Members are destroyed in reverse order, notice before shows, so the list is emptied here
    // while the callback its sleeps point to still exists.
    ~Window() { shows.Clear(); }
};
} // namespace

TEST_F(Animator, CompletionThatRefillsItsOwnList)
{
    Window window;
    // OnShown turns this argument back into the window, so it must be set before a sleep can
    // complete, and the window must not move.
    window.notice.boundArgument = reinterpret_cast<intptr_t>(&window);
    window.Show();
    // This long sleep cannot end within the test, so the count of 1 below shows that the refill
    // removed it.
    window.shows.Add(CreateBotSleep(nullptr, nullptr, 5.0f, 0.0f));
    window.shows.Tick();
    window.shows.Tick();
    EXPECT_EQ(window.shown, 1);
    EXPECT_EQ(window.shows.GetCount(), 1u) << "only the new sleep is left";
    window.shows.Tick();
    window.shows.Tick();
    EXPECT_EQ(window.shown, 2);
    EXPECT_TRUE(window.shows.IsEmpty());
}
