/*
 * Checks how QEN::G_SPRITE builds its quad, binds counted textures, copies itself and handles a
 * shared transform; QCQuad alpha, the mouse test of a mesh and QS_TRANSFORM3_AUTO are covered too.
 * Tests on the SpriteTest fixture run with a published renderer and repository, so textures have
 * sizes without a graphics device. A sprite first learns its texture name from XML or its
 * constructor, and a separate ReloadTexture call binds the texture; sizes, vertices and reference
 * counts are then read back. The mouse pointer and the static reference size outlive a test, so
 * the tests that change them put them back.
 */
#include "SpriteTestSupport.h"

#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Transform.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransformAuto.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace
{
// A renderer without a device: textures get their real sizes, nothing is drawn, the default texture is null.
struct DevicelessRenderer
{
    // Publishes the address of a member, so this object must stay in place for as long as sprites
    // use the global.
    DevicelessRenderer() { QEN::gRenderer = &renderer; }
    // The body runs before the member is destroyed, so the global is already null when the
    // renderer goes.
    ~DevicelessRenderer() { QEN::gRenderer = nullptr; }
    QCRenderer renderer;
};

// gtest builds a new fixture for each test, so the reference counts start from an empty
// repository.
class SpriteTest : public ::testing::Test
{
protected:
    // The first child of an XML text.
    pugi::xml_node Element(const std::string& xml)
    {
        // Nodes are only handles into the document, which is why it is a member. The next call
        // replaces its content, so a node from an earlier call must not be used after that.
        EXPECT_TRUE(m_document.load_string(xml.c_str())) << xml;
        return m_document.first_child();
    }

    // Members are destroyed in reverse order: the repository and what it still holds go while the
    // renderer is alive and published.
    DevicelessRenderer m_device;
    spritetest::Repository m_files;
    pugi::xml_document m_document;
};

// The corners run clockwise from the top left. Widths are taken along the top and bottom edges,
// heights across the two diagonals, so a single misplaced corner shows up. Only differences are
// compared, which also works for a size of -1.
void ExpectQuad(const QEN::G_SPRITE& sprite, float width, float height)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(sprite.vertices, nullptr);
    EXPECT_FLOAT_EQ(sprite.vertices[1].x - sprite.vertices[0].x, width);
    EXPECT_FLOAT_EQ(sprite.vertices[2].x - sprite.vertices[3].x, width);
    EXPECT_FLOAT_EQ(sprite.vertices[2].y - sprite.vertices[0].y, height);
    EXPECT_FLOAT_EQ(sprite.vertices[3].y - sprite.vertices[1].y, height);
}
} // namespace

