/*
 * Checks sprite-sheet animation by stepping it with a frame time the tests choose and reading the
 * visible cell back from the texture coordinates. The time step is a global of the application, so
 * a scoped helper sets and restores it. An update adds time times speed to an accumulator and
 * steps once that reaches a whole cell. The play flags then decide which cell follows and when
 * playback stops. The loading tests use a renderer without a device, which the fixture publishes
 * through the engine's global pointer.
 */
#include "SpriteTestSupport.h"

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteAnimation.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <string>

namespace
{
// Sets the frame delta for the test and puts it back afterwards.
class FrameDelta
{
public:
    // The initialiser saves the old value before the body overwrites it. The delta is shared by
    // the whole program, so without the restore in the destructor a test would change the timing
    // of those that run after it.
    explicit FrameDelta(float seconds) : m_saved(QCApplication::FrameDelta) { QCApplication::FrameDelta = seconds; }
    ~FrameDelta() { QCApplication::FrameDelta = m_saved; }

private:
    float m_saved;
};

// The column of the cell shown, from the texture coordinates of vertex 0 of a cols x 1 sheet.
int ShownColumn(const QEN::G_ANIMATION& animation, int cols)
{
    // A flipped cell has its larger u at vertex 0, so the smaller of the two is taken as the left
    // edge. Column 2 of 4 gives 0.5 * 4 = 2, flipped or not. Rounding absorbs the float error that
    // truncation would turn into the column before.
    return static_cast<int>(std::lround(std::fmin(animation.vertices[0].u, animation.vertices[1].u) * cols));
}

// Plays up to shows cells (each update advances one) and lists them; "|" once it has stopped.
std::string PlayPattern(QEN::G_ANIMATION& animation, int shows)
{
    // The result has one digit per update, so a cell held too long or skipped shows up in the
    // string. "?" marks an update that did not step while the animation still claimed to play. The
    // expected "0123|" also fixes when playback ends: the update that shows the last cell is the
    // one that stops it, as a further update would add another character.
    std::string seen;
    animation.Play(0);
    for (int i = 0; i < shows && animation.IsPlaying(); ++i)
    {
        if (!animation.Update())
        {
            seen += "?";
            break;
        }
        seen += std::to_string(ShownColumn(animation, animation.GetGrid().x));
    }
    if (!animation.IsPlaying())
    {
        seen += "|";
        const int stoppedOn = ShownColumn(animation, animation.GetGrid().x);
        EXPECT_FALSE(animation.Update()) << "a stopped animation does not step";
        EXPECT_EQ(ShownColumn(animation, animation.GetGrid().x), stoppedOn);
    }
    return seen;
}

class AnimationTest : public ::testing::Test
{
protected:
    // The body runs after m_renderer has been built, so the global never points to an unfinished
    // renderer. The destructor clears it before m_renderer is destroyed.
    AnimationTest() { QEN::gRenderer = &m_renderer; }
    ~AnimationTest() override { QEN::gRenderer = nullptr; }

    pugi::xml_node Element(const std::string& xml)
    {
        // The node returned is a handle into m_document. The next call loads new content there, so
        // a node must be used before Element is called again. EXPECT is used because ASSERT cannot
        // return from a function that yields a value.
        EXPECT_TRUE(m_document.load_string(xml.c_str())) << xml;
        return m_document.first_child();
    }

    // Without a device: real texture sizes, nothing drawn.
    QCRenderer m_renderer;
    spritetest::Repository m_files;
    pugi::xml_document m_document;
};
} // namespace

// The play patterns on a sheet of frames 0..3.
TEST(AnimationPatterns, Table)
{
    // The flag reverese works as the rows show: set runs from 0 upwards, clear starts at the last
    // frame. Ping pong does not repeat the cell at a turn, so a round of four frames has six
    // cells, 012321, and twelve updates show two rounds. Without loop, ping pong goes there and
    // back once and stops on the cell it started from.
    const struct Case
    {
        bool loop;
        bool pingPong;
        bool reverese;
        const char* cells;
    } cases[] = {
        {true, false, true, "012301230123"}, {true, false, false, "321032103210"}, {true, true, true, "012321012321"},
        {true, true, false, "321012321012"}, {false, false, true, "0123|"},        {false, false, false, "3210|"},
        {false, true, true, "0123210|"},     {false, true, false, "3210123|"},
    };
    FrameDelta delta(1.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("loop ") + (c.loop ? "yes" : "no") + ", ping pong " + (c.pingPong ? "yes" : "no") +
                     ", reverese " + (c.reverese ? "set" : "clear"));
        QEN::G_ANIMATION animation;
        animation.SetGrid(4, 1);
        animation.SetFrameCount(4);
        animation.SetLoop(c.loop);
        animation.SetPingPong(c.pingPong);
        animation.SetReverese(c.reverese);
        EXPECT_EQ(PlayPattern(animation, 12), c.cells);
    }
}

