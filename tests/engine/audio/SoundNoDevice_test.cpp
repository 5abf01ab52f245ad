// Without any sound device: initialisation says so and every sound operation does nothing, safely.
#include "AudioTestSupport.h"

#include "engine/audio/Sound.h"
#include "engine/audio/SoundManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace audiotest;

namespace
{
// setenv runs before any test makes a manager, because OpenAL Soft takes its driver list from the
// environment when it starts looking for devices. The last argument, 1, replaces a value already
// set outside the test.
class SoundNoDeviceTest : public ::testing::Test
{
protected:
    // No driver of that name exists, so no device opens.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "none", 1); }
};

TEST_F(SoundNoDeviceTest, InitAnswersMinusOneAndSoundsDoNothing)
{
    Bytes bytes = Fixture("tone-short.ogg");
    QCSoundManager manager;
    EXPECT_EQ(&manager, QCSoundManager::GetInstance());
    EXPECT_EQ(-1, manager.Init());

    for (bool wholeDecoded : {true, false})
    {
        SCOPED_TRACE(wholeDecoded ? "whole" : "chunked");
        QCSound* sound = manager.CreateSound(bytes.data(), bytes.size(), 2, wholeDecoded);
        ASSERT_NE(nullptr, sound);
        EXPECT_FALSE(sound->Play());
        // Play answers true for a sound already marked as playing, so a second false shows that
        // the first call left no mark.
        EXPECT_FALSE(sound->Play());
        EXPECT_FALSE(sound->GetPlayingFlag());
        EXPECT_FALSE(sound->IsPlaying());
        EXPECT_FALSE(sound->HasSource());
        sound->SetGain(0.5f);
        sound->Replay();
        manager.Update();
        sound->Update();
        sound->Stop();
        EXPECT_FALSE(sound->GetPlayingFlag());
        // The first call finds the sound in the manager and answers 1; the second no longer finds
        // it and answers -1.
        EXPECT_EQ(1, manager.RemoveSound(sound));
        EXPECT_EQ(-1, manager.RemoveSound(sound));
    }

    // Bytes are still checked.
    Bytes text = {'n', 'o', 't', ' ', 'o', 'g', 'g'};
    EXPECT_EQ(nullptr, manager.CreateSound(text.data(), text.size(), 2, false));
    QCSound sound;
    // CreateSound reports refused bytes as null, while Open gives the error code itself.
    EXPECT_EQ(-112, sound.Open(text.data(), text.size(), 2, true));
}

TEST_F(SoundNoDeviceTest, ManagerWithoutDeviceIsSafeToServiceAndDelete)
{
    Bytes bytes = Fixture("tone-long.ogg");
    {
        // Init is never called on this manager. The block ends its life, which clears the instance
        // checked next.
        QCSoundManager never;
        never.Update();
        EXPECT_EQ(-1, never.RemoveSound(nullptr));
    }
    EXPECT_EQ(nullptr, QCSoundManager::GetInstance());

    auto manager = std::make_unique<QCSoundManager>();
    EXPECT_EQ(-1, manager->Init());
    QCSound* sound = manager->CreateSound(bytes.data(), bytes.size(), 2, true);
    ASSERT_NE(nullptr, sound);
    // The manager goes before its sound and does not delete it, so the test still has to.
    manager.reset();
    EXPECT_EQ(nullptr, QCSoundManager::GetInstance());
    EXPECT_FALSE(sound->Play());
    delete sound;
}
} // namespace