TEST_F(SpriteTest, DefaultQuad)
{
    QEN::G_SPRITE sprite;
    EXPECT_EQ(sprite.texture, nullptr);
    EXPECT_FALSE(sprite.HasRealTexture());
    EXPECT_EQ(sprite.renderState.value, 0x2432u);
    EXPECT_EQ(sprite.GetHotSpot(), HS_MID);
    EXPECT_TRUE(sprite.OwnsTransform());
    ASSERT_NE(sprite.GetTransform(), nullptr);
    // -1 stands for a size that was not given. ReloadTexture can later replace it with the size of
    // a real texture.
    EXPECT_FLOAT_EQ(sprite.GetWidth(), -1);
    EXPECT_FLOAT_EQ(sprite.GetHeight(), -1);
    // Both counts are asserted first because the loops below index the arrays with fixed numbers.
    ASSERT_EQ(sprite.vertexCount, 4);
    ASSERT_EQ(sprite.indexCount, 6);
    // Two triangles share the diagonal from corner 0 to corner 2: 0, 1, 2 is the upper right half
    // and 0, 2, 3 the lower left.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sprite.indices[i], indices[i]);

    sprite.SetSize(30, 10);
    // Each row is x, y, u, v of one corner, with y growing downwards.
    const float corners[4][4] = {{0, 0, 0, 0}, {30, 0, 1, 0}, {30, 10, 1, 1}, {0, 10, 0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(sprite.vertices[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(sprite.vertices[i].y, corners[i][1]);
        EXPECT_FLOAT_EQ(sprite.vertices[i].u, corners[i][2]);
        EXPECT_FLOAT_EQ(sprite.vertices[i].v, corners[i][3]);
        EXPECT_EQ(sprite.vertices[i].color.ToARGB(), 0xFFFFFFFFu);
    }
    // The default anchor HS_MID is half the size, 30 / 2 and 10 / 2, and SetSize applies it
    // without a call of SetHotSpot.
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, 15);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.y, 5);
}

// The size comes from the real texture unless the description gives one.
TEST_F(SpriteTest, LoadsFromXmlWithTextureSizes)
{
    // The width and height are those after ReloadTexture. A file can be named alone or as group,
    // space and name; a FILE element wins over the TEXTURE attribute; a missing file keeps its
    // name but leaves the size at -1.
    const struct Case
    {
        const char* xml;
        const char* file;
        bool real;
        float width;
        float height;
    } cases[] = {
        {"<s><FILE>box.tga</FILE></s>", "box.tga", true, 40, 20},
        {"<s><FILE>data/sprites box.tga</FILE></s>", "data/sprites box.tga", true, 40, 20},
        {"<s><FILE>box.tga</FILE><SIZE>64 32</SIZE></s>", "box.tga", true, 64, 32},
        {"<s TEXTURE='sheet.tga'/>", "sheet.tga", true, 64, 16},
        {"<s TEXTURE='sheet.tga'><FILE>box.tga</FILE></s>", "box.tga", true, 40, 20},
        {"<s><FILE>missing.tga</FILE></s>", "missing.tga", false, -1, -1},
        {"<s><HOT_SPOT>HS_UL</HOT_SPOT></s>", "", false, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        QEN::G_SPRITE sprite(Element(c.xml));
        EXPECT_EQ(sprite.GetTextureFile(), c.file);
        EXPECT_FALSE(sprite.HasRealTexture()) << "loading takes no texture";
        // This step looks the name up in the repository. A sprite without SIZE takes the texture's
        // size here, 40 x 20 for box.tga, while a given 64 x 32 stays.
        sprite.ReloadTexture();
        EXPECT_EQ(sprite.HasRealTexture(), c.real);
        EXPECT_FLOAT_EQ(sprite.GetWidth(), c.width);
        EXPECT_FLOAT_EQ(sprite.GetHeight(), c.height);
        ExpectQuad(sprite, c.width, c.height);
        // The default texture is null with this renderer, so the texture may only be read when a
        // real one is bound.
        if (c.real)
        {
            // The texture keeps its own width whatever SIZE says: the 64 x 32 sprite still has a
            // 40 wide texture. Only "sheet.tga" starts with an s, so the other real cases expect
            // 40.
            EXPECT_EQ(sprite.texture->GetWidth(), c.file[0] == 's' ? 64 : 40);
            EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, c.width / 2) << "the hot spot follows the size";
        }
    }
}

TEST_F(SpriteTest, LoadsEveryElement)
{
    QEN::G_SPRITE sprite;
    // An empty node is refused and leaves the sprite as it was.
    EXPECT_FALSE(sprite.Load(pugi::xml_node()));
    EXPECT_FLOAT_EQ(sprite.GetWidth(), -1);

    ASSERT_TRUE(sprite.Load(Element("<s><HOT_SPOT>HS_DR</HOT_SPOT><POS>10 20</POS><SIZE>100 50</SIZE>"
                                    "<COLOR>128 255 0 16</COLOR><TEXEL>0.25 0.5 0.75 1</TEXEL></s>")));
    EXPECT_EQ(sprite.GetHotSpot(), HS_DR);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, 100) << "SIZE re-applies the anchor";
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.y, 50);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->position.x, 10);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->position.y, 20);
    // COLOR lists alpha, red, green and blue in decimal: 128, 255, 0, 16 are the bytes 80, FF, 00,
    // 10.
    EXPECT_EQ(sprite.GetColor().ToARGB(), 0x80FF0010u);
    EXPECT_EQ(sprite.vertices[2].color.ToARGB(), 0x80FF0010u);
    QS_VECTOR2 topLeft;
    QS_VECTOR2 bottomRight;
    sprite.GetTexel(topLeft, bottomRight);
    EXPECT_FLOAT_EQ(topLeft.x, 0.25f);
    EXPECT_FLOAT_EQ(topLeft.y, 0.5f);
    EXPECT_FLOAT_EQ(bottomRight.x, 0.75f);
    EXPECT_FLOAT_EQ(bottomRight.y, 1.0f);
    // TEXEL is left, top, right, bottom, so corner 1 gets the right u and corner 3 the bottom v.
    EXPECT_FLOAT_EQ(sprite.vertices[1].u, 0.75f);
    EXPECT_FLOAT_EQ(sprite.vertices[3].v, 1.0f);

    // Three numbers set every texture coordinate to 0; TRANSFORM gives position, pivot, rotation, scale.
    ASSERT_TRUE(sprite.Load(Element("<s><TEXEL>0.25 0.5 0.75</TEXEL>"
                                    "<TRANSFORM>1 2 3 4 5 6 0 0 0.5 2 2 1</TRANSFORM></s>")));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(sprite.vertices[i].u, 0);
        EXPECT_FLOAT_EQ(sprite.vertices[i].v, 0);
    }
    // This description has no SIZE, so the pivot read from TRANSFORM stays at 4 and is not
    // replaced by the anchor.
    EXPECT_FLOAT_EQ(sprite.GetTransform()->position.z, 3);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, 4);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->rotation.z, 0.5f);
    EXPECT_EQ(sprite.GetTextureFile(), "") << "no FILE and no TEXTURE store an empty name";
}

