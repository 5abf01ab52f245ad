// Opens the sound device and keeps the live sounds, which the sound thread services through Update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class QCSound;

class QCSoundManager
{
public:
    // Without a device until Init; becomes the instance.
    QCSoundManager();
    // Closes the device. Sounds still listed belong to their resources: they stay, silent and disabled.
    ~QCSoundManager();
    QCSoundManager(const QCSoundManager&) = delete;
    QCSoundManager& operator=(const QCSoundManager&) = delete;

    // The manager made last, null once it is deleted.
    static QCSoundManager* GetInstance();

    // 1, or -1 when no sound device opens; every sound operation then does nothing.
    int32_t Init();
    // A sound playing the Ogg Vorbis bytes (read in place, so they must outlive it), or null when they are not
    // Ogg Vorbis. wholeDecoded is the "streamed" setting: decoded at once, else in chunks while playing.
    QCSound* CreateSound(const void* data, std::size_t size, int32_t bufferCount, bool wholeDecoded);
    // 1, or -1 when the sound is not listed. Deletes the sound; the sound thread no longer reads its bytes once
    // this returns, so they are freed after it.
    int32_t RemoveSound(QCSound* sound);
    // One service pass over the sounds (the sound thread's work).
    void Update();

private:
    void* m_device = nullptr;
    void* m_context = nullptr;
    float m_listenerPosition[3] = {};
    float m_listenerVelocity[3] = {};
    // The "at" vector, then the "up" vector.
    float m_listenerOrientation[6] = {};
    int32_t m_lastDeviceError = 0;
    std::vector<QCSound*> m_sounds;
};
