/*
 * Tests the renderer's frame pairing, clearing, transforms, letterboxing and device reset. Tests
 * that draw build a RenderTestScreen, queue plain coloured quads between BeginFrame() and
 * EndFrame() and read the back buffer while the frame is open. Return codes carry much of the
 * contract: 1 for an opened frame, 0 for a closed one, -1 for a call out of turn or without a
 * device, and -110 when the device had to be reset instead.
 */
#include "RenderTestScreen.h"

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
const uint32_t kUntextured = 0x2002;

TEST(Renderer, FramesOpenAndCloseInPairs)
{
    RenderTestScreen screen;
    ASSERT_EQ(screen.initResult, 1);
    QCRenderer& r = screen.Renderer();
    EXPECT_EQ(QCRenderer::Instance(), &r);
    // No frame is open yet, so there is nothing to close. A second BeginFrame() is refused in the
    // same way and leaves the first frame open.
    EXPECT_EQ(r.EndFrame(), -1);
    EXPECT_EQ(r.BeginFrame(), 1);
    EXPECT_EQ(r.BeginFrame(), -1);
    EXPECT_EQ(r.EndFrame(), 0);
    EXPECT_EQ(r.EndFrame(), -1);
    EXPECT_EQ(r.BeginFrame(), 1);
    EXPECT_EQ(r.EndFrame(), 0);
}

TEST(Renderer, ClearsToTheClearColour)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    ASSERT_EQ(r.BeginFrame(), 1);
    // No clear colour was set yet, so this is the renderer's default.
    EXPECT_EQ(screen.Pixel(500, 400), 0x444444u);
    r.EndFrame();
    r.SetClearColor(0xFF102030u);
    ASSERT_EQ(r.BeginFrame(), 1);
    EXPECT_EQ(screen.Pixel(0, 0), 0x102030u);
    EXPECT_EQ(screen.Pixel(1023, 767), 0x102030u);
    r.EndFrame();
}

TEST(Renderer, PlaneZeroMapsOneToOneOntoPixels)
{
    struct Case
    {
        uint32_t argb;
        int x, y;
        bool inside;
    };
    // A 50 x 40 rectangle at (100, 200): inside near each corner, outside just beyond each edge.
    const Case cases[] = {
        {0xFFFF0000u, 101, 201, true},  {0xFF00FF00u, 148, 238, true},  {0xFF0000FFu, 101, 238, true},
        {0xFFFF0000u, 98, 220, false},  {0xFF00FF00u, 152, 220, false}, {0xFF0000FFu, 120, 198, false},
        {0xFFFFFF00u, 120, 242, false},
    };
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    r.SetClearColor(0xFF000000u);
    for (const Case& c : cases)
    {
        ASSERT_EQ(r.BeginFrame(), 1);
        TestQuad(100, 200, 50, 40, c.argb).Draw(r, nullptr, kUntextured);
        EXPECT_EQ(screen.Pixel(c.x, c.y), c.inside ? (c.argb & 0xFFFFFFu) : 0u)
            << std::hex << c.argb << std::dec << " at " << c.x << "," << c.y;
        r.EndFrame();
    }
}

TEST(Renderer, WorldTransformMovesLaterMeshes)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    r.SetClearColor(0xFF000000u);
    ASSERT_EQ(r.BeginFrame(), 1);
    QS_TRANSFORM3 t;
    t.SetPosition(300.0f, 100.0f, 0.0f);
    t.SetScale(2.0f, 2.0f, 1.0f);
    // The quad's edges 0 and 10 land on 300 + 0 * 2 = 300 and 300 + 10 * 2 = 320 in x, and on 100
    // and 120 in y. So 318 is inside, 322 is outside, and the untransformed place at (5, 5) stays
    // clear.
    r.SetWorldTransform(t);
    TestQuad(0, 0, 10, 10, 0xFFFFFFFFu).Draw(r, nullptr, kUntextured);
    EXPECT_EQ(screen.Pixel(301, 101), 0xFFFFFFu);
    EXPECT_EQ(screen.Pixel(318, 118), 0xFFFFFFu);
    EXPECT_EQ(screen.Pixel(322, 110), 0u);
    EXPECT_EQ(screen.Pixel(5, 5), 0u);
    r.EndFrame();
}