// One counted reference at most per sprite; copies take their own by name.
TEST_F(SpriteTest, TextureReferences)
{
    const std::string name = "box.tga";
    {
        QEN::G_SPRITE sprite(name);
        EXPECT_EQ(m_files.References(name), -1);
        // The second call must not count again, since the sprite gives back a single reference
        // when it releases.
        sprite.ReloadTexture();
        sprite.ReloadTexture();
        EXPECT_EQ(m_files.References(name), 1);
        {
            QEN::G_SPRITE copy(sprite);
            EXPECT_TRUE(copy.HasRealTexture());
            EXPECT_EQ(m_files.References(name), 2);
            QEN::G_SPRITE assigned("sheet.tga");
            assigned.ReloadTexture();
            // Assignment gives back the sheet and takes a reference on the box, 2 to 3. The sheet
            // then reports 0 and not -1, because a released resource stays loaded in the
            // repository.
            assigned = sprite;
            EXPECT_EQ(m_files.References("sheet.tga"), 0);
            EXPECT_EQ(m_files.References(name), 3);
            // Assigning a sprite to itself must neither lose its texture nor count it twice.
            assigned = assigned;
            EXPECT_EQ(m_files.References(name), 3);
        }
        // Both inner sprites are gone here, which takes the count from 3 to 1.
        EXPECT_EQ(m_files.References(name), 1);

        sprite.ReleaseTexture();
        EXPECT_FALSE(sprite.HasRealTexture());
        EXPECT_EQ(m_files.References(name), 0);
        EXPECT_FLOAT_EQ(sprite.GetWidth(), 40) << "the size stays with the default texture";
        // Without a bound texture a release does nothing; a second decrement would take the count
        // below 0.
        sprite.ReleaseTexture();
        EXPECT_EQ(m_files.References(name), 0);

        // With the default texture bound only the name changes; with a real one the texture is swapped.
        sprite.SetTextureFile("sheet.tga");
        EXPECT_FALSE(sprite.HasRealTexture());
        sprite.ReloadTexture();
        EXPECT_EQ(m_files.References("sheet.tga"), 1);
        // A real texture is bound, so this call alone moves the reference from the sheet to the
        // box, without ReloadTexture.
        sprite.SetTextureFile(name);
        EXPECT_EQ(m_files.References("sheet.tga"), 0);
        EXPECT_EQ(m_files.References(name), 1);
        EXPECT_EQ(sprite.texture->GetWidth(), 40);
    }
    EXPECT_EQ(m_files.References(name), 0) << "the destructor gives the texture back";
}

// A copy takes over size, anchor and transform, but its colour, alpha and texture rectangle start
// at opaque white and 0 to 1. Code that wants the source's values must set them again.
TEST_F(SpriteTest, CopyIsWhiteAndKeepsTransformOwnership)
{
    QEN::G_SPRITE source;
    source.SetSize(20, 10);
    source.SetHotSpot(HS_UL, 0, 0);
    source.SetColor(QS_COLOR(0x80102030u));
    source.SetAlpha(0.5f);
    source.SetTexel(0.5f, 0.5f, 1, 1);
    source.GetTransform()->SetPosition(7, 8, 0);

    QEN::G_SPRITE copy(source);
    EXPECT_FLOAT_EQ(copy.GetWidth(), 20);
    EXPECT_EQ(copy.GetHotSpot(), HS_UL);
    ExpectQuad(copy, 20, 10);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(copy.vertices[i].color.ToARGB(), 0xFFFFFFFFu);
    QS_VECTOR2 topLeft;
    QS_VECTOR2 bottomRight;
    copy.GetTexel(topLeft, bottomRight);
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(bottomRight.y, 1);
    EXPECT_NE(copy.vertices, source.vertices);
    EXPECT_TRUE(copy.OwnsTransform());
    // An owned transform is duplicated with its values, so moving one sprite leaves the other in
    // place.
    EXPECT_NE(copy.GetTransform(), source.GetTransform());
    EXPECT_FLOAT_EQ(copy.GetTransform()->position.x, 7);

    QS_TRANSFORM3 shared;
    // A transform set from outside is not owned. Copies then point at the same object, which must
    // outlive its use by all of them.
    source.SetTransform(&shared);
    EXPECT_FALSE(source.OwnsTransform());
    QEN::G_SPRITE sharing(source);
    EXPECT_EQ(sharing.GetTransform(), &shared);
    EXPECT_FALSE(sharing.OwnsTransform());
    // The copy owned a transform until now; assignment makes it share as the source does.
    copy = source;
    EXPECT_EQ(copy.GetTransform(), &shared);
}

