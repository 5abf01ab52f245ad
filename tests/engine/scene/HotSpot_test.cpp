/*
 * Checks the nine hot spot codes from their names to the pivots they set on sprites and quads.
 * ParseHotSpot gives the code for a name, GetHotSpotPoint gives the anchor of that code in a
 * rectangle, and SetHotSpot adds an offset to the anchor and stores the sum in the transform.
 */
#include "engine/render/Transform.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <string>

TEST(HotSpot, ParsesExactNamesOnly)
{
    // Anything but an exact name gives HS_MID, so the result alone does not tell a wrong name from
    // a real HS_MID.
    const struct Case
    {
        const char* text;
        QS_HOT_SPOT expected;
    } cases[] = {
        {"HS_UL", HS_UL},   {"HS_MU", HS_MU}, {"HS_UR", HS_UR},  {"HS_ML", HS_ML},
        {"HS_MID", HS_MID}, {"HS_MR", HS_MR}, {"HS_DL", HS_DL},  {"HS_MD", HS_MD},
        {"HS_DR", HS_DR},   {"", HS_MID},     {"hs_ul", HS_MID}, {"HS_UL ", HS_MID},
        {" HS_DR", HS_MID}, {"HS_D", HS_MID}, {"8", HS_MID},     {"HS_DRX", HS_MID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHotSpot(c.text), c.expected) << '"' << c.text << '"';
}

// The nine anchors of a 100 x 50 rectangle, as the bare point and as the pivot of a sprite and of a quad
// with an offset of (3, -2).
TEST(HotSpot, NineAnchorsOnSpritesAndQuads)
{
    const struct Case
    {
        int32_t code;
        float x;
        float y;
    } cases[] = {
        {HS_UL, 0, 0},    {HS_MU, 50, 0}, {HS_UR, 100, 0}, {HS_ML, 0, 25},   {HS_MID, 50, 25},
        {HS_MR, 100, 25}, {HS_DL, 0, 50}, {HS_MD, 50, 50}, {HS_DR, 100, 50},
    };
    QEN::G_SPRITE sprite;
    sprite.SetSize(100, 50);
    QS_TRANSFORM3 quadTransform;
    QCQuad quad;
    quad.transform = &quadTransform;
    quad.SetSize(100, 50);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // A start value outside the rectangle shows whether the point was written.
        QS_VECTOR2 point(-7, -7);
        ASSERT_TRUE(GetHotSpotPoint(c.code, 100, 50, point));
        EXPECT_FLOAT_EQ(point.x, c.x);
        EXPECT_FLOAT_EQ(point.y, c.y);

        // For HS_MR the anchor (100, 25) becomes the pivot (103, 23).
        sprite.SetHotSpot(c.code, 3, -2);
        EXPECT_EQ(sprite.GetHotSpot(), c.code);
        EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, c.x + 3);
        EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.y, c.y - 2);

        quad.SetHotSpot(c.code, 3, -2);
        EXPECT_FLOAT_EQ(quadTransform.hotSpot.x, c.x + 3);
        EXPECT_FLOAT_EQ(quadTransform.hotSpot.y, c.y - 2);
    }

    // Codes outside 0..8: the point is not changed; the sprite stores the code, the quad nothing.
    for (int32_t code : {-1, 9})
    {
        QS_VECTOR2 point(-7, -7);
        EXPECT_FALSE(GetHotSpotPoint(code, 100, 50, point));
        EXPECT_FLOAT_EQ(point.x, -7);
        // A valid code first sets a known pivot with x = 100; if the 5 of the next call were
        // stored or added, x would be 5 or 105.
        sprite.SetHotSpot(HS_DR, 0, 0);
        sprite.SetHotSpot(code, 5, 5);
        EXPECT_EQ(sprite.GetHotSpot(), code);
        EXPECT_FLOAT_EQ(sprite.GetTransform()->hotSpot.x, 100);
        quad.SetHotSpot(HS_UL, 0, 0);
        quad.SetHotSpot(code, 5, 5);
        EXPECT_FLOAT_EQ(quadTransform.hotSpot.x, 0);
    }
    // quadTransform is a local, so the quad lets go of it before both are destroyed.
    quad.transform = nullptr;
}
