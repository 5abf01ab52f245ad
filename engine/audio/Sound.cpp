/*
 * Decodes an Ogg Vorbis stream held in memory and plays it through OpenAL. Open sets up the
 * decoder over the byte callbacks and, for a whole sound, fills its buffer at once. Play takes a
 * source and attaches that buffer, or queues up to two freshly decoded chunks; Update then refills
 * played chunks until the decoder ends, and Stop gives the source back. The sound lock guards the
 * source count and the playback state. Nested calls take it again, so its holder must be able to
 * re-enter it.
 */
#include "engine/audio/Sound.h"

#include "engine/audio/AlCheck.h"
#include "engine/platform/Application.h"
#include "engine/platform/Thread.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace
{
// One chunk of PCM: 12000 stereo frames of 16-bit samples, about 0.27 seconds at 44100 Hz.
constexpr int32_t kChunkBytes = 48000;
constexpr int32_t kMaxSources = 16;
// Sources in existence, engine-wide; guarded by the sound lock.
int32_t gLiveSources = 0;

QCCriticalSection& SoundLock()
{
    return QCCriticalSection::SoundLock();
}

// Works in debug and release builds alike, because AlTakeError also hands back an error that
// alCheck has already read. Taking clears it, so a failure is seen once.
bool AlFailed()
{
    return QEN::AlTakeError() != AL_NO_ERROR;
}
} // namespace

QCSound::QCSound() = default;

// Stop comes before CloseDecoder because it rewinds the decoder, and before the buffers go because
// OpenAL refuses to delete a buffer that a source still uses.
QCSound::~QCSound()
{
    QCLockGuard guard(SoundLock());
    if (m_source != 0)
        Stop();
    CloseDecoder();
    if (m_context && m_wholeDecoded)
        alCheck(alDeleteBuffers(2, m_buffers));
}

void QCSound::CloseDecoder()
{
    // Clearing is safe also after a failed open, which has cleared the state already.
    if (m_decoder)
        ov_clear(m_decoder);
    delete m_decoder;
    m_decoder = nullptr;
}

// Follows fread: the result counts items, and 0 means the end. With 100 bytes left, a request for
// 8192 items of size 1 copies and answers 100.
std::size_t QCSound::ReadBytes(void* out, std::size_t size, std::size_t count, void* sound)
{
    QCSound* self = static_cast<QCSound*>(sound);
    if (size == 0 || self->m_position >= self->m_size)
        return 0;
    std::size_t bytes = std::min(size * count, self->m_size - self->m_position);
    std::memcpy(out, self->m_data + self->m_position, bytes);
    self->m_position += bytes;
    return bytes / size;
}

// Follows fseek: 0 on success, -1 when refused. In 100 bytes, SEEK_END with offset -10 moves to
// 90.
int QCSound::SeekBytes(void* sound, int64_t offset, int origin)
{
    QCSound* self = static_cast<QCSound*>(sound);
    int64_t base = 0;
    switch (origin)
    {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<int64_t>(self->m_position);
        break;
    case SEEK_END:
        base = static_cast<int64_t>(self->m_size);
        break;
    default:
        return -1;
    }
    // A position past the end reads nothing; one before the start is refused.
    if (offset < -base)
        return -1;
    self->m_position = static_cast<std::size_t>(base + offset);
    return 0;
}

int QCSound::CloseBytes(void*)
{
    return 0;
}

long QCSound::TellBytes(void* sound)
{
    return static_cast<long>(static_cast<QCSound*>(sound)->m_position);
}

