/*
 * Draws sprites, animations and plain quads into a real window and compares single pixels with the
 * colours expected there. The suite writes its pictures to disk, then opens one screen and one
 * repository that the tests share. A frame is begun before a test and ended after it, so drawing
 * and reading pixels both happen inside an open frame. Sample points lie a few pixels inside or
 * outside an expected edge, which proves size and position without depending on how the edge
 * itself is rasterised.
 */
#include "SpriteTestSupport.h"
#include "tests/engine/render/RenderTestScreen.h"

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Transform.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteAnimation.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace
{
// Colours read back carry no alpha, so this constant has none either. The opaque alpha is added
// where the clear colour is set.
const uint32_t kClear = 0x000000u;

// A picture of four 16 x 8 quadrants: red, blue over green, yellow.
uint32_t Picture(int x, int y)
{
    // The row comes from y and the column from x: (20, 10) is in row 1, column 1, which is yellow.
    static const uint32_t quadrants[2][2] = {{0xFF0000u, 0x0000FFu}, {0x00FF00u, 0xFFFF00u}};
    return 0xFF000000u | quadrants[y < 8 ? 0 : 1][x < 16 ? 0 : 1];
}

// One window, renderer and repository for every test of this program.
class DrawTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const std::string group = QCFileSystem::Instance().GetResourcesFolder() + "data/sprites/";
        spritetest::WriteTga(group + "picture.tga", 32, 16, Picture);
        // The same picture stored turned by 90 degrees counter-clockwise.
        spritetest::WriteTga(group + "turned.tga", 16, 32, [](int x, int y) { return Picture(31 - y, x); });
        // The order matters: the global pointer refers to the renderer inside the screen, so the
        // screen must exist first. Teardown goes the other way, deleting the repository while the
        // renderer is still reachable and clearing the pointer before the screen goes.
        sScreen = new RenderTestScreen();
        QEN::gRenderer = &sScreen->Renderer();
        sScreen->Renderer().SetClearColor(QS_COLOR(0xFF000000u | kClear));
        sFiles = new spritetest::Repository();
    }
    static void TearDownTestSuite()
    {
        delete sFiles;
        QEN::gRenderer = nullptr;
        delete sScreen;
    }

    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test draws
        // without a working screen and an open frame.
        ASSERT_EQ(sScreen->initResult, 1);
        ASSERT_EQ(Renderer().BeginFrame(), 1);
    }
    void TearDown() override { Renderer().EndFrame(); }

    QCRenderer& Renderer() { return sScreen->Renderer(); }
    uint32_t Pixel(int x, int y) { return sScreen->Pixel(x, y); }
    pugi::xml_node Element(const std::string& xml)
    {
        EXPECT_TRUE(m_document.load_string(xml.c_str())) << xml;
        return m_document.first_child();
    }

    static RenderTestScreen* sScreen;
    static spritetest::Repository* sFiles;
    pugi::xml_document m_document;
};

RenderTestScreen* DrawTest::sScreen = nullptr;
spritetest::Repository* DrawTest::sFiles = nullptr;
} // namespace

TEST_F(DrawTest, SpriteFromXmlDrawsAtItsTextureSize)
{
    QEN::G_SPRITE sprite(Element("<s><FILE>box.tga</FILE><HOT_SPOT>HS_UL</HOT_SPOT><POS>100 50</POS></s>"));
    // Until ReloadTexture is called the sprite shows the renderer's default texture, and its size
    // is not yet that of the file.
    EXPECT_EQ(sprite.texture, Renderer().GetDefaultTexture());
    sprite.ReloadTexture();
    ASSERT_TRUE(sprite.HasRealTexture());
    EXPECT_FLOAT_EQ(sprite.GetWidth(), 40);
    EXPECT_FLOAT_EQ(sprite.GetHeight(), 20);

    sprite.Draw();
    // The box is 40 x 20 from its upper left corner at (100, 50), so it covers x 100 to 140 and y
    // 50 to 70. Two points lie inside opposite corners, the other three just beyond the right,
    // bottom and left edges.
    EXPECT_EQ(Pixel(101, 51), spritetest::kBoxColor);
    EXPECT_EQ(Pixel(138, 68), spritetest::kBoxColor);
    EXPECT_EQ(Pixel(142, 60), kClear);
    EXPECT_EQ(Pixel(120, 72), kClear);
    EXPECT_EQ(Pixel(98, 60), kClear);
    EXPECT_EQ(Renderer().GetDrawCallCount(), 1);

    QEN::G_SPRITE missing(Element("<s><FILE>nothing.tga</FILE></s>"));
    missing.ReloadTexture();
    EXPECT_EQ(missing.texture, Renderer().GetDefaultTexture());
    EXPECT_FALSE(missing.HasRealTexture());
    // The size is not taken from the default texture that stands in for the file; -1 remains as
    // the mark of an unset width.
    EXPECT_FLOAT_EQ(missing.GetWidth(), -1);
}

