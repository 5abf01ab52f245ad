/*
 * Checks a textured quad through its visible state: texture coordinates and colours of its
 * vertices, its size, its render state value and the transform it draws with. The fixture supplies
 * a renderer that is never initialised and one 64 x 32 texture, so the expected sizes and
 * coordinates can be worked out by hand. A case usually gives the quad a texture or region first,
 * because that sets its size, colours and transform, and then reads the vertices back.
 */
#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Transform.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"

#include <gtest/gtest.h>

namespace
{
// Texture coordinates of the four vertices: (u, v) top-left, top-right, bottom-right, bottom-left.
void ExpectTexels(const QCQuad& quad, const float (&uv)[4][2])
{
    for (int i = 0; i < 4; ++i)
    {
        // Adds the vertex index to a failure message; without it the four passes could not be told
        // apart.
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quad.vertices[i].u, uv[i][0]);
        EXPECT_FLOAT_EQ(quad.vertices[i].v, uv[i][1]);
    }
}

class QuadTest : public ::testing::Test
{
protected:
    // The renderer member is already built when this body runs, so it can create the texture. The
    // fixture keeps a plain pointer and does not delete it.
    QuadTest() { texture = renderer.CreateTexture(64, 32); }

    // Without a device: real texture sizes, nothing drawn.
    QCRenderer renderer;
    QCTexture* texture;
};
} // namespace

TEST_F(QuadTest, DefaultIsInvisible)
{
    QCQuad quad;
    // The same value as for a textured quad, although the texture is null here; SetMeshTexture
    // with null is what takes it to 0x2032.
    EXPECT_EQ(quad.renderState.value, 0x2432u);
    EXPECT_EQ(quad.texture, nullptr);
    EXPECT_EQ(quad.transform, nullptr);
    EXPECT_FALSE(quad.OwnsTransform());
    ASSERT_EQ(quad.vertexCount, 4);
    ASSERT_EQ(quad.indexCount, 6);
    EXPECT_EQ(quad.indices, QEN::GetQuadIndices());
    for (int i = 0; i < 4; ++i)
    {
        // Alpha 0 is what makes the default quad invisible.
        EXPECT_EQ(quad.vertices[i].color.ToARGB(), 0u);
        EXPECT_FLOAT_EQ(quad.vertices[i].x, 0);
        EXPECT_FLOAT_EQ(quad.vertices[i].u, 0);
    }
    EXPECT_FLOAT_EQ(quad.GetRegionEnd().x, 1);
}

