/*
 * Runs a small XML sound list through the sound sets and checks what is read, loaded, played and
 * advanced. The suite writes its sound files once; each test then builds a fresh manager,
 * repository and sets object, and Load fills the sets with descriptions that have no sound handle
 * yet. LoadGroup fetches the handles through the global repository pointer, and PlaySound and
 * StartPlaylist work on those handles. Playlist time comes from the static
 * QCApplication::FrameDelta, so Step sets it and then calls Update.
 */
#include "tests/engine/resources/TestFiles.h"

#include "engine/audio/Sound.h"
#include "engine/audio/SoundManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/resources/SoundSets.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace
{
::testing::Environment* const gBaseFolder = ::testing::AddGlobalTestEnvironment(new testfiles::BaseFolder);

// The tracks stand as c, a, b so that name order and document order give different results.
// none.ogg is not written to the folder and bad.ogg holds plain text, which gives one failure of
// lookup and one of reading. The group name "one" occurs twice with different paths.
const char kSoundXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<sound>
  <group name="music">
    <track name="c" path="data/snd c.ogg" streamed="true"/>
    <track name="a" path="data/snd a.ogg" streamed="true" cnt_buffers="3" looped="true"/>
    <!-- a comment is no sound -->
    <track name="b" path="data/snd b.ogg"/>
  </group>
  <group name="sounds">
    <sound name="click" path="data/snd a.ogg" streamed="true"/>
    <sound name="missing" path="data/snd none.ogg" streamed="true"/>
    <sound name="bad" path="data/snd bad.ogg" streamed="true"/>
  </group>
  <group name="one"><s name="only" path="data/snd b.ogg" streamed="true"/></group>
  <group name="empty"/>
  <group name="one"><s name="only" path="data/snd c.ogg" streamed="true"/></group>
  <group><s name="nameless" path="data/snd a.ogg"/></group>
</sound>
)";

// The sound device (ALSOFT_DRIVERS=null), a repository over a folder group "data/snd" and the sound sets.
// Nothing services the sounds, so a started sound stays flagged as playing until it is stopped.
class SoundSets : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite and after the SetUp of the global environment,
    // so Resources() already lies under the temporary base folder.
    static void SetUpTestSuite()
    {
        const std::string resources = testfiles::Resources();
        const testfiles::Bytes tone =
            testfiles::ReadFile(std::string(QEN_SOURCE_DIR) + "/tests/engine/audio/fixtures/tone-short.ogg");
        ASSERT_FALSE(tone.empty());
        for (const char* name : {"a.ogg", "b.ogg", "c.ogg"})
            testfiles::WriteFile(resources + "data/snd/" + name, tone);
        testfiles::WriteFile(resources + "data/snd/bad.ogg", std::string("not a sound"));
    }
    // The repository is published in the global before a test can call LoadGroup. A failed ASSERT
    // here makes gtest skip the test body, so a body can count on a parsed document.
    void SetUp() override
    {
        ASSERT_EQ(m_manager.Init(), 1);
        ASSERT_EQ(m_repository.AddGroup("data/snd", ""), 1);
        QEN::gRepository = &m_repository;
        ASSERT_TRUE(m_document.load_string(kSoundXml));
        EXPECT_EQ(m_sets.Load(m_document.child("sound")), 1);
        // Static, so the last Step of an earlier test would still be in it.
        QCApplication::FrameDelta = 0.0f;
    }
    // Runs before the members are destroyed, so the global does not outlive the repository it
    // points to.
    void TearDown() override { QEN::gRepository = nullptr; }

    // The group must exist and hold the sound, since the group pointer is used unchecked and at()
    // throws for an unknown name. A null result means the sound is described but not loaded.
    QCSound* Handle(const char* group, const char* sound) { return m_sets.FindGroup(group)->sounds.at(sound)->sound; }
    const std::string& Current(const char* group)
    {
        // The end iterator stands for no current sound. The placeholder is static because the
        // function returns a reference, which must outlive the call.
        const QCSoundSets::Group* g = m_sets.FindGroup(group);
        static const std::string none = "(none)";
        return g->current == g->sounds.end() ? none : g->current->first;
    }
    // Entries are named by group and file with a space between: "data/snd a.ogg" is the file
    // data/snd/a.ogg.
    int References(const char* name) { return m_repository.FindResource(name)->referenceCount; }
    void Step(float seconds)
    {
        QCApplication::FrameDelta = seconds;
        m_sets.Update();
    }

    // Declared first, deleted last: the repository's sounds go before the device.
    QCSoundManager m_manager;
    QCResourceRepository m_repository;
    pugi::xml_document m_document;
    QCSoundSets m_sets;
};