// The parent chain moves the sprite; the centred anchor puts its middle on the position.
TEST_F(DrawTest, SpriteWithParentAndColour)
{
    // The sprite keeps a plain pointer to this transform, so it is declared first and outlives the
    // sprite.
    QS_TRANSFORM3 parent;
    parent.SetPosition(200, 0, 0);
    QEN::G_SPRITE sprite("picture.tga");
    sprite.ReloadTexture();
    sprite.GetTransform()->SetPosition(100, 300, 0);
    sprite.GetTransform()->parent = &parent;
    sprite.SetColor(QS_COLOR(0xFF00FF00u));
    sprite.Draw();
    // Picture 32 x 16 centred on (300, 300): only the green channel of each quadrant survives.
    EXPECT_EQ(Pixel(292, 296), 0x000000u);
    EXPECT_EQ(Pixel(308, 296), 0x000000u);
    EXPECT_EQ(Pixel(292, 304), 0x00FF00u);
    EXPECT_EQ(Pixel(308, 304), 0x00FF00u);
    EXPECT_EQ(Pixel(300, 290), kClear);
}

TEST_F(DrawTest, AnimationFrame)
{
    // The delta is global and has to be put back. The ASSERT comes before it is changed and the
    // checks in between do not return early, so the restore is reached even if an update fails.
    const float savedDelta = QCApplication::FrameDelta;
    QEN::G_ANIMATION animation;
    ASSERT_TRUE(animation.Load(Element("<a><FILE>sheet.tga</FILE><HOT_SPOT>HS_UL</HOT_SPOT><POS>400 100</POS>"
                                       "<ANIMATION grid='4 1' frames='4' fps='10'/></a>")));
    animation.ReloadTexture();
    EXPECT_FLOAT_EQ(animation.GetWidth(), 16);
    EXPECT_FLOAT_EQ(animation.GetHeight(), 16);

    animation.Play(0);
    // 0.15 s at 10 fps is 1.5 cells, enough for one step per update with the rest dropped. Three
    // updates therefore end on cell 2.
    QCApplication::FrameDelta = 0.15f;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(animation.Update());
    QCApplication::FrameDelta = savedDelta;
    // Shown: 0, 1, 2.
    animation.Draw();
    EXPECT_EQ(Pixel(404, 104), spritetest::kCellColors[2]);
    EXPECT_EQ(Pixel(412, 112), spritetest::kCellColors[2]);
    EXPECT_EQ(Pixel(418, 108), kClear);

    animation.SetFrame(3);
    // The draws share one frame, so each goes to a place of its own; otherwise a pixel could still
    // show the colour of an earlier draw.
    animation.GetTransform()->SetPosition(440, 100, 0);
    animation.Draw();
    EXPECT_EQ(Pixel(448, 108), spritetest::kCellColors[3]);
    // Flipping mirrors the cell within its own bounds: frame 1 must still show its own colour, not
    // that of a neighbouring cell.
    animation.SetFlip(true);
    animation.SetFrame(1);
    animation.GetTransform()->SetPosition(480, 100, 0);
    animation.Draw();
    EXPECT_EQ(Pixel(488, 108), spritetest::kCellColors[1]);
}