TEST(AnimationPatterns, FewerFramesThanCells)
{
    // At the default speed 1.5 s is enough for a step, and an update takes one step at most,
    // however much time is left over.
    FrameDelta delta(1.5f);
    QEN::G_ANIMATION animation;
    animation.SetGrid(4, 1);
    // The turn comes at the frame count, not at the grid's edge: column 3 never appears. Direction
    // is left at its default, which counts upwards.
    animation.SetFrameCount(3);
    animation.SetLoop(false);
    animation.SetPingPong(true);
    EXPECT_EQ(PlayPattern(animation, 12), "01210|");
}

TEST(AnimationTiming, AccumulatorDelayAndRestart)
{
    // 10 fps at 0.04 s a frame: 0.4 per frame, a cell every third frame, the remainder dropped.
    {
        FrameDelta delta(0.04f);
        QEN::G_ANIMATION animation;
        animation.SetGrid(4, 1);
        animation.SetFrameCount(4);
        animation.SetSpeed(10);
        animation.Play(0);
        std::string steps;
        for (int i = 0; i < 9; ++i)
            steps += animation.Update() ? "x" : ".";
        // The accumulator goes 0.4, 0.8, 1.2, steps and starts again at 0. If the 0.2 were carried
        // over, the second step would come after two frames instead of three.
        EXPECT_EQ(steps, "..x..x..x");
        // A step shows the current frame and then moves the counter on. Three steps have shown 0,
        // 1 and 2, so the counter already reads 3.
        EXPECT_EQ(animation.GetFrame(), 3);
        EXPECT_FLOAT_EQ(animation.GetAccumulator(), 0);
    }
    // A delay of 0.5 s holds the first cell; the frame in which it runs out goes on.
    {
        FrameDelta delta(0.125f);
        QEN::G_ANIMATION animation;
        animation.SetGrid(4, 1);
        animation.SetFrameCount(4);
        animation.SetSpeed(10);
        animation.Play(0.5f);
        std::string steps;
        for (int i = 0; i < 6; ++i)
            steps += animation.Update() ? "x" : ".";
        // Four frames of 0.125 s use up the delay exactly. The fourth is also counted as playing
        // time, and 0.125 * 10 = 1.25 is enough for a step, so three updates are held and the next
        // three show cells 0, 1 and 2.
        EXPECT_EQ(steps, "...xxx");
        EXPECT_EQ(ShownColumn(animation, 4), 2);

        // Stop keeps the cell; Play restarts from the first.
        animation.Stop();
        EXPECT_FALSE(animation.Update());
        EXPECT_EQ(ShownColumn(animation, 4), 2);
        animation.Play(0);
        EXPECT_EQ(ShownColumn(animation, 4), 0);
        EXPECT_EQ(animation.GetFrame(), 0);
        // Play has already put cell 0 on show, and the first step shows it again before the
        // counter moves. The step counts although the picture does not change.
        EXPECT_TRUE(animation.Update());
        EXPECT_EQ(ShownColumn(animation, 4), 0);
    }
    // No time, no step.
    {
        FrameDelta delta(0.0f);
        QEN::G_ANIMATION animation;
        animation.SetSpeed(100);
        animation.Play(0);
        EXPECT_FALSE(animation.Update());
    }
}

TEST(AnimationCells, FramesWrapAndFlip)
{
    QEN::G_ANIMATION animation;
    EXPECT_EQ(animation.GetGrid().x, 1);
    EXPECT_EQ(animation.GetFrameCount(), 1);
    EXPECT_EQ(animation.renderState.value & 0x18000u, 0u) << "clamped addressing";
    animation.SetGrid(2, 1);
    animation.SetFrameCount(2);
    animation.SetFlip(true);
    animation.SetFrame(1);
    // Frame 1 of two covers u from 0.5 to 1. Flipping swaps the left and right edges and leaves v
    // as it was.
    EXPECT_FLOAT_EQ(animation.vertices[0].u, 1.0f);
    EXPECT_FLOAT_EQ(animation.vertices[1].u, 0.5f);
    EXPECT_FLOAT_EQ(animation.vertices[0].v, 0.0f);
    EXPECT_FLOAT_EQ(animation.vertices[2].v, 1.0f);
    animation.SetFrame(-1);
    EXPECT_EQ(animation.GetFrame(), 1) << "negative frames wrap into the sheet";
}