TEST_F(QuadTest, RegionAndTextureBinding)
{
    QCQuad quad;
    QS_TEXTURE_REGION region;
    EXPECT_EQ(quad.SetRegion(nullptr, nullptr), -1);
    // A region with no texture set is refused just like a null region.
    EXPECT_EQ(quad.SetRegion(&region, nullptr), -1);
    EXPECT_EQ(quad.SetTexture(nullptr, nullptr), -1);
    EXPECT_EQ(quad.transform, nullptr) << "a refused region changes nothing";
    EXPECT_EQ(quad.vertices[0].color.ToARGB(), 0u);

    ASSERT_EQ(quad.SetTexture(texture, nullptr), 1);
    EXPECT_EQ(quad.texture, texture);
    EXPECT_FLOAT_EQ(quad.GetWidth(), 64);
    EXPECT_FLOAT_EQ(quad.GetHeight(), 32);
    ASSERT_NE(quad.transform, nullptr);
    EXPECT_TRUE(quad.OwnsTransform());
    ExpectTexels(quad, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(quad.vertices[i].color.ToARGB(), 0xFFFFFFFFu);

    QS_TRANSFORM3 given;
    // The quad uses the address it is given, and the transform is declared first so that it
    // outlives the quad.
    QCQuad withTransform(texture, &given);
    EXPECT_EQ(withTransform.transform, &given);
    EXPECT_FALSE(withTransform.OwnsTransform());
    // A new owned transform replaces the given one without deleting it.
    ASSERT_EQ(withTransform.SetTexture(texture, nullptr), 1);
    EXPECT_NE(withTransform.transform, &given);
    EXPECT_TRUE(withTransform.OwnsTransform());
}

// A 64 x 32 region (0.5, 0.5)-(1, 1): cell 3 of 2 x 2 is the region's lower right quarter.
TEST_F(QuadTest, FramesOfARegion)
{
    QS_TEXTURE_REGION region;
    region.texture = texture;
    region.width = 64;
    region.height = 32;
    region.left = 0.5f;
    region.top = 0.5f;
    region.right = 1;
    region.bottom = 1;
    QCQuad quad;
    ASSERT_EQ(quad.SetRegion(&region, nullptr), 1);
    ExpectTexels(quad, {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {0.5f, 1}});
    // Cell 3 of two columns is column 1, row 1. A cell spans 0.5 / 2 = 0.25, so it starts at 0.5 +
    // 0.25 = 0.75 both ways, and the size halves to 32 x 16.
    quad.SetFrame(2, 2, 3, true);
    ExpectTexels(quad, {{0.75f, 0.75f}, {1, 0.75f}, {1, 1}, {0.75f, 1}});
    EXPECT_FLOAT_EQ(quad.GetWidth(), 32);
    EXPECT_FLOAT_EQ(quad.GetHeight(), 16);
    quad.SetFrame(2, 2, 1, false);
    ExpectTexels(quad, {{0.75f, 0.5f}, {1, 0.5f}, {1, 0.75f}, {0.75f, 0.75f}});
    EXPECT_FLOAT_EQ(quad.GetWidth(), 32);
    // A grid of 0 (a data mistake) counts as one cell.
    quad.SetFrame(0, 0, 0, true);
    ExpectTexels(quad, {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {0.5f, 1}});
    // The texels go back to the whole region, but the width stays at the 32 of the earlier frame
    // instead of returning to 64.
    EXPECT_FLOAT_EQ(quad.GetWidth(), 32);

    quad.SetSize(100.9f, 16);
    quad.SetTexel(0, 0, 1, 1);
    // The width is cut to 100 whole pixels. Against the region's 64 that is 1.5625 times its span,
    // so u ends at 1.28125, past the region and not clamped; 16 of 32 rows end at v 0.75.
    quad.FitTexelToSize();
    ExpectTexels(quad, {{0.5f, 0.5f}, {0.5f + 0.5f * 100 / 64, 0.5f}, {0.5f + 0.5f * 100 / 64, 0.75f}, {0.5f, 0.75f}});
}

// The picture's top edge runs up the region's left side.
TEST_F(QuadTest, RotatedRegion)
{
    QS_TEXTURE_REGION region;
    region.texture = texture;
    region.width = 20;
    region.height = 10;
    region.left = 0.25f;
    region.right = 0.75f;
    region.top = 0.5f;
    region.bottom = 1;
    region.rotated = true;
    QCQuad quad;
    ASSERT_EQ(quad.SetRegion(&region, nullptr), 1);
    EXPECT_TRUE(quad.IsRotated());
    ExpectTexels(quad, {{0.25f, 1}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1}});
    // The left half of the picture is the lower half of the region.
    quad.SetTexel(0, 0, 0.5f, 1);
    // Half of the picture's width is half of the region's v span, counted from the bottom: 1 - 0.5
    // * 0.5 = 0.75.
    ExpectTexels(quad, {{0.25f, 1}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 1}});
}

