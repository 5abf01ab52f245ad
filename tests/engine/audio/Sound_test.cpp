// Sounds played through the wave device, whose recording shows what was heard and when it stopped.
#include "AudioTestSupport.h"

#include "engine/audio/AlCheck.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundManager.h"
#include "engine/platform/Thread.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace audiotest;

namespace
{
// The device and the pumping run in real time; lengths are measured to within this many seconds.
constexpr double kTolerance = 0.1;

class SoundTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { UseWaveDevice(); }
};

std::string Describe(const Recording& recording)
{
    std::string text = std::to_string(recording.seconds) + " s recorded:";
    for (const Burst& burst : recording.bursts)
        text += " [" + std::to_string(burst.start) + ", " + std::to_string(burst.end) + "] peak " +
                std::to_string(burst.peak);
    return text;
}

struct PlayCase
{
    const char* fixture;
    bool wholeDecoded;
    double seconds;
};

void PrintTo(const PlayCase& c, std::ostream* out)
{
    *out << c.fixture << (c.wholeDecoded ? " whole" : " chunked");
}

std::string CaseName(const ::testing::TestParamInfo<PlayCase>& info)
{
    std::string name = info.param.fixture;
    name = name.substr(5, name.find('.') - 5);
    return name + (info.param.wholeDecoded ? "Whole" : "Chunked");
}

class SoundPlayTest : public SoundTest, public ::testing::WithParamInterface<PlayCase>
{
};

// Runs a check once per way of decoding, whole and chunked, each on a fresh session holding the one sound.
template <typename Check> void ForEachDecoding(const Bytes& bytes, Check check)
{
    for (bool wholeDecoded : {true, false})
    {
        SCOPED_TRACE(wholeDecoded ? "whole" : "chunked");
        WaveSession session;
        ASSERT_EQ(1, session.InitResult());
        QCSound* sound = session.Create(bytes, wholeDecoded);
        ASSERT_NE(nullptr, sound);
        check(session, sound);
    }
}

// The short tone is mono at 22050 Hz, the long one stereo at 44100 Hz and exactly 11 chunks long: each plays for
// its own length (format and rate are right), through to its last chunk, then stops by itself into silence.
TEST_P(SoundPlayTest, PlaysItsWholeLengthOnceThenStops)
{
    const PlayCase& c = GetParam();
    Bytes bytes = Fixture(c.fixture);
    WaveSession session;
    ASSERT_EQ(1, session.InitResult());
    QCSound* sound = session.Create(bytes, c.wholeDecoded);
    ASSERT_NE(nullptr, sound);

    EXPECT_FALSE(sound->Play());
    EXPECT_TRUE(sound->HasSource());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(PumpUntilEnded(session.Manager(), *sound, c.seconds + 2.0));
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->HasSource());
    Pump(session.Manager(), 0.3);

    Recording recording = session.Finish();
    ASSERT_EQ(1u, recording.bursts.size()) << Describe(recording);
    EXPECT_NEAR(c.seconds, recording.bursts[0].Length(), kTolerance) << Describe(recording);
    EXPECT_LT(recording.bursts[0].end, recording.seconds - 0.2) << Describe(recording);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundPlayTest,
                         ::testing::Values(PlayCase{"tone-short.ogg", true, kShortSeconds},
                                           PlayCase{"tone-short.ogg", false, kShortSeconds},
                                           PlayCase{"tone-long.ogg", true, kLongSeconds},
                                           PlayCase{"tone-long.ogg", false, kLongSeconds}),
                         CaseName);

// Played again after it ended, and restarted while playing: every start is from the beginning.
TEST_F(SoundTest, EveryPlayStartsFromTheBeginning)
{
    Bytes bytes = Fixture("tone-short.ogg");
    const auto check = [](WaveSession& session, QCSound* sound)
    {
        // Twice to its end, with a pause between.
        EXPECT_FALSE(sound->Play());
        EXPECT_TRUE(PumpUntilEnded(session.Manager(), *sound, 2.0));
        Pump(session.Manager(), 0.2);
        EXPECT_FALSE(sound->Play());
        EXPECT_TRUE(PumpUntilEnded(session.Manager(), *sound, 2.0));
        Pump(session.Manager(), 0.2);

        // Play on a playing sound changes nothing; Replay starts it over: 0.3 s, then the whole tone.
        EXPECT_FALSE(sound->Play());
        Pump(session.Manager(), 0.2);
        EXPECT_TRUE(sound->Play());
        Pump(session.Manager(), 0.1);
        sound->Replay();
        EXPECT_TRUE(sound->GetPlayingFlag());
        EXPECT_TRUE(PumpUntilEnded(session.Manager(), *sound, 2.0));
        Pump(session.Manager(), 0.2);

        Recording recording = session.Finish();
        ASSERT_EQ(3u, recording.bursts.size()) << Describe(recording);
        EXPECT_NEAR(kShortSeconds, recording.bursts[0].Length(), kTolerance) << Describe(recording);
        EXPECT_NEAR(kShortSeconds, recording.bursts[1].Length(), kTolerance) << Describe(recording);
        EXPECT_NEAR(0.3 + kShortSeconds, recording.bursts[2].Length(), kTolerance) << Describe(recording);
    };
    ForEachDecoding(bytes, check);
}

