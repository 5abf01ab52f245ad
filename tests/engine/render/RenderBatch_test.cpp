/*
 * Draws meshes through the renderer's batch and checks both the pixels and the number of draw
 * calls. A drawing test opens a frame, queues meshes with a state word, reads pixels through the
 * test screen, which flushes the batch, and closes the frame. Pixel reads come before EndFrame()
 * because they look at the back buffer of the open frame. Textures are made by the renderer under
 * test and handed back to it before the screen goes away.
 */
#include "RenderTestScreen.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Alpha blending, triangle list; with texture and anisotropic filter; with texture and point filter.
const uint32_t kUntextured = 0x2002;
// Adds the texture flag 0x400 and the filter bits 0x30 to kUntextured; the next constant leaves
// the filter bits at 0.
const uint32_t kTextured = 0x2432;
const uint32_t kTexturedPoint = 0x2402;

// Makes a texture of one colour. The caller has to hand it back with ReleaseTexture().
QCTexture* SolidTexture(QCRenderer& r, uint32_t argb, int w = 4, int h = 4)
{
    QCTexture* t = r.CreateTexture(w, h);
    std::vector<uint32_t> pixels(static_cast<size_t>(w * h), argb);
    t->UploadPixels(pixels.data());
    return t;
}

TEST(RenderBatch, BlendsAndModulatesAsTheStateWordSays)
{
    struct Case
    {
        const char* name;
        uint32_t clear;
        uint32_t texel; // 0: no texture
        uint32_t vertex;
        uint32_t state;
        uint32_t expected;
    };
    // 0x80 / 255 is about 0.502. Half-transparent red over blue leaves 255 * 0.498 = 127 (0x7F) of
    // the blue. In the scaled additive case 0x80 * 0.502 gives 0x40, and the 0x40 already there
    // makes 0x80. Bit 0x4 adds to the target instead of covering it, and bit 0x1 beats the
    // blending bit 0x2.
    const Case cases[] = {
        {"opaque vertex colour", 0xFF000000u, 0, 0xFFFF0000u, kUntextured, 0xFF0000u},
        {"half transparent blends", 0xFF000000u, 0, 0x80FFFFFFu, kUntextured, 0x808080u},
        {"half transparent over blue", 0xFF0000FFu, 0, 0x80FF0000u, kUntextured, 0x80007Fu},
        {"additive adds", 0xFF404040u, 0, 0xFF402010u, kUntextured | 0x4, 0x806050u},
        {"additive scales by source alpha", 0xFF404040u, 0, 0x80804020u, kUntextured | 0x4, 0x806050u},
        {"blending forced off", 0xFF000000u, 0, 0x80FFFFFFu, kUntextured | 0x1, 0xFFFFFFu},
        {"no blending bit", 0xFF000000u, 0, 0x80FFFFFFu, 0x2000, 0xFFFFFFu},
        {"red texture shows red", 0xFF000000u, 0xFFFF0000u, 0xFFFFFFFFu, kTextured, 0xFF0000u},
        {"texture times vertex colour", 0xFF000000u, 0xFFFFFFFFu, 0xFF00FF00u, kTextured, 0x00FF00u},
        {"half transparent texel blends", 0xFF000000u, 0x80FF0000u, 0xFFFFFFFFu, kTextured, 0x800000u},
        {"texture without the texture bit", 0xFF000000u, 0xFFFF0000u, 0xFF0000FFu, kTextured & ~0x400u, 0x0000FFu},
    };
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    for (const Case& c : cases)
    {
        QCTexture* texture = c.texel != 0 ? SolidTexture(r, c.texel) : nullptr;
        r.SetClearColor(c.clear);
        ASSERT_EQ(r.BeginFrame(), 1);
        TestQuad(100, 100, 64, 64, c.vertex).Draw(r, texture, c.state);
        const uint32_t pixel = screen.Pixel(132, 132);
        // Blend rounding may differ between OpenGL implementations, so a channel may be off by 2.
        EXPECT_TRUE(NearColor(pixel, c.expected)) << c.name << ": " << std::hex << pixel;
        r.EndFrame();
        r.ReleaseTexture(texture);
    }
}

TEST(RenderBatch, BlendingReturnsWhenTheForcedOffBitIsCleared)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    r.SetClearColor(0xFF000000u);
    ASSERT_EQ(r.BeginFrame(), 1);
    // The first quad turns blending off; the second one must turn it back on, or its white would
    // stay unblended at 0xFFFFFF.
    TestQuad(0, 0, 10, 10, 0x80FFFFFFu).Draw(r, nullptr, kUntextured | 0x1);
    TestQuad(100, 100, 64, 64, 0x80FFFFFFu).Draw(r, nullptr, kUntextured);
    EXPECT_TRUE(NearColor(screen.Pixel(5, 5), 0xFFFFFFu));
    EXPECT_TRUE(NearColor(screen.Pixel(132, 132), 0x808080u)) << std::hex << screen.Pixel(132, 132);
    r.EndFrame();
}

