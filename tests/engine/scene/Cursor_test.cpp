/*
 * Checks how a cursor turns a small XML description into a sprite, and when it takes and gives
 * back its image. Load reads the file name into the sprite, ReloadTexture fetches the image
 * through the global repository, and ReleaseTexture returns it. Reference counts in the repository
 * show that neither the description nor an old image stays held.
 */
#include "TextTestSupport.h"

#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/scene/Cursor.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

TEST(Cursor, LoadNamesTheImageAndPutsTheTipAtItsTopLeftCorner)
{
    const std::string group = "data/cursor_load";
    testfiles::WriteFile(texttest::Resources() + group + "/gCursor.xml",
                         "<cursor><file>" + group + " arrow.bmp</file></cursor>");
    testfiles::WriteFile(texttest::Resources() + group + "/other.xml",
                         "<cursor><file>" + group + " hand.bmp</file></cursor>");
    texttest::WriteImage(group + "/arrow.bmp", 12, 20, 0xFF00FF00u, 0xFFFF0000u);
    texttest::WriteImage(group + "/hand.bmp", 24, 24, 0xFF0000FFu, 0xFFFF0000u);
    QCRenderer renderer;
    QCResourceRepository repository;
    ASSERT_EQ(repository.AddGroup(group.c_str(), ""), 1);
    QEN::gRenderer = &renderer;
    QEN::gRepository = &repository;

    QCCursor cursor;
    EXPECT_TRUE(cursor.IsEnabled());
    EXPECT_FALSE(cursor.Load(group + " none.xml"));
    EXPECT_EQ(cursor.GetSprite(), nullptr);
    // Both calls must get by without a sprite, as the failed Load left none.
    cursor.ReloadTexture();
    cursor.Draw();

    ASSERT_TRUE(cursor.Load(group + " gCursor.xml"));
    QEN::G_SPRITE* sprite = cursor.GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTextureFile(), group + " arrow.bmp");
    EXPECT_EQ(sprite->GetHotSpot(), HS_UL);
    EXPECT_FALSE(sprite->HasRealTexture()) << "the image is taken by ReloadTexture";
    EXPECT_EQ(repository.FindResource(group + " gCursor.xml")->referenceCount, 0);

    cursor.ReloadTexture();
    EXPECT_TRUE(sprite->HasRealTexture());
    EXPECT_FLOAT_EQ(sprite->GetWidth(), 12.0f);
    EXPECT_FLOAT_EQ(sprite->transform->hotSpot.x, 0.0f);
    EXPECT_FLOAT_EQ(sprite->transform->hotSpot.y, 0.0f);

    // A second description changes the image of the same sprite.
    ASSERT_TRUE(cursor.Load(group + " other.xml"));
    EXPECT_EQ(cursor.GetSprite(), sprite);
    EXPECT_EQ(sprite->GetTextureFile(), group + " hand.bmp");
    // There was no ReloadTexture in between: Load on a sprite that already has its image takes the
    // new one itself.
    EXPECT_TRUE(sprite->HasRealTexture());
    cursor.ReleaseTexture();
    EXPECT_FALSE(sprite->HasRealTexture());
    // Both counts are 0, so the change of image does not leave the first one held.
    EXPECT_EQ(repository.FindResource(group + " arrow.bmp")->referenceCount, 0);
    EXPECT_EQ(repository.FindResource(group + " hand.bmp")->referenceCount, 0);

    // Both point to locals of this test and must not outlast them.
    QEN::gRepository = nullptr;
    QEN::gRenderer = nullptr;
}