TEST_F(SpriteTest, SizeReappliesTheAnchorWithoutOffset)
{
    QEN::G_SPRITE sprite;
    sprite.SetSize(100, 50);
    sprite.SetHotSpot(HS_DR, 0, 0);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, 100);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.y, 50);
    sprite.SetHotSpot(HS_DR, 5, 6);
    // The offset of 5 and 6 is dropped: the pivot becomes the plain lower right corner of the new
    // size, 80 and 40.
    sprite.SetSize(QS_VECTOR2(80, 40));
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, 80);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.y, 40);
    sprite.SetWidth(60);
    EXPECT_FLOAT_EQ(sprite.GetWidth(), 60);
    EXPECT_FLOAT_EQ(sprite.GetHeight(), 40);
    ExpectQuad(sprite, 60, 40);
    EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, 60);
}

// The same alpha rule for sprites and quads; the colour bytes stay.
TEST_F(SpriteTest, AlphaByte)
{
    // The values fit limiting alpha to 0 to 1, multiplying by 255 and rounding to the nearest: 0.5
    // gives 127.5 and so 128, 0.998 gives 254.49 and so 254, and 1.2 stops at 255 instead of
    // wrapping.
    const struct Case
    {
        float alpha;
        uint8_t expected;
    } cases[] = {{0.5f, 128}, {1.2f, 255}, {1.0f, 255}, {-1.0f, 0}, {0.0f, 0}, {0.001f, 0}, {0.998f, 254}};
    QEN::G_SPRITE sprite;
    QCQuad quad;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.alpha);
        // Sets an alpha of 0x11 again before each case, so a call without effect cannot pass on
        // the result of the case before.
        sprite.SetColor(QS_COLOR(0x11223344u));
        sprite.SetAlpha(c.alpha);
        quad.SetAlpha(c.alpha);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(sprite.vertices[i].color.a, c.expected);
            EXPECT_EQ(sprite.vertices[i].color.ToARGB() & 0xFFFFFFu, 0x223344u);
            EXPECT_EQ(quad.vertices[i].color.a, c.expected);
        }
    }
}

TEST_F(SpriteTest, TexelCellsAndFitting)
{
    QEN::G_SPRITE sprite;
    // The arguments are columns, rows and a cell index counted along the rows. Cell 14 of 13
    // columns is 1 * 13 + 1, so column 1 of row 1.
    sprite.SetTexelCell(13, 6, 14);
    QS_VECTOR2 topLeft;
    QS_VECTOR2 bottomRight;
    sprite.GetTexel(topLeft, bottomRight);
    EXPECT_FLOAT_EQ(topLeft.x, 1.0f / 13);
    EXPECT_FLOAT_EQ(bottomRight.x, 2.0f / 13);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f / 6);
    EXPECT_FLOAT_EQ(bottomRight.y, 2.0f / 6);

    // A grid of 0 counts as one cell instead of dividing by zero.
    sprite.SetTexelCell(0, 0, 1);
    // With one column, cell 1 is column 0 of row 1, and v runs from 1 to 2. The index is not
    // limited to the grid.
    sprite.GetTexel(topLeft, bottomRight);
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 1);
    EXPECT_FLOAT_EQ(bottomRight.x, 1);
    EXPECT_FLOAT_EQ(bottomRight.y, 2);

    QEN::G_SPRITE tile("box.tga");
    tile.ReloadTexture();
    tile.SetSize(100.7f, 30);
    // Divides the size, cut to whole pixels, by the size of the bound texture: 100.7 becomes 100,
    // and 100 / 40 repeats the image 2.5 times.
    tile.FitTexelToSize();
    tile.GetTexel(topLeft, bottomRight);
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 0);
    EXPECT_FLOAT_EQ(bottomRight.x, 100.0f / 40);
    EXPECT_FLOAT_EQ(bottomRight.y, 30.0f / 20);
}