TEST(RenderBatch, AddressingClampsOrRepeatsEachAxis)
{
    // 2 x 2 texels: red green / blue white. The quad shows u and v from 0 to 2; the probe sits at 1.25.
    struct Case
    {
        uint32_t bits;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x00000, 0xFFFFFFu}, // clamp u and v: last texel on both axes
        {0x08000, 0x0000FFu}, // wrap u: first column, last row
        {0x10000, 0x00FF00u}, // wrap v: last column, first row
        {0x18000, 0xFF0000u}, // wrap both
    };
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    QCTexture* t = r.CreateTexture(2, 2);
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    t->UploadPixels(texels);
    r.SetClearColor(0xFF000000u);
    for (const Case& c : cases)
    {
        ASSERT_EQ(r.BeginFrame(), 1);
        // The probe is (225 - 100) / 200 * 2 = 1.25 along both axes. Repeating takes 0.25, the
        // first texel; clamping stays at the edge, the last. Point filtering keeps texel colours
        // unmixed, so the comparisons are exact.
        TestQuad(100, 100, 200, 200, 0xFFFFFFFFu, 0, 0, 2, 2).Draw(r, t, kTexturedPoint | c.bits);
        EXPECT_EQ(screen.Pixel(225, 225), c.expected) << std::hex << c.bits;
        // The start of the quad is the first texel in every mode.
        EXPECT_EQ(screen.Pixel(110, 110), 0xFF0000u) << std::hex << c.bits;
        r.EndFrame();
    }
    // Clamp and repeat on the same texture in one frame: the mode follows every bind.
    ASSERT_EQ(r.BeginFrame(), 1);
    TestQuad(100, 100, 200, 200, 0xFFFFFFFFu, 0, 0, 2, 2).Draw(r, t, kTexturedPoint | 0x18000);
    TestQuad(400, 100, 200, 200, 0xFFFFFFFFu, 0, 0, 2, 2).Draw(r, t, kTexturedPoint);
    EXPECT_EQ(screen.Pixel(225, 225), 0xFF0000u);
    EXPECT_EQ(screen.Pixel(525, 225), 0xFFFFFFu);
    r.EndFrame();
    EXPECT_EQ(r.ReleaseTexture(t), 1);
}

TEST(RenderBatch, DrawCallsFollowStateTextureAndCapacity)
{
    struct Case
    {
        const char* name;
        int quads;
        bool alternateTextures;
        uint32_t flipOnOddQuads;
        int expectedCalls;
    };
    // A new batch starts when the texture or a compared state bit changes, or when the vertices no
    // longer fit. 2048 quads of 4 vertices make exactly 8192; one more quad would end at 8196. Bit
    // 0x40000 is left out of the state comparison, so flipping it costs no draw call.
    const Case cases[] = {
        {"one texture", 10, false, 0, 1},
        {"alternating textures", 10, true, 0, 10},
        {"multisampling bit alone", 10, false, 0x40000, 1},
        {"camera bit", 10, false, 0x20000, 10},
        {"additive bit", 10, false, 0x4, 10},
        {"8192 vertices fill one batch", 2048, false, 0, 1},
        {"the 8193rd vertex starts a new batch", 2049, false, 0, 2},
    };
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    QCTexture* a = SolidTexture(r, 0xFFFF0000u);
    QCTexture* b = SolidTexture(r, 0xFF00FF00u);
    for (const Case& c : cases)
    {
        ASSERT_EQ(r.BeginFrame(), 1);
        for (int i = 0; i < c.quads; ++i)
        {
            const bool odd = (i % 2) == 1;
            // Columns repeat after 100 quads, so x stays at 990 or less. Exclusive-or flips the
            // chosen bit on odd quads only, which makes neighbours differ every time.
            TestQuad(static_cast<float>(i % 100) * 10.0f, 50, 8, 8, 0xFFFFFFFFu)
                .Draw(r, c.alternateTextures && odd ? b : a, kTextured ^ (odd ? c.flipOnOddQuads : 0u));
        }
        // EndFrame() sends the last open batch, so the count is complete only afterwards. It
        // starts again for each frame.
        EXPECT_EQ(r.EndFrame(), 0);
        EXPECT_EQ(r.GetDrawCallCount(), c.expectedCalls) << c.name;
    }
    r.ReleaseTexture(a);
    r.ReleaseTexture(b);
}