TEST_F(QuadTest, ColoursStatesAndGlyphRegions)
{
    QCQuad quad(texture, nullptr);
    // The pointer leads into the quad itself, so writing through it recolours vertex 2. Indices
    // outside 0 to 3 give null.
    QS_COLOR* colour = quad.GetVertexColor(2);
    ASSERT_NE(colour, nullptr);
    *colour = QS_COLOR(0xFF00FF00u);
    EXPECT_EQ(quad.vertices[2].color.ToARGB(), 0xFF00FF00u);
    EXPECT_EQ(quad.GetVertexColor(4), nullptr);
    EXPECT_EQ(quad.GetVertexColor(-1), nullptr);

    quad.SetAdditive(true);
    EXPECT_EQ(quad.renderState.value, 0x2436u);
    quad.SetAdditive(false);
    EXPECT_EQ(quad.renderState.value, 0x2432u);

    EXPECT_EQ(QEN::SetMeshTexture(quad, nullptr), 1);
    EXPECT_EQ(quad.texture, nullptr);
    EXPECT_EQ(quad.renderState.value, 0x2032u) << "untextured";
    EXPECT_EQ(QEN::SetMeshTexture(quad, texture), 1);
    EXPECT_EQ(quad.renderState.value, 0x2432u);
    QEN::QC_MESH bare;
    EXPECT_EQ(QEN::SetMeshTexture(bare, texture), -1);
    EXPECT_EQ(bare.texture, nullptr);

    QEN::SetMeshVertexColors(quad, QS_COLOR(0x80123456u));
    EXPECT_EQ(quad.vertices[3].color.ToARGB(), 0x80123456u);
    QEN::SetMeshPosition(quad, 1, 2, 3);
    QEN::SetMeshAngle(quad, 0.5f);
    EXPECT_FLOAT_EQ(quad.transform->position.z, 3);
    EXPECT_FLOAT_EQ(quad.transform->rotation.z, 0.5f);

    // Moves the hot spot off the corner first, so the zeros expected after DrawRegion prove that
    // it resets it.
    quad.SetHotSpot(HS_MID, 0, 0);
    quad.DrawRegion(30, 40, 0.5f, 0, 1, 0.5f, 12, 14);
    EXPECT_FLOAT_EQ(quad.transform->position.x, 30);
    EXPECT_FLOAT_EQ(quad.transform->position.y, 40);
    EXPECT_FLOAT_EQ(quad.transform->hotSpot.x, 0);
    EXPECT_FLOAT_EQ(quad.transform->hotSpot.y, 0);
    EXPECT_FLOAT_EQ(quad.GetWidth(), 12);
    EXPECT_FLOAT_EQ(quad.GetHeight(), 14);
    ExpectTexels(quad, {{0.5f, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f}});
}

// The transform is back as it was apart from the z position and z scale.
TEST_F(QuadTest, DrawAtRestoresTheTransform)
{
    // A y scale of 0 does not come back as 0 but as 2, equal to the x scale.
    const struct Case
    {
        float savedScaleY;
        float restoredScaleY;
    } cases[] = {{3, 3}, {0, 2}};
    for (const Case& c : cases)
    {
        QS_TRANSFORM3 t;
        t.SetPosition(5, 6, 7);
        t.SetRotation(0.1f, 0.2f, 0.3f);
        t.SetScale(2, c.savedScaleY, 4);
        QCQuad quad(texture, &t);
        QEN::DrawMeshAt(quad, 100, 200, 1.0f, 2.0f, 0.0f);
        EXPECT_FLOAT_EQ(t.position.x, 5);
        EXPECT_FLOAT_EQ(t.position.y, 6);
        EXPECT_FLOAT_EQ(t.position.z, 0);
        EXPECT_FLOAT_EQ(t.rotation.x, 0.1f);
        EXPECT_FLOAT_EQ(t.rotation.z, 0.3f);
        EXPECT_FLOAT_EQ(t.scale.x, 2);
        EXPECT_FLOAT_EQ(t.scale.y, c.restoredScaleY);
        EXPECT_FLOAT_EQ(t.scale.z, 1);
    }
    QCQuad noTransform;
    // Without a transform the call must neither crash nor create one.
    QEN::DrawMeshAt(noTransform, 1, 2, 0, 1);
    EXPECT_EQ(noTransform.transform, nullptr);
}