int32_t QCSound::Open(const void* data, std::size_t size, int32_t bufferCount, bool wholeDecoded)
{
    m_bufferCount = bufferCount;
    // The decoder reads through the callbacks while it is being opened, so these fields must be
    // set first. Null data counts as an empty stream, which fails to open.
    m_data = static_cast<const unsigned char*>(data);
    m_size = data ? size : 0;
    m_position = 0;
    m_wholeDecoded = wholeDecoded;

    m_decoder = new OggVorbis_File();
    ov_callbacks callbacks = {&QCSound::ReadBytes, &QCSound::SeekBytes, &QCSound::CloseBytes, &QCSound::TellBytes};
    if (ov_open_callbacks(this, m_decoder, nullptr, 0, callbacks) < 0)
    {
        CloseDecoder();
        return -112;
    }

    // Both pointers belong to the decoder and are good only until CloseDecoder.
    m_comment = ov_comment(m_decoder, -1);
    m_info = ov_info(m_decoder, -1);
    m_format = m_info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    m_frequency = static_cast<int32_t>(m_info->rate);
    m_playTime = 0.0f;
    m_playing = false;
    m_draining = false;

    // The whole sound takes 4 bytes a frame; a length one buffer cannot hold is damaged data.
    ogg_int64_t frames = wholeDecoded ? ov_pcm_total(m_decoder, -1) : 0;
    // The longest sound let through has 536870911 frames, which makes 2147483644 bytes and still
    // fits int32_t.
    if (frames < 0 || frames > std::numeric_limits<int32_t>::max() / 4)
    {
        CloseDecoder();
        return -112;
    }
    m_pcmSize = wholeDecoded ? static_cast<int32_t>(frames * 4) : kChunkBytes;
    m_pcm.reset(new (std::nothrow) char[std::max(m_pcmSize, 1)]);
    if (!m_pcm)
    {
        CloseDecoder();
        return -112;
    }

    QCLockGuard guard(SoundLock());
    // Without a current context the sound still opens, but Play, Stop and Update return early on
    // the null m_context.
    m_context = alcGetCurrentContext();
    if (m_context && wholeDecoded)
    {
        alCheck(alGenBuffers(2, m_buffers));
        if (AlFailed())
            Stop();
        else
            FillBuffer(m_buffers[0]);
    }
    return 1;
}

// Decodes from where the decoder stands. ov_read may deliver less than asked, so it is called
// until m_pcm is full or the stream ends; 0 means nothing was left. On a decoder error the OpenAL
// buffer is not written.
long QCSound::FillBuffer(uint32_t buffer)
{
    QCLockGuard guard(SoundLock());
    long filled = 0;
    int bitstream = 0;
    while (filled < m_pcmSize)
    {
        // The arguments after the size ask for little-endian, 16-bit, signed samples, matching the
        // formats chosen in Open.
        long read = ov_read(m_decoder, m_pcm.get() + filled, static_cast<int>(m_pcmSize - filled), 0, 2, 1, &bitstream);
        if (read < 0)
            return read;
        if (read == 0)
            break;
        filled += read;
    }
    alCheck(alBufferData(buffer, m_format, m_pcm.get(), static_cast<ALsizei>(filled), m_frequency));
    // Drops an upload error here, so that the caller's next AlFailed does not mistake it for its
    // own.
    QEN::AlTakeError();
    return filled;
}

// The caller holds the sound lock.
void QCSound::QueueBuffer(uint32_t buffer)
{
    ALuint name = buffer;
    alCheck(alSourceQueueBuffers(m_source, 1, &name));
}

bool QCSound::Play()
{
    if (!m_context)
        return false;
    QCLockGuard guard(SoundLock());
    if (m_playing)
        return true;
    m_playing = true;
    m_playTime = 0.0f;
    m_draining = false;

    if (gLiveSources < kMaxSources)
    {
        alCheck(alGenSources(1, &m_source));
        if (AlFailed())
            m_source = 0;
        else
            ++gLiveSources;
    }
    if (m_source == 0)
        return false;

    if (m_wholeDecoded)
    {
        alCheck(alSourcei(m_source, AL_BUFFER, static_cast<ALint>(m_buffers[0])));
        if (AlFailed())
        {
            Stop();
            return false;
        }
    }
    else
    {
        alCheck(alGenBuffers(2, m_buffers));
        if (AlFailed())
        {
            Stop();
            return false;
        }
        // Both buffers carry sound before the source starts; a stream that fits in the first has ended.
        for (uint32_t buffer : m_buffers)
        {
            if (m_draining)
                break;
            long bytes = FillBuffer(buffer);
            if (bytes < 0)
                continue;
            QueueBuffer(buffer);
            if (AlFailed())
            {
                Stop();
                return false;
            }
            // A stream of 30000 bytes gives 30000, then 0: it is draining before the source
            // starts, and Update will not refill it.
            m_draining = bytes == 0;
        }
    }
    alCheck(alSourcePlay(m_source));
    if (AlFailed())
        Stop();
    return false;
}