TEST(RenderBatch, LaterMeshesInABatchKeepTheirOwnVertices)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    r.SetClearColor(0xFF000000u);
    ASSERT_EQ(r.BeginFrame(), 1);
    // Both quads use indices 0 to 3. In a shared batch the second quad's indices must be shifted
    // past the first four vertices, or the red quad would be drawn twice and the blue one not at
    // all.
    TestQuad(100, 100, 20, 20, 0xFFFF0000u).Draw(r, nullptr, kUntextured);
    TestQuad(300, 100, 20, 20, 0xFF0000FFu).Draw(r, nullptr, kUntextured);
    EXPECT_EQ(screen.Pixel(110, 110), 0xFF0000u);
    EXPECT_EQ(screen.Pixel(310, 110), 0x0000FFu);
    EXPECT_EQ(screen.Pixel(200, 110), 0u);
    r.EndFrame();
    EXPECT_EQ(r.GetDrawCallCount(), 1);
}

TEST(RenderBatch, MeshesThatCannotBeDrawnAreSkipped)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    r.SetClearColor(0xFF000000u);
    ASSERT_EQ(r.BeginFrame(), 1);
    TestQuad quad(100, 100, 20, 20, 0xFFFFFFFFu);
    // State word 0 draws nothing.
    quad.Draw(r, nullptr, 0);
    // An index beyond the mesh's own vertices.
    TestQuad bad = quad;
    // Four vertices allow indices 0 to 3. One bad index drops the whole mesh: no pixel is drawn
    // and no draw call counted.
    bad.indices[5] = 7;
    bad.Draw(r, nullptr, kUntextured);
    EXPECT_EQ(screen.Pixel(110, 110), 0u);
    EXPECT_EQ(r.GetDrawCallCount(), 0);
    // A triangle list without indices draws its vertices in order.
    const QS_VERTEX list[6] = {quad.vertices[0], quad.vertices[1], quad.vertices[2],
                               quad.vertices[0], quad.vertices[2], quad.vertices[3]};
    // The same two triangles as TestQuad's indices 0 1 2 0 2 3, spelled out as six vertices.
    r.DrawPrimitives(list, nullptr, QS_RENDER_STATE(kUntextured), 6, nullptr, 0);
    EXPECT_EQ(screen.Pixel(110, 110), 0xFFFFFFu);
    r.EndFrame();
    EXPECT_EQ(r.GetDrawCallCount(), 1);
}

TEST(RenderBatch, PrimitiveKindsDrawPointsLinesAndTriangles)
{
    struct Case
    {
        const char* name;
        uint32_t kind;
        int vertexCount;
        int probeX, probeY;
        int expectedCalls;
    };
    // Vertices: a point, then the end of a line, then the rest of a triangle.
    const Case cases[] = {
        {"points", 0, 1, 300, 300, 1},
        {"lines", 1, 2, 350, 300, 1},
        {"triangles", 2, 3, 320, 310, 1},
        {"point sprites", 3, 1, 300, 300, 1},
        {"unknown kind draws nothing", 4, 3, 320, 310, 0},
    };
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    r.SetClearColor(0xFF000000u);
    QS_VERTEX v[3];
    // The half offsets put the vertices on pixel centres, so points and lines hit the probed
    // pixel.
    v[0].SetPosition(300.5f, 300.5f, 0.0f);
    v[1].SetPosition(400.5f, 300.5f, 0.0f);
    v[2].SetPosition(300.5f, 400.5f, 0.0f);
    for (QS_VERTEX& vertex : v)
        vertex.SetColor(0xFFFFFFFFu);
    for (const Case& c : cases)
    {
        ASSERT_EQ(r.BeginFrame(), 1);
        // The kind sits from bit 12 up: 2 << 12 with the blending bit is 0x2002, the same as
        // kUntextured.
        r.DrawPrimitives(v, nullptr, QS_RENDER_STATE(0x2 | (c.kind << 12)), c.vertexCount, nullptr, 0);
        EXPECT_EQ(screen.Pixel(c.probeX, c.probeY), c.expectedCalls ? 0xFFFFFFu : 0u) << c.name;
        // Outside the triangle: its slanted edge has x + y = 701 and this point has 710.
        EXPECT_EQ(screen.Pixel(330, 380), 0u) << c.name;
        r.EndFrame();
        EXPECT_EQ(r.GetDrawCallCount(), c.expectedCalls) << c.name;
    }
}

TEST(RenderBatch, SetRenderStateAnswersWhetherTheWordChanged)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    // After start-up the word is alpha blending with camera B.
    EXPECT_FALSE(r.SetRenderState(QS_RENDER_STATE(0x20002)));
    // Differs from the current word only in 0x40000, which is not compared.
    EXPECT_FALSE(r.SetRenderState(QS_RENDER_STATE(0x60002)));
    EXPECT_TRUE(r.SetRenderState(QS_RENDER_STATE(kTextured)));
    EXPECT_FALSE(r.SetRenderState(QS_RENDER_STATE(kTextured)));
}
} // namespace
