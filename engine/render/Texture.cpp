/*
 * Splits texture work between any thread and the thread that owns the GL context. Creating,
 * loading, refilling and releasing only change records, staged pixels and two queues under
 * mTextureLock; ProcessTextureQueue later turns those queues into GL calls. Loads decode to pixels
 * first and then share AddTexture with blank textures. A release frees the record at once and
 * leaves just its GL name behind for deletion.
 */
#include "Texture.h"

#include "engine/platform/MainWindow.h"
#include "engine/render/GlCheck.h"
#include "engine/render/ImageDecoder.h"
#include "engine/render/Renderer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>

QCTexture::QCTexture(QCRenderer* owner, int width, int height)
    : mOwner(owner), mName(0), mWidth(width), mHeight(height), mQueued(false)
{
}

// The buffer must hold width x height values. They are copied before the call returns, so the
// caller may free them at once; null leaves the texture as it is.
void QCTexture::UploadPixels(const uint32_t* pixels)
{
    if (pixels == nullptr)
        return;
    std::vector<uint32_t> copy(pixels, pixels + static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight));
    mOwner->QueueUpload(this, std::move(copy));
}

QCTexture* QCRenderer::CreateTexture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // No staged pixels: the size mismatch makes ProcessTextureQueue fill the texture with zeros.
    return AddTexture(width, height, std::vector<uint32_t>());
}

QCTexture* QCRenderer::AddTexture(int width, int height, std::vector<uint32_t> pixels)
{
    QCTexture* texture = new QCTexture(this, width, height);
    {
        // The lock ends with this block because QueueUpload takes the same non-recursive mutex;
        // holding it across that call would deadlock.
        std::lock_guard<std::mutex> lock(mTextureLock);
        mTextures.insert(texture);
    }
    QueueUpload(texture, std::move(pixels));
    return texture;
}

void QCRenderer::QueueUpload(QCTexture* texture, std::vector<uint32_t> pixels)
{
    std::lock_guard<std::mutex> lock(mTextureLock);
    texture->mPixels.swap(pixels);
    // A record is queued once however often it is refilled. Two uploads before the queue runs
    // leave one entry, and the later pixels win.
    if (!texture->mQueued.exchange(true))
        mUploads.push_back(texture);
}

QCTexture* QCRenderer::LoadTextureFromFile(const char* path)
{
    QEN::QS_IMAGE image;
    std::string reason;
    if (!QEN::DecodeImageFile(path, image, reason))
        return LoadFailed(path ? path : "(no path)", reason);
    return AddTexture(image.width, image.height, std::move(image.pixels));
}

QCTexture* QCRenderer::LoadTextureFromMemory(const void* data, size_t size, const char* name)
{
    QEN::QS_IMAGE image;
    std::string reason;
    if (!QEN::DecodeImageMemory(data, size, name, image, reason))
        return LoadFailed(name ? name : "image in memory", reason);
    return AddTexture(image.width, image.height, std::move(image.pixels));
}

// Failed loads share the default texture, so callers can draw the result without a check. Null
// comes back when no default texture exists yet.
QCTexture* QCRenderer::LoadFailed(const char* what, const std::string& reason)
{
    std::fprintf(stderr, "%s: %s\n", what, reason.c_str());
    if (mDefaultTexture != nullptr)
        return mDefaultTexture;
    QCMainWindow::ShowMessageBox("error", "defaultTexture not exist!!!");
    return nullptr;
}

int QCRenderer::ReleaseTexture(QCTexture* texture)
{
    // The default texture may be held by many failed loads, so one holder's release must not
    // remove it.
    if (texture == nullptr || texture == mDefaultTexture)
        return -1;
    std::lock_guard<std::mutex> lock(mTextureLock);
    // A record we do not hold may already be freed: it is not touched.
    if (mTextures.erase(texture) == 0)
        return -1;
    // An entry left in the queue would point at a deleted record.
    if (texture->mQueued)
        mUploads.erase(std::remove(mUploads.begin(), mUploads.end(), texture), mUploads.end());
    // The GL name outlives the record, since its deletion has to wait for the context's thread.
    if (texture->mName != 0)
        mDeletions.push_back(texture->mName);
    delete texture;
    return 1;
}

void QCRenderer::ProcessTextureQueue()
{
    if (mContext == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(mTextureLock);
        if (mUploads.empty() && mDeletions.empty())
            return;
        if (!mDeletions.empty())
        {
            glCheck(glDeleteTextures(static_cast<GLsizei>(mDeletions.size()), mDeletions.data()));
            mDeletions.clear();
            // The current record may be among them, and its address may come back for a new one.
            mCurrentTexture = nullptr;
        }
        // Shared by all blank textures of this pass; assign sets it to the size and zeros each one
        // needs.
        std::vector<uint32_t> blank;
        for (QCTexture* texture : mUploads)
        {
            // A refilled texture keeps its name; a new one gets it here.
            if (texture->mName == 0)
                glCheck(glGenTextures(1, &texture->mName));
            glCheck(glBindTexture(GL_TEXTURE_2D, texture->mName));
            // One level and no mipmap filter: a single-level texture is complete only so.
            glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
            glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
            const size_t count = static_cast<size_t>(texture->mWidth) * static_cast<size_t>(texture->mHeight);
            const uint32_t* pixels = texture->mPixels.data();
            if (texture->mPixels.size() != count)
            {
                blank.assign(count, 0u);
                pixels = blank.data();
            }
            // This format and type read each value as 0xAARRGGBB whatever the byte order:
            // 0xFF336699 gives alpha FF, red 33, green 66, blue 99.
            glCheck(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->mWidth, texture->mHeight, 0, GL_BGRA,
                                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels));
            // Swapping with a temporary gives the memory back; clear() would keep the capacity.
            std::vector<uint32_t>().swap(texture->mPixels);
            texture->mQueued = false;
        }
        mUploads.clear();
    }
    // The loop left its last texture bound, so the current one is bound again and its filter
    // restored.
    BindTexture(mCurrentTexture);
    ApplySampler();
}