TEST_F(SoundTest, StopSilencesItAtOnceAndFreesItsSource)
{
    Bytes bytes = Fixture("tone-long.ogg");
    const auto check = [](WaveSession& session, QCSound* sound)
    {
        sound->Play();
        Pump(session.Manager(), 0.4);
        sound->Stop();
        EXPECT_FALSE(sound->GetPlayingFlag());
        EXPECT_FALSE(sound->IsPlaying());
        EXPECT_FALSE(sound->HasSource());
        sound->Stop();
        Pump(session.Manager(), 0.5);

        Recording recording = session.Finish();
        ASSERT_EQ(1u, recording.bursts.size()) << Describe(recording);
        EXPECT_NEAR(0.4, recording.bursts[0].Length(), kTolerance) << Describe(recording);
        EXPECT_LT(recording.bursts[0].end, recording.seconds - 0.4) << Describe(recording);
    };
    ForEachDecoding(bytes, check);
}

// The gain applies to the sound's source while it plays; without a source it is a no-op.
TEST_F(SoundTest, GainScalesWhatIsHeard)
{
    Bytes bytes = Fixture("tone-short.ogg");
    WaveSession session;
    ASSERT_EQ(1, session.InitResult());
    QCSound* sound = session.Create(bytes, true);
    ASSERT_NE(nullptr, sound);

    sound->SetGain(0.25f);
    EXPECT_FALSE(sound->HasSource());
    for (float gain : {1.0f, 0.25f})
    {
        sound->Play();
        sound->SetGain(gain);
        EXPECT_TRUE(PumpUntilEnded(session.Manager(), *sound, 2.0));
        Pump(session.Manager(), 0.2);
    }

    Recording recording = session.Finish();
    ASSERT_EQ(2u, recording.bursts.size()) << Describe(recording);
    ASSERT_GT(recording.bursts[0].peak, 1000) << Describe(recording);
    EXPECT_NEAR(0.25, double(recording.bursts[1].peak) / recording.bursts[0].peak, 0.03) << Describe(recording);
}

// At most 16 sources exist: the seventeenth sound is marked playing without one and is not heard; a stopped or
// deleted sound gives its source back.
TEST_F(SoundTest, SeventeenthSoundGetsNoSourceUntilOneIsFreed)
{
    Bytes bytes = Fixture("tone-short.ogg");
    WaveSession session;
    ASSERT_EQ(1, session.InitResult());
    std::vector<QCSound*> sounds;
    for (int i = 0; i < 17; ++i)
    {
        sounds.push_back(session.Create(bytes, i % 2 == 0));
        ASSERT_NE(nullptr, sounds.back());
        EXPECT_FALSE(sounds.back()->Play());
    }
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(sounds[i]->HasSource()) << i;
    QCSound* last = sounds[16];
    EXPECT_FALSE(last->HasSource());
    EXPECT_TRUE(last->GetPlayingFlag());
    EXPECT_FALSE(last->IsPlaying());
    session.Manager().Update();
    EXPECT_TRUE(last->GetPlayingFlag());

    sounds[3]->Stop();
    last->Replay();
    EXPECT_TRUE(last->HasSource());
    EXPECT_TRUE(last->IsPlaying());

    // Deleting playing sounds gives their sources back too.
    for (QCSound* sound : sounds)
        session.Remove(sound);
    for (int i = 0; i < 16; ++i)
    {
        QCSound* sound = session.Create(bytes, false);
        ASSERT_NE(nullptr, sound);
        sound->Play();
        EXPECT_TRUE(sound->HasSource()) << i;
    }
}

