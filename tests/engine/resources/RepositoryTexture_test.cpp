/*
 * Loads a real image through QCResourceRepository and follows its reference count until a purge
 * hands the texture back to the renderer. The repository is given no renderer; it works with the
 * global one, which therefore has to be set before the first GetTexture.
 */
#include "tests/engine/render/RenderTestScreen.h"

#include "engine/platform/Globals.h"
#include "engine/render/Texture.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/ResourceRepository.h"

#include <gtest/gtest.h>

#include <unistd.h>

// Textures from the bundled password archives, through a renderer on a test window.
TEST(RepositoryTexture, LoadsCountsAndPurgesTextures)
{
    ASSERT_EQ(chdir(QEN_BUILD_ROOT), 0);
    QCFileSystem::Instance();
    RenderTestScreen screen;
    ASSERT_EQ(screen.initResult, 1);
    QEN::gRenderer = &screen.Renderer();
    QCTexture* defaultTexture = screen.Renderer().GetDefaultTexture();

    QCResourceRepository repository;
    std::string password = ReadArchivePassword(QCFileSystem::Instance().GetBaseFolder());
    ASSERT_EQ(repository.AddGroup("data/share/image/gui", password.c_str()), 1);

    QCTexture* button = repository.GetTexture("data/share/image/gui button.png");
    ASSERT_NE(button, defaultTexture);
    EXPECT_EQ(button->GetWidth(), 128);
    EXPECT_EQ(button->GetHeight(), 48);
    // The short name reaches the same record as the full one, so this second request only raises
    // the count to 2.
    EXPECT_EQ(repository.GetTexture("button.png"), button);
    QCResource* record = repository.FindResource("button.png");
    EXPECT_EQ(record->kind, QCResource::KindTexture);
    EXPECT_EQ(record->referenceCount, 2);
    EXPECT_TRUE(record->bytes.empty()) << "the file's bytes are freed once the texture exists";

    EXPECT_EQ(repository.GetTexture("missing.png"), defaultTexture);
    EXPECT_FALSE(repository.ReleaseTexture(defaultTexture));

    // The count drops from 2 to 1, and the purge must leave the texture loaded; only the release
    // that reaches 0 answers true.
    EXPECT_FALSE(repository.ReleaseTexture(button));
    repository.Purge();
    EXPECT_TRUE(record->loaded);
    EXPECT_TRUE(repository.ReleaseTexture(button));
    repository.Purge();
    EXPECT_FALSE(record->loaded);
    EXPECT_EQ(screen.Renderer().ReleaseTexture(button), -1) << "the purge gave the texture back to the renderer";
    // The screen owns the renderer and dies with this test, so the global must not keep pointing
    // at it.
    QEN::gRenderer = nullptr;
}