void QCSound::Stop()
{
    if (!m_context)
        return;
    QCLockGuard guard(SoundLock());
    if (m_source != 0)
    {
        // Rewinds, so that a chunked sound starts from the beginning at the next Play.
        ov_pcm_seek(m_decoder, 0);
        alCheck(alSourceStop(m_source));
        // The source goes before the chunk buffers, which cannot be deleted while queued on it. A
        // whole sound keeps its buffer for the next Play.
        alCheck(alDeleteSources(1, &m_source));
        m_source = 0;
        --gLiveSources;
        if (!m_wholeDecoded)
        {
            alCheck(alDeleteBuffers(2, m_buffers));
            m_buffers[0] = m_buffers[1] = 0;
        }
    }
    // Cleared even without a source: Play sets the flag before it tries to get one.
    m_playing = false;
    m_draining = false;
}

void QCSound::Replay()
{
    Stop();
    Play();
}

int32_t QCSound::SourceState() const
{
    // Starts as stopped, so that a query that writes nothing counts as not playing.
    ALint state = AL_STOPPED;
    alCheck(alGetSourcei(m_source, AL_SOURCE_STATE, &state));
    return state;
}

bool QCSound::IsPlaying() const
{
    if (!m_context)
        return false;
    QCLockGuard guard(SoundLock());
    return m_source != 0 && m_playing && SourceState() == AL_PLAYING;
}

bool QCSound::HasSource() const
{
    QCLockGuard guard(SoundLock());
    return m_source != 0;
}

// The gain is not remembered: the source made by a later Play starts at OpenAL's default of 1.
void QCSound::SetGain(float gain)
{
    if (!m_context)
        return;
    QCLockGuard guard(SoundLock());
    if (m_source != 0)
        alCheck(alSourcef(m_source, AL_GAIN, gain));
}

void QCSound::Update()
{
    if (!m_context)
        return;
    QCLockGuard guard(SoundLock());
    if (m_source == 0 || !m_playing)
        return;

    // A whole sound, or a chunked one with nothing left to decode, is done when its source has stopped.
    if (m_wholeDecoded || m_draining)
    {
        if (SourceState() != AL_PLAYING)
            Stop();
        else
            m_playTime += QCApplication::FrameDelta;
        return;
    }

    ALint processed = 0;
    alCheck(alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed));
    if (AlFailed())
    {
        Stop();
        return;
    }
    if (processed > 0)
    {
        // At most one chunk is refilled per step. A stream of 100000 bytes arrives as 48000,
        // 48000, 4000 and then 0, which starts the draining.
        ALuint buffer = 0;
        alCheck(alSourceUnqueueBuffers(m_source, 1, &buffer));
        long bytes = FillBuffer(buffer);
        // A decoder error leaves the buffer out of the queue.
        if (bytes >= 0)
            QueueBuffer(buffer);
        if (bytes == 0)
        {
            ov_pcm_seek(m_decoder, 0);
            m_draining = true;
        }
    }
    // m_playTime is still zero in the first step after Play, so the restart check begins later.
    if (!m_draining && m_playTime != 0.0f && SourceState() != AL_PLAYING)
    {
        // It ran dry: start it again, unless decoder errors have left nothing in its queue.
        ALint queued = 0;
        alCheck(alGetSourcei(m_source, AL_BUFFERS_QUEUED, &queued));
        if (queued == 0)
        {
            Stop();
            return;
        }
        alCheck(alSourcePlay(m_source));
    }
    m_playTime += QCApplication::FrameDelta;
}

void QCSound::ReleaseDevice()
{
    QCLockGuard guard(SoundLock());
    Stop();
    if (m_context && m_wholeDecoded)
    {
        alCheck(alDeleteBuffers(2, m_buffers));
        m_buffers[0] = m_buffers[1] = 0;
    }
    // Cleared last, because Stop does nothing without a context.
    m_context = nullptr;
}
