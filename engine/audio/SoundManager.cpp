/*
 * Owns the OpenAL device and context and keeps the list of sounds that Update services. Init opens
 * the device, CreateSound opens and lists a sound, and RemoveSound takes it off the list and
 * deletes it. List changes and service passes run under the sound lock, which each sound takes
 * again inside.
 */
#include "engine/audio/SoundManager.h"

#include "engine/audio/AlCheck.h"
#include "engine/audio/Sound.h"
#include "engine/platform/Thread.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

namespace
{
QCSoundManager* gInstance = nullptr;
} // namespace

QCSoundManager::QCSoundManager()
{
    gInstance = this;
}

QCSoundManager::~QCSoundManager()
{
    QCLockGuard guard(QCCriticalSection::SoundLock());
    // The sounds delete their sources and buffers while the context still exists; afterwards they
    // hold nothing of the device.
    for (QCSound* sound : m_sounds)
        sound->ReleaseDevice();
    m_sounds.clear();
    if (m_device)
    {
        // The order matters: a context must not be current when destroyed, and the device closes
        // only after its context is gone.
        alcMakeContextCurrent(nullptr);
        if (m_context)
            alcDestroyContext(static_cast<ALCcontext*>(m_context));
        alcCloseDevice(static_cast<ALCdevice*>(m_device));
    }
    // A manager made later keeps its place as the instance.
    if (gInstance == this)
        gInstance = nullptr;
}

QCSoundManager* QCSoundManager::GetInstance()
{
    return gInstance;
}

int32_t QCSoundManager::Init()
{
    QCLockGuard guard(QCCriticalSection::SoundLock());
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device)
        return -1;
    m_device = device;
    ALCcontext* context = alcCreateContext(device, nullptr);
    m_context = context;
    m_lastDeviceError = alcGetError(device);
    alcMakeContextCurrent(context);

    const float position[3] = {1.0f, 1.0f, 1.0f};
    const float velocity[3] = {0.0f, 0.0f, 0.0f};
    const float orientation[6] = {1.0f, 1.0f, 2.0f, 0.0f, 0.0f, 0.0f};
    std::copy(position, position + 3, m_listenerPosition);
    std::copy(velocity, velocity + 3, m_listenerVelocity);
    std::copy(orientation, orientation + 6, m_listenerOrientation);
    if (context)
    {
        alCheck(alListenerfv(AL_POSITION, m_listenerPosition));
        alCheck(alListenerfv(AL_VELOCITY, m_listenerVelocity));
        alCheck(alListenerfv(AL_ORIENTATION, m_listenerOrientation));
        QEN::AlTakeError();
    }
    m_lastDeviceError = alcGetError(device);
    return 1;
}

QCSound* QCSoundManager::CreateSound(const void* data, std::size_t size, int32_t bufferCount, bool wholeDecoded)
{
    QCSound* sound = new QCSound();
    // Opened before it is listed, so Update never meets a half-opened sound.
    if (sound->Open(data, size, bufferCount, wholeDecoded) != 1)
    {
        delete sound;
        return nullptr;
    }
    QCLockGuard guard(QCCriticalSection::SoundLock());
    m_sounds.push_back(sound);
    return sound;
}

int32_t QCSoundManager::RemoveSound(QCSound* sound)
{
    QCLockGuard guard(QCCriticalSection::SoundLock());
    // The pointer is only compared until it is found, so an unlisted one is never dereferenced.
    auto found = std::find(m_sounds.begin(), m_sounds.end(), sound);
    if (found == m_sounds.end())
        return -1;
    // Erased and deleted under one lock, so no service pass can reach a deleted sound.
    m_sounds.erase(found);
    delete sound;
    return 1;
}

void QCSoundManager::Update()
{
    if (!m_device)
        return;
    QCLockGuard guard(QCCriticalSection::SoundLock());
    for (QCSound* sound : m_sounds)
        sound->Update();
}