TEST(Renderer, LetterboxesTheLogicalScreenIntoADesktopSizedBackBuffer)
{
    struct Probe
    {
        int x, y;
        uint32_t expected;
    };
    struct Case
    {
        int desktopWidth, desktopHeight;
        std::vector<Probe> probes;
    };
    const uint32_t red = 0xFF0000u, green = 0x00FF00u;
    const Case cases[] = {
        // Scale 1080 / 768 = 1.40625: the image is 1440 wide with bars of 240 at the sides.
        {1920,
         1080,
         {{5, 540, 0u},
          {236, 540, 0u},
          {244, 540, red},
          {956, 540, red},
          {964, 540, green},
          {1676, 540, green},
          {1684, 540, 0u},
          {1915, 540, 0u},
          {600, 2, red},
          {1300, 1077, green}}},
        // Scale 1: the image is 768 high with bars of 128 above and below.
        {1024,
         1024,
         {{512, 5, 0u}, {512, 124, 0u}, {100, 132, red}, {900, 891, green}, {512, 899, 0u}, {512, 1020, 0u}}},
        // The desktop size itself: no bars.
        {1024, 768, {{1, 1, red}, {510, 384, red}, {514, 384, green}, {1022, 766, green}}},
    };
    for (const Case& c : cases)
    {
        RenderTestScreen screen(c.desktopWidth, c.desktopHeight);
        // The desktop size must be in place before the display mode is set, and it matches the
        // window just made, so the bars fall where the probes expect them.
        QEN::gDesktopWidth = c.desktopWidth;
        QEN::gDesktopHeight = c.desktopHeight;
        QCRenderer& r = screen.Renderer();
        r.SetDisplayMode(1024, 768, true, true);
        r.SetClearColor(0xFF000000u);
        ASSERT_EQ(r.BeginFrame(), 1);
        TestQuad(0, 0, 512, 768, 0xFFFF0000u).Draw(r, nullptr, kUntextured);
        // At 1920 x 1080 the seam at logical x = 512 lands on 240 + 512 * 1.40625 = 960. The
        // probes there stand 4 pixels to each side, so rounding at the seam cannot change the
        // answer.
        TestQuad(512, 0, 512, 768, 0xFF00FF00u).Draw(r, nullptr, kUntextured);
        for (const Probe& p : c.probes)
            EXPECT_EQ(screen.Pixel(p.x, p.y), p.expected)
                << c.desktopWidth << "x" << c.desktopHeight << " at " << p.x << "," << p.y;
        r.EndFrame();
    }
}

int gResets = 0;

int32_t CountReset(intptr_t)
{
    ++gResets;
    return 1;
}

TEST(Renderer, ResetsWhenItsDeviceIsNoLongerCurrent)
{
    QCCallback resetSlot(CountReset, "reset", 0);
    // Installed before the screen is built, because starting the renderer already counts one
    // reset.
    QCApplication::DeviceResetCallback = &resetSlot;
    gResets = 0;
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    EXPECT_EQ(gResets, 1);
    // The same mode again changes nothing; another mode resets the device.
    r.SetDisplayMode(1024, 768, false, false);
    EXPECT_EQ(gResets, 1);
    r.SetDisplayMode(800, 600, false, false);
    EXPECT_EQ(gResets, 2);
    r.SetDisplayMode(1024, 768, false, false);
    EXPECT_EQ(gResets, 3);

    // SDL makes a new context current on creation, which takes the renderer's own context out of
    // use.
    SDL_GLContext other = SDL_GL_CreateContext(screen.Window());
    ASSERT_NE(other, nullptr) << SDL_GetError();
    // This call restores the device and reports it without opening a frame, so the next
    // BeginFrame() can return 1 rather than -1.
    EXPECT_EQ(r.BeginFrame(), -110);
    EXPECT_EQ(gResets, 4);
    // resetSlot is local, so the global pointer must not outlive this test.
    QCApplication::DeviceResetCallback = nullptr;
    r.SetClearColor(0xFF000000u);
    ASSERT_EQ(r.BeginFrame(), 1);
    TestQuad(10, 10, 20, 20, 0xFF00FF00u).Draw(r, nullptr, kUntextured);
    EXPECT_EQ(screen.Pixel(20, 20), 0x00FF00u);
    EXPECT_EQ(r.EndFrame(), 0);
    SDL_GL_DeleteContext(other);
}

TEST(Renderer, WithoutADeviceEveryCallIsHarmless)
{
    QCRenderer r;
    // Without a window Init() fails, and the frame calls after it answer -1.
    EXPECT_EQ(r.Init(nullptr, 0.0f), -1);
    EXPECT_EQ(r.BeginFrame(), -1);
    TestQuad(0, 0, 10, 10, 0xFFFFFFFFu).Draw(r, nullptr, kUntextured);
    r.Flush();
    EXPECT_EQ(r.EndFrame(), -1);
    EXPECT_EQ(r.GetDrawCallCount(), 0);
    // No default texture: a failed load answers null.
    EXPECT_EQ(r.LoadTextureFromFile("/nonexistent/image.png"), nullptr);
    // The texture object is still made and keeps its size, and it is released in the usual way.
    QCTexture* t = r.CreateTexture(8, 4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWidth(), 8);
    EXPECT_EQ(r.ReleaseTexture(t), 1);
}
} // namespace
