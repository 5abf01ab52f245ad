// A texture record with its pixel size; made, uploaded and released by the renderer.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class QCRenderer;

class QCTexture
{
public:
    QCTexture(const QCTexture&) = delete;
    QCTexture& operator=(const QCTexture&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    // Copies width x height pixels 0xAARRGGBB, rows from the top. Any thread: the device gets them on the
    // main thread at the next frame start or when the texture is first bound.
    void UploadPixels(const uint32_t* pixels);

private:
    friend class QCRenderer;

    QCTexture(QCRenderer* owner, int width, int height);
    ~QCTexture() = default;

    QCRenderer* mOwner;
    // Device texture name; 0 until the main thread has made it. Main thread only.
    unsigned int mName;
    int mWidth;
    int mHeight;
    // Pixels waiting for the main thread; guarded by the owner's texture lock. Empty: a blank texture.
    std::vector<uint32_t> mPixels;
    // Set while the record waits in the owner's upload queue.
    std::atomic<bool> mQueued;
};