// Whatever is not an Ogg Vorbis stream, including one whose headers are cut short, is refused with -112.
TEST_F(SoundTest, DataThatIsNotOggVorbisIsRefused)
{
    Bytes ogg = Fixture("tone-short.ogg");
    std::string text = "OggS is how it starts, but this is text";
    // A WAV file of 0.01 s of silence.
    std::string wav("RIFF\x4c\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xac\0\0\x02\0\x10\0data", 40);
    wav += std::string("\x28\x03\0\0", 4) + std::string(808, '\0');
    Bytes damagedPage(ogg.begin(), ogg.end());
    damagedPage[30] ^= 0xFF;
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"text", Bytes(text.begin(), text.end())},
        {"wav", Bytes(wav.begin(), wav.end())},
        {"identification header only", Bytes(ogg.begin(), ogg.begin() + 58)},
        {"headers cut short", Bytes(ogg.begin(), ogg.begin() + 3000)},
        {"first page damaged", damagedPage},
    };
    WaveSession session;
    ASSERT_EQ(1, session.InitResult());
    for (const Case& c : cases)
    {
        for (bool wholeDecoded : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (wholeDecoded ? " whole" : " chunked"));
            QCSound sound;
            EXPECT_EQ(-112, sound.Open(c.bytes.data(), c.bytes.size(), 2, wholeDecoded));
            EXPECT_FALSE(sound.Play());
            EXPECT_EQ(nullptr, session.Create(c.bytes, wholeDecoded));
        }
    }
    QCSound unopened;
    EXPECT_EQ(-112, unopened.Open(nullptr, 100, 2, false));
}

// Damaged audio after good headers plays what it can and ends on its own.
TEST_F(SoundTest, DamagedAudioEndsOnItsOwn)
{
    Bytes ogg = Fixture("tone-long.ogg");
    Bytes truncated(ogg.begin(), ogg.begin() + 5500);
    Bytes scrambled = ogg;
    for (std::size_t i = 4000; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<unsigned char>(i * 31);
    for (const Bytes* bytes : {&truncated, &scrambled})
    {
        const auto check = [](WaveSession& session, QCSound* sound)
        {
            sound->Play();
            EXPECT_TRUE(PumpUntilEnded(session.Manager(), *sound, 4.0));
        };
        ForEachDecoding(*bytes, check);
    }
}

// A sound still alive when its manager goes falls silent and stays safe to use and delete.
TEST_F(SoundTest, SoundOutlivingItsManagerIsDisabled)
{
    Bytes bytes = Fixture("tone-short.ogg");
    for (bool wholeDecoded : {true, false})
    {
        auto manager = std::make_unique<QCSoundManager>();
        ASSERT_EQ(1, manager->Init());
        QCSound* sound = manager->CreateSound(bytes.data(), bytes.size(), 2, wholeDecoded);
        ASSERT_NE(nullptr, sound);
        sound->Play();
        manager.reset();

        EXPECT_FALSE(sound->GetPlayingFlag());
        EXPECT_FALSE(sound->HasSource());
        EXPECT_FALSE(sound->Play());
        EXPECT_FALSE(sound->IsPlaying());
        sound->Update();
        delete sound;
    }
    WaveSession session;
    ASSERT_EQ(1, session.InitResult());
    QCSound* sound = session.Create(bytes, true);
    ASSERT_NE(nullptr, sound);
    sound->Play();
    EXPECT_TRUE(sound->IsPlaying());
}

// In a debug build a failed OpenAL call is named with its error, and the error is still there to be checked.
TEST_F(SoundTest, FailedOpenAlCallIsNamedInDebugBuilds)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check reports in debug builds only";
#else
    WaveSession session;
    ASSERT_EQ(1, session.InitResult());
    QCLockGuard guard(QCCriticalSection::SoundLock());
    QEN::AlTakeError();
    ::testing::internal::CaptureStderr();
    alCheck(alSourcePlay(4242));
    alCheck(alSourceStop(4243));
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("alSourcePlay(4242): AL_INVALID_NAME")) << said;
    EXPECT_NE(std::string::npos, said.find("alSourceStop(4243): AL_INVALID_NAME")) << said;
    EXPECT_EQ(AL_INVALID_NAME, QEN::AlTakeError());
    EXPECT_EQ(AL_NO_ERROR, QEN::AlTakeError());
#endif
}

// While a sound thread services the list, sounds are made, played and removed, and their bytes freed at once.
TEST_F(SoundTest, RemovedSoundIsOutOfTheSoundThreadsReachBeforeItsBytesGo)
{
    Bytes original = Fixture("tone-long.ogg");
    WaveSession session;
    ASSERT_EQ(1, session.InitResult());
    QCSoundManager& manager = session.Manager();
    QCApplication::FrameDelta = 0.001f;

    std::atomic<bool> done{false};
    std::thread soundThread(
        [&]
        {
            while (!done)
            {
                manager.Update();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    for (int i = 0; i < 60; ++i)
    {
        auto bytes = std::make_unique<Bytes>(original);
        QCSound* sound = manager.CreateSound(bytes->data(), bytes->size(), 2, i % 3 == 0);
        ASSERT_NE(nullptr, sound);
        sound->Play();
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 4));
        EXPECT_EQ(1, manager.RemoveSound(sound));
        EXPECT_EQ(-1, manager.RemoveSound(sound));
        std::fill(bytes->begin(), bytes->end(), 0xFF);
    }
    done = true;
    soundThread.join();
}
} // namespace