TEST_F(AnimationTest, LoadsFromXml)
{
    {
        QEN::G_ANIMATION animation;
        // Without an ANIMATION element Load reports failure, yet the file name and size read
        // before that point stay in the object.
        EXPECT_FALSE(animation.Load(Element("<a><FILE>big.tga</FILE><SIZE>10 20</SIZE></a>")));
        EXPECT_EQ(animation.GetTextureFile(), "big.tga") << "the sprite part is loaded";
        EXPECT_FLOAT_EQ(animation.GetWidth(), 10);
        EXPECT_FALSE(animation.Load(pugi::xml_node()));
    }
    {
        QEN::G_ANIMATION animation;
        ASSERT_TRUE(animation.Load(
            Element("<a><FILE>big.tga</FILE><ANIMATION grid='4 4' frames='13' fps='12.5' loop='no' ping_pong='Yes' "
                    "reverese='false' flip='T'/></a>")));
        EXPECT_FALSE(animation.IsLoop());
        EXPECT_TRUE(animation.IsPingPong());
        EXPECT_FALSE(animation.IsReverese());
        EXPECT_TRUE(animation.IsFlip());
        EXPECT_FLOAT_EQ(animation.GetSpeed(), 12.5f);
        EXPECT_EQ(animation.GetFrameCount(), 13);
        // Load merely notes the file name; the texture comes with this call. Then the cell size
        // can be worked out: 256 / 4 = 64.
        animation.ReloadTexture();
        ASSERT_TRUE(animation.HasRealTexture());
        EXPECT_FLOAT_EQ(animation.GetWidth(), 64) << "the cell size follows the real texture";
        EXPECT_FLOAT_EQ(animation.GetHeight(), 64);
        // Frames wrap at the frame count of 13, not at the 16 cells of the grid. Frame 12 is row
        // 12 / 4 = 3, column 0, so its top is at v = 3 / 4.
        animation.SetFrame(13);
        EXPECT_EQ(animation.GetFrame(), 0);
        animation.SetFrame(12);
        EXPECT_FLOAT_EQ(animation.vertices[0].v, 0.75f);
        EXPECT_FLOAT_EQ(animation.vertices[1].u, 0.0f) << "flipped";

        QEN::G_ANIMATION copy(animation);
        EXPECT_EQ(copy.GetFrame(), 12);
        EXPECT_EQ(copy.GetFrameCount(), 13);
        EXPECT_FLOAT_EQ(copy.vertices[0].v, 0.75f) << "the copy shows the same cell";
        // The copy holds a reference of its own, so either object can go without taking the
        // texture from the other.
        EXPECT_EQ(m_files.References("big.tga"), 2);
        QEN::G_ANIMATION assigned;
        assigned = animation;
        EXPECT_FLOAT_EQ(assigned.GetWidth(), 64);
        EXPECT_EQ(assigned.GetGrid().y, 4);
        EXPECT_FLOAT_EQ(assigned.vertices[2].v, 1.0f);
    }
    // A grid or frame count of 0 or nonsense is taken as 1: whole texture, no division by zero.
    {
        QEN::G_ANIMATION animation;
        ASSERT_TRUE(animation.Load(Element("<a><FILE>big.tga</FILE><ANIMATION grid='0 0' frames='0'/></a>")));
        EXPECT_EQ(animation.GetGrid().x, 1);
        EXPECT_EQ(animation.GetGrid().y, 1);
        EXPECT_EQ(animation.GetFrameCount(), 1);
        animation.ReloadTexture();
        EXPECT_FLOAT_EQ(animation.GetWidth(), 256);
        FrameDelta delta(2.0f);
        animation.Play(0);
        // With a single frame the step leads back to frame 0 and still returns true, so the result
        // means that a step was taken, not that the cell changed.
        EXPECT_TRUE(animation.Update());
        EXPECT_TRUE(animation.Update());
        EXPECT_EQ(animation.GetFrame(), 0);
        EXPECT_FLOAT_EQ(animation.vertices[2].u, 1.0f);
    }
}