TEST_F(SoundSets, LoadReadsGroupsAndSoundsWhateverTheirElementNames)
{
    struct Case
    {
        const char* group;
        const char* sound;
        const char* path;
        bool streamed;
        int32_t buffers;
        bool looped;
    };
    // Attributes that are left out read as false or 0: b has no streamed, and cnt_buffers appears
    // on music/a alone. The group without a name is found under the empty string.
    const Case cases[] = {
        {"music", "a", "data/snd a.ogg", true, 3, true},   {"music", "b", "data/snd b.ogg", false, 0, false},
        {"music", "c", "data/snd c.ogg", true, 0, false},  {"sounds", "click", "data/snd a.ogg", true, 0, false},
        {"one", "only", "data/snd c.ogg", true, 0, false}, {"", "nameless", "data/snd a.ogg", false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.group) + "/" + c.sound);
        const QCSoundSets::Group* group = m_sets.FindGroup(c.group);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->volume, 1.0f);
        EXPECT_EQ(group->playing, 0);
        EXPECT_EQ(group->current, group->sounds.end());
        const QCSoundSets::Sound& sound = *group->sounds.at(c.sound);
        EXPECT_EQ(sound.name, c.sound);
        EXPECT_EQ(sound.path, c.path);
        EXPECT_EQ(sound.streamed, c.streamed);
        EXPECT_EQ(sound.bufferCount, c.buffers);
        EXPECT_EQ(sound.looped, c.looped);
        EXPECT_EQ(sound.sound, nullptr);
    }
    EXPECT_EQ(m_sets.FindGroup("music")->sounds.size(), 3u);
    EXPECT_TRUE(m_sets.FindGroup("empty")->sounds.empty());
    EXPECT_EQ(m_sets.FindGroup("one")->sounds.size(), 1u) << "the later group replaces the earlier";
    EXPECT_EQ(m_sets.FindGroup("nope"), nullptr);
    EXPECT_FALSE(m_sets.IsPlaylistMode());
}