TEST_F(DrawTest, RotatedRegionShowsThePicture)
{
    // Each GetTexture is paired with a ReleaseTexture at the end, after both quads have been
    // drawn. Getting the default texture back would mean that the file was not loaded.
    QCTexture* picture = sFiles->repository.GetTexture("picture.tga");
    QCTexture* turned = sFiles->repository.GetTexture("turned.tga");
    ASSERT_NE(picture, Renderer().GetDefaultTexture());
    ASSERT_NE(turned, Renderer().GetDefaultTexture());

    QS_TEXTURE_REGION straight;
    straight.texture = picture;
    straight.width = 32;
    straight.height = 16;
    // The rotated region keeps 32 x 16 although its texture is 16 x 32: width and height describe
    // the picture as shown, not as stored. The turned file holds the picture's upper left texel at
    // (0, 31), so the quad has to turn the texture coordinates back.
    QS_TEXTURE_REGION rotated = straight;
    rotated.texture = turned;
    rotated.rotated = true;

    QCQuad a;
    QCQuad b;
    ASSERT_EQ(a.SetRegion(&straight, nullptr), 1);
    ASSERT_EQ(b.SetRegion(&rotated, nullptr), 1);
    a.SetHotSpot(HS_UL, 0, 0);
    b.SetHotSpot(HS_UL, 0, 0);
    QEN::SetMeshPosition(a, 600, 100, 0);
    QEN::SetMeshPosition(b, 700, 100, 0);
    QEN::DrawMeshAbsolute(a);
    QEN::DrawMeshAbsolute(b);
    // These are the middles of the four quadrants, far from any colour border. Four different
    // colours would expose a mirrored picture as well as a wrongly turned one.
    const int points[4][2] = {{8, 4}, {24, 4}, {8, 12}, {24, 12}};
    for (const auto& p : points)
    {
        SCOPED_TRACE(std::to_string(p[0]) + ", " + std::to_string(p[1]));
        EXPECT_EQ(Pixel(600 + p[0], 100 + p[1]), Picture(p[0], p[1]) & 0xFFFFFFu);
        EXPECT_EQ(Pixel(700 + p[0], 100 + p[1]), Picture(p[0], p[1]) & 0xFFFFFFu);
    }
    sFiles->repository.ReleaseTexture(picture);
    sFiles->repository.ReleaseTexture(turned);
}

TEST_F(DrawTest, DrawAtScalesBothAxesAndUntexturedQuads)
{
    QEN::G_SPRITE sprite("box.tga");
    sprite.ReloadTexture();
    sprite.SetHotSpot(HS_UL, 0, 0);
    // Scale 2 makes the 40 x 20 box 80 x 40, from (300, 400) to (380, 440). The points at x 383
    // and y 443 check both axes from outside. The scale applies to this draw alone; the sprite's
    // own transform still has 1 afterwards.
    QEN::DrawMeshAt(sprite, 300, 400, 0, 2);
    EXPECT_EQ(Pixel(302, 402), spritetest::kBoxColor);
    EXPECT_EQ(Pixel(377, 437), spritetest::kBoxColor) << "80 x 40";
    EXPECT_EQ(Pixel(383, 420), kClear);
    EXPECT_EQ(Pixel(340, 443), kClear);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->scale.y, 1);

    QCQuad quad(sprite.texture, nullptr);
    QEN::SetMeshVertexColors(quad, QS_COLOR(0xFF00FFFFu));
    // Null is a valid texture here and is accepted with 1. The quad is then filled from its vertex
    // colours alone.
    ASSERT_EQ(QEN::SetMeshTexture(quad, nullptr), 1);
    QEN::SetMeshPosition(quad, 500, 400, 0);
    QEN::DrawMeshTransformed(quad);
    EXPECT_EQ(Pixel(510, 410), 0x00FFFFu) << "vertex colours without a texture";

    // A quad with no region yet draws nothing visible.
    QCQuad blank;
    QS_TRANSFORM3 at;
    at.SetPosition(600, 400, 0);
    blank.transform = &at;
    blank.SetSize(30, 30);
    QEN::DrawMeshTransformed(blank);
    EXPECT_EQ(Pixel(610, 410), kClear);
    // The transform was declared after the quad and is destroyed before it, so it is detached
    // here; otherwise the quad would be left pointing to an object that no longer exists.
    blank.transform = nullptr;
    sprite.ReleaseTexture();
}
