// Fixtures, a recording sound device and the analysis of what it recorded, shared by the sound tests.
#pragma once

#include "tests/TempFiles.h"

#include "engine/audio/Sound.h"
#include "engine/audio/SoundManager.h"
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace audiotest
{
using testfiles::Bytes;
using testfiles::ReadFile;
using Clock = std::chrono::steady_clock;

// Sample rate of the recording device.
constexpr int kRate = 44100;

// "tone-short.ogg": 0.5 s mono 22050 Hz; "tone-long.ogg": 132000 frames stereo 44100 Hz (exactly 11 chunks).
inline Bytes Fixture(const std::string& name)
{
    const char* root = std::getenv("QEN_SOURCE_DIR");
    std::string path = std::string(root ? root : ".") + "/tests/engine/audio/fixtures/" + name;
    Bytes bytes = ReadFile(path);
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

constexpr double kShortSeconds = 0.5;
constexpr double kLongSeconds = 132000.0 / 44100.0;

// A private folder for the process, removed at exit.
inline const std::filesystem::path& TempFolder()
{
    static const testfiles::TempDir folder;
    return folder.Path();
}

inline std::string WavePath()
{
    return (TempFolder() / "out.wav").string();
}

// Makes every device of this process the wave writer, recording 16-bit stereo at kRate into WavePath().
// Must run before the first sound device is opened.
inline void UseWaveDevice()
{
    std::string conf = (TempFolder() / "alsoft.conf").string();
    std::ofstream out(conf, std::ios::trunc);
    out << "[general]\nfrequency=" << kRate << "\nchannels=stereo\nsample-type=int16\n"
        << "[wave]\nfile=" << WavePath() << "\n";
    out.close();
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
}

// A stretch of sound in a recording, in seconds, and its loudest sample away from the edges.
struct Burst
{
    double start;
    double end;
    int peak;
    double Length() const { return end - start; }
};

// The 16-bit stereo samples of the recorded WAV file (read after the device was closed).
inline std::vector<int16_t> ReadWaveSamples(const std::string& path)
{
    Bytes file = ReadFile(path);
    std::vector<int16_t> samples;
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    {
        ADD_FAILURE() << path << ": not a WAV file";
        return samples;
    }
    std::size_t at = 12;
    while (at + 8 <= file.size())
    {
        uint32_t length = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | uint32_t(file[at + 7]) << 24;
        if (std::memcmp(file.data() + at, "fmt ", 4) == 0)
        {
            int channels = file[at + 10] | file[at + 11] << 8;
            int bits = file[at + 22] | file[at + 23] << 8;
            EXPECT_EQ(2, channels);
            EXPECT_EQ(16, bits);
        }
        if (std::memcmp(file.data() + at, "data", 4) == 0)
        {
            // The data runs to the end of the file, whatever the header says.
            std::size_t count = (file.size() - at - 8) / 2;
            samples.resize(count);
            if (count > 0)
                std::memcpy(samples.data(), file.data() + at + 8, count * 2);
            return samples;
        }
        at += 8 + length + (length & 1);
    }
    ADD_FAILURE() << path << ": no data chunk";
    return samples;
}

// What the device recorded: its stretches of sound and its whole length.
struct Recording
{
    std::vector<Burst> bursts;
    double seconds = 0.0;
};

// Stretches louder than the threshold, in 10 ms windows; gaps shorter than 30 ms do not split them.
inline std::vector<Burst> FindBursts(const std::vector<int16_t>& samples, int threshold = 200)
{
    const std::size_t window = kRate / 100;
    const std::size_t frames = samples.size() / 2;
    std::vector<int> peaks;
    for (std::size_t first = 0; first < frames; first += window)
    {
        int peak = 0;
        for (std::size_t i = first * 2; i < std::min(frames, first + window) * 2; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        peaks.push_back(peak);
    }
    std::vector<Burst> bursts;
    std::size_t i = 0;
    while (i < peaks.size())
    {
        if (peaks[i] <= threshold)
        {
            ++i;
            continue;
        }
        std::size_t first = i;
        std::size_t last = i;
        for (std::size_t j = i + 1; j < peaks.size() && j <= last + 3; ++j)
        {
            if (peaks[j] > threshold)
                last = j;
        }
        std::size_t quarter = (last - first + 1) / 4;
        int peak = *std::max_element(peaks.begin() + first + quarter, peaks.begin() + last + 1 - quarter);
        bursts.push_back({first / 100.0, (last + 1) / 100.0, peak});
        i = last + 1;
    }
    return bursts;
}

// Services the sounds every 10 ms of real time (the device plays in real time), with a fixed frame delta.
inline void Pump(QCSoundManager& manager, double seconds)
{
    QCApplication::FrameDelta = 0.01f;
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
    {
        manager.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Services the sounds until the sound has ended on its own; false when it is still playing at the timeout.
inline bool PumpUntilEnded(QCSoundManager& manager, QCSound& sound, double timeout)
{
    QCApplication::FrameDelta = 0.01f;
    auto end = Clock::now() + std::chrono::duration<double>(timeout);
    while (sound.GetPlayingFlag() && Clock::now() < end)
    {
        manager.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !sound.GetPlayingFlag();
}

// A sound manager on the wave device; Finish removes its sounds, closes the device and reads the recording.
class WaveSession
{
public:
    WaveSession() : m_manager(std::make_unique<QCSoundManager>()) { m_initResult = m_manager->Init(); }
    ~WaveSession()
    {
        if (m_manager)
            Finish();
    }

    int32_t InitResult() const { return m_initResult; }
    QCSoundManager& Manager() { return *m_manager; }

    QCSound* Create(const Bytes& bytes, bool wholeDecoded)
    {
        QCSound* sound = m_manager->CreateSound(bytes.data(), bytes.size(), 2, wholeDecoded);
        if (sound)
            m_sounds.push_back(sound);
        return sound;
    }
    void Remove(QCSound* sound)
    {
        m_sounds.erase(std::remove(m_sounds.begin(), m_sounds.end(), sound), m_sounds.end());
        EXPECT_EQ(1, m_manager->RemoveSound(sound));
    }

    Recording Finish()
    {
        for (QCSound* sound : m_sounds)
            m_manager->RemoveSound(sound);
        m_sounds.clear();
        m_manager.reset();
        std::vector<int16_t> samples = ReadWaveSamples(WavePath());
        return {FindBursts(samples), samples.size() / 2.0 / kRate};
    }

private:
    std::unique_ptr<QCSoundManager> m_manager;
    int32_t m_initResult = 0;
    std::vector<QCSound*> m_sounds;
};
} // namespace audiotest