TEST_F(SoundSets, GroupsLoadAndUnloadThroughTheRepository)
{
    // An unknown group answers 0 here, while PlaySound, SetGroupVolume and StartPlaylist answer
    // -1.
    EXPECT_EQ(m_sets.LoadGroup("nope"), 0);
    EXPECT_EQ(m_sets.UnloadGroup("nope"), 0);

    testing::internal::CaptureStderr();
    // The result is 1 although two of the three sounds fail, so a caller has to look at the
    // handles to know what was loaded.
    EXPECT_EQ(m_sets.LoadGroup("sounds"), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(Handle("sounds", "click"), nullptr);
    EXPECT_EQ(Handle("sounds", "missing"), nullptr);
    EXPECT_EQ(Handle("sounds", "bad"), nullptr);
    EXPECT_NE(errors.find("none.ogg"), std::string::npos) << errors;
    EXPECT_NE(errors.find("bad.ogg"), std::string::npos) << errors;
    EXPECT_EQ(References("data/snd a.ogg"), 1);

    // A loaded sound is not fetched again; another group shares the same resource.
    m_sets.LoadGroup("sounds");
    EXPECT_EQ(References("data/snd a.ogg"), 1);
    m_sets.LoadGroup("music");
    EXPECT_EQ(Handle("music", "a"), Handle("sounds", "click"));
    EXPECT_EQ(References("data/snd a.ogg"), 2);

    EXPECT_EQ(m_sets.UnloadGroup("sounds"), 1);
    EXPECT_EQ(Handle("sounds", "click"), nullptr);
    EXPECT_EQ(References("data/snd a.ogg"), 1);
    // The resource is still held by music at this point, but a group plays through its own
    // handles, and the one in sounds is null.
    EXPECT_EQ(m_sets.PlaySound("sounds", "click"), -1);
    m_sets.UnloadGroup("music");
    EXPECT_EQ(References("data/snd a.ogg"), 0);
}

TEST_F(SoundSets, PlaySoundStartsLoadedSoundsAtTheGroupVolume)
{
    m_sets.LoadGroup("sounds");
    struct Case
    {
        const char* group;
        const char* sound;
        int32_t result;
    };
    // Each row is refused for its own reason: unknown group, unknown sound, file not found, file
    // that is no sound, and a group that was not loaded.
    const Case refused[] = {{"nope", "click", -1},
                            {"sounds", "nope", -1},
                            {"sounds", "missing", -1},
                            {"sounds", "bad", -1},
                            {"music", "a", -1}};
    for (const Case& c : refused)
        EXPECT_EQ(m_sets.PlaySound(c.group, c.sound), c.result) << c.group << "/" << c.sound;

    QCSound* click = Handle("sounds", "click");
    EXPECT_EQ(m_sets.PlaySound("sounds", "click"), 1);
    EXPECT_TRUE(click->GetPlayingFlag());
    EXPECT_TRUE(click->HasSource());
    // Again while it plays: restarted, still playing.
    EXPECT_EQ(m_sets.PlaySound("sounds", "click"), 1);
    EXPECT_TRUE(click->GetPlayingFlag());

    // Volume 0: the sound keeps its source but nothing new starts.
    EXPECT_EQ(m_sets.SetGroupVolume("sounds", 0.0f), 1);
    EXPECT_EQ(m_sets.FindGroup("sounds")->volume, 0.0f);
    click->Stop();
    // Still 1: at volume 0 the result does not tell whether the sound started.
    EXPECT_EQ(m_sets.PlaySound("sounds", "click"), 1);
    EXPECT_FALSE(click->GetPlayingFlag());
    EXPECT_FALSE(click->HasSource());
}

TEST_F(SoundSets, SetGroupVolumeOnUnloadedSoundsStoresTheVolumeOnly)
{
    EXPECT_EQ(m_sets.SetGroupVolume("nope", 0.5f), -1);
    EXPECT_EQ(m_sets.SetGroupVolume("music", 0.25f), 1);
    EXPECT_EQ(m_sets.FindGroup("music")->volume, 0.25f);
    EXPECT_EQ(Handle("music", "a"), nullptr);
}

TEST_F(SoundSets, StartPlaylistBeginsWithTheFirstNameAndRefusesMissingOrEmptyGroups)
{
    EXPECT_EQ(m_sets.StartPlaylist("nope", 2.5f), -1);
    EXPECT_TRUE(m_sets.IsPlaylistMode()) << "playlist mode is on even without the group";
    // A refused start still stores the period: 2.0 is kept although the group has no sound to
    // play.
    EXPECT_EQ(m_sets.StartPlaylist("empty", 2.0f), -1);
    EXPECT_EQ(m_sets.GetPlaylistPeriod(), 2.0f);
    EXPECT_EQ(m_sets.FindGroup("empty")->playing, 0);

    m_sets.LoadGroup("music");
    EXPECT_EQ(m_sets.StartPlaylist("music", 2.5f), 1);
    EXPECT_EQ(m_sets.GetPlaylistPeriod(), 2.5f);
    // a comes first by name, though c stands first in the document.
    EXPECT_EQ(Current("music"), "a");
    EXPECT_EQ(m_sets.FindGroup("music")->playing, 1);
    EXPECT_TRUE(Handle("music", "a")->GetPlayingFlag());
    EXPECT_FALSE(Handle("music", "b")->GetPlayingFlag());
}

TEST_F(SoundSets, ThePlaylistMovesOnInNameOrderWithinOnePeriod)
{
    m_sets.LoadGroup("music");
    ASSERT_EQ(m_sets.StartPlaylist("music", 1.0f), 1);
    struct Case
    {
        const char* stop; // the sound that ends before the step, or null
        float delta;
        const char* current;
        bool playing;
    };
    // With a period of 1.0, the time a sound spends playing does not count: the 1.5 of the first
    // row is not carried over, so 0.5 after the end of a is too short, and the next 0.5 makes 1.0,
    // which is enough. For c, 0.75 and 0.25 add up to 1.0 in the same way. These values are exact
    // in binary, so rounding does not disturb the comparison.
    const Case steps[] = {
        {nullptr, 1.5f, "a", true},  // still playing: stays
        {"a", 0.5f, "a", false},     // ended, but the period has not passed
        {nullptr, 0.5f, "b", true},  // the period is over: the next name
        {"b", 1.0f, "c", true},      //
        {"c", 0.75f, "c", false},    //
        {nullptr, 0.25f, "a", true}, // from the last name back to the first
    };
    for (const Case& step : steps)
    {
        SCOPED_TRACE(step.current);
        if (step.stop)
            Handle("music", step.stop)->Stop();
        Step(step.delta);
        EXPECT_EQ(Current("music"), step.current);
        EXPECT_EQ(Handle("music", step.current)->GetPlayingFlag(), step.playing);
    }
}

TEST_F(SoundSets, APlaylistOfOneSoundReplaysIt)
{
    m_sets.LoadGroup("one");
    ASSERT_EQ(m_sets.StartPlaylist("one", 0.5f), 1);
    QCSound* only = Handle("one", "only");
    // Each round ends the sound and waits exactly one period. The step past the last name wraps to
    // the first, which is the same sound.
    for (int round = 0; round < 3; ++round)
    {
        only->Stop();
        Step(0.5f);
        EXPECT_EQ(Current("one"), "only");
        EXPECT_TRUE(only->GetPlayingFlag()) << round;
    }
}

TEST_F(SoundSets, AtVolumeZeroThePlaylistAdvancesSilently)
{
    m_sets.LoadGroup("music");
    // Set before the start, so not even the first track plays. With nothing playing, each step of
    // a full period moves on at once.
    m_sets.SetGroupVolume("music", 0.0f);
    EXPECT_EQ(m_sets.StartPlaylist("music", 1.0f), 1);
    EXPECT_EQ(Current("music"), "a");
    for (const char* expected : {"b", "c", "a"})
    {
        Step(1.0f);
        EXPECT_EQ(Current("music"), expected);
    }
    for (const char* name : {"a", "b", "c"})
    {
        EXPECT_FALSE(Handle("music", name)->GetPlayingFlag()) << name;
        EXPECT_FALSE(Handle("music", name)->HasSource()) << name;
    }
}

TEST_F(SoundSets, UpdateDoesNothingOutsidePlaylistMode)
{
    m_sets.LoadGroup("music");
    // Ten seconds would be ample for a change of sound if a playlist were running.
    Step(10.0f);
    EXPECT_EQ(Current("music"), "(none)");
    EXPECT_FALSE(Handle("music", "a")->GetPlayingFlag());
}
} // namespace