TEST_F(SpriteTest, SetTransformStopsOwning)
{
    QEN::G_SPRITE sprite;
    QS_TRANSFORM3* own = sprite.GetTransform();
    // Passing the sprite its own transform must not free it; the sprite only gives up ownership.
    sprite.SetTransform(own);
    EXPECT_EQ(sprite.GetTransform(), own);
    EXPECT_FALSE(sprite.OwnsTransform());
    // The test now owns the object and has to free it, since the sprite no longer does.
    std::unique_ptr<QS_TRANSFORM3> keep(own);
    QS_TRANSFORM3 other;
    sprite.SetTransform(&other);
    EXPECT_EQ(sprite.GetTransform(), &other);
    sprite.SetSize(10, 10);
    EXPECT_FLOAT_EQ(other.hotSpot.x, 5) << "the anchor goes to the transform in use";
}

// The rectangle of the mesh's size centred on the absolute position, borders included.
TEST(MouseOverMesh, CentredRectangle)
{
    QS_TRANSFORM3 parent;
    parent.SetPosition(10, 0, 0);
    QEN::G_SPRITE sprite;
    sprite.SetSize(40, 20);
    sprite.GetTransform()->SetPosition(100, 50, 0);
    // The parent moves the centre to 110, 50, so a size of 40 x 20 covers x 90 to 130 and y 40 to
    // 60. Anchor, angle and scale are set to show that they do not count: scaled by 3, the point
    // 131, 50 would be inside.
    sprite.GetTransform()->parent = &parent;
    sprite.SetHotSpot(HS_UL, 0, 0);
    sprite.GetTransform()->SetAngle(1.0f);
    sprite.GetTransform()->SetScale(3, 3, 1);

    const struct Case
    {
        int x;
        int y;
        bool over;
    } cases[] = {
        {110, 50, true},  {90, 40, true},   {130, 60, true},  {90, 60, true},  {89, 50, false},
        {131, 50, false}, {110, 39, false}, {110, 61, false}, {100, 50, true}, {80, 50, false},
    };
    QS_POINT mouse;
    QS_POINT* saved = QEN::gMousePosition;
    // The mouse test reads through this pointer, so writing to the local point moves the mouse.
    // The old pointer is restored at the end because the local dies with the test; the checks
    // between are EXPECTs, which do not return early.
    QEN::gMousePosition = &mouse;
    for (const Case& c : cases)
    {
        mouse = QS_POINT(c.x, c.y);
        EXPECT_EQ(IsMouseOverMesh(&sprite), c.over) << c.x << ", " << c.y;
    }
    EXPECT_FALSE(IsMouseOverMesh(nullptr));
    QCQuad empty;
    mouse = QS_POINT(0, 0);
    EXPECT_FALSE(IsMouseOverMesh(&empty)) << "no transform";
    QEN::gMousePosition = saved;
}

TEST(TransformAuto, RelativePositionFromReferenceSize)
{
    QEN::QS_TRANSFORM3_AUTO transform;
    EXPECT_FLOAT_EQ(transform.GetRelativePosition().x, 0);
    transform.position.z = 4;
    // The position is the fraction times the reference size, 1024 x 768 at the start: 0.5 * 1024
    // is 512 and 0.25 * 768 is 192.
    transform.SetRelativePosition(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(transform.position.x, 512);
    EXPECT_FLOAT_EQ(transform.position.y, 192);

    // The reference size is static and so shared by all these transforms. It takes effect at the
    // next SetRelativePosition: 0.5 * 1280 is 640 and 0.25 * 720 is 180.
    QEN::QS_TRANSFORM3_AUTO::SetReferenceSize(1280, 720);
    EXPECT_FLOAT_EQ(transform.position.x, 512) << "a reference change does not move it";
    transform.SetRelativePosition(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(transform.position.x, 640);
    EXPECT_FLOAT_EQ(transform.position.y, 180);
    EXPECT_FLOAT_EQ(transform.position.z, 4);
    EXPECT_FLOAT_EQ(transform.GetRelativePosition().y, 0.25f);
    // Puts back the size that the first expectations rely on; the static would otherwise carry
    // over into later tests of the process.
    QEN::QS_TRANSFORM3_AUTO::SetReferenceSize(1024, 768);
}
