// One Ogg Vorbis sound decoded from memory: whole into one OpenAL buffer, or in chunks through two.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

struct OggVorbis_File;
struct vorbis_comment;
struct vorbis_info;

class QCSound
{
public:
    QCSound();
    // Stops the sound when it holds a source; the encoded bytes stay with their owner.
    ~QCSound();
    QCSound(const QCSound&) = delete;
    QCSound& operator=(const QCSound&) = delete;

    // 1, or -112 when the bytes are not an Ogg Vorbis stream. The bytes are read in place while the sound
    // lives, so they must outlive it.
    int32_t Open(const void* data, std::size_t size, int32_t bufferCount, bool wholeDecoded);
    // True when it was already playing (nothing changes then), false otherwise.
    bool Play();
    void Stop();
    // Stop, then Play: starts again from the beginning.
    void Replay();
    // It holds a source, its playing flag is set and the source is playing.
    bool IsPlaying() const;
    // Set by Play, cleared by Stop (also when the sound ended on its own).
    bool GetPlayingFlag() const { return m_playing.load(); }
    // One service step of the sound thread.
    void Update();
    // Decodes the next PCM buffer's worth into the OpenAL buffer: bytes decoded, or a negative decoder error.
    long FillBuffer(uint32_t buffer);

    // Only a playing sound holds a source, and at most 16 sources exist; the gain is that of the source.
    bool HasSource() const;
    void SetGain(float gain);

private:
    friend class QCSoundManager;

    // Frees everything the sound holds of the device and disables it (the device is going away).
    void ReleaseDevice();
    void CloseDecoder();
    int32_t SourceState() const;
    void QueueBuffer(uint32_t buffer);

    // The memory reader handed to the decoder.
    static std::size_t ReadBytes(void* out, std::size_t size, std::size_t count, void* sound);
    static int SeekBytes(void* sound, int64_t offset, int origin);
    static int CloseBytes(void* sound);
    static long TellBytes(void* sound);

    int32_t m_pcmSize = 0;
    OggVorbis_File* m_decoder = nullptr;
    int32_t m_bufferCount = 0;
    std::unique_ptr<char[]> m_pcm;
    float m_playTime = 0.0f;
    vorbis_comment* m_comment = nullptr;
    vorbis_info* m_info = nullptr;
    const unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    int32_t m_format = 0;
    uint32_t m_source = 0;
    uint32_t m_buffers[2] = {0, 0};
    int32_t m_frequency = 0;
    bool m_wholeDecoded = false;
    std::atomic<bool> m_playing{false};
    // A chunked sound whose decoder has reached the end: it stops once its queued buffers have played.
    bool m_draining = false;
    void* m_context = nullptr;
};
