// The drawing device of the game window: display mode, screen cameras, frames, batching and textures.
#pragma once

#include "engine/platform/Vector.h"
#include "engine/render/Mesh.h"
#include "engine/render/Transform.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class QCTexture;

class QCRenderer
{
public:
    // Sets the renderer instance.
    QCRenderer();
    ~QCRenderer();
    QCRenderer(const QCRenderer&) = delete;
    QCRenderer& operator=(const QCRenderer&) = delete;

    // The renderer made last, or null.
    static QCRenderer* Instance();

    // window: the SDL window (made for OpenGL). 1, or -1 when no device or no default texture can be made.
    int Init(void* window, float farPlane);
    void SetDisplayMode(int width, int height, bool fullScreen, bool desktopSizedBackBuffer);
    // Makes the device current again and re-applies its whole state.
    void Reset();
    // 1 ready to draw; -1 a frame is open or there is no device; -110 the device was reset (frame skipped).
    int BeginFrame();
    // 0, or -1 when no frame is open. Draws the pending batch and presents.
    int EndFrame();
    void SetClearColor(QS_COLOR argb);
    void SetupProjection();
    void UpdateLetterbox();

    // Any thread. A blank width x height texture, or null for an empty size.
    QCTexture* CreateTexture(int width, int height);
    // Any thread. PNG, JPEG, BMP or TGA at the image's own size; the default texture when undecodable.
    QCTexture* LoadTextureFromFile(const char* path);
    // As above from bytes in memory; name (optional) is told in the failure message and hints the format.
    QCTexture* LoadTextureFromMemory(const void* data, size_t size, const char* name = nullptr);
    // Any thread. 1 released; -1 for null, the default texture or a record this renderer does not hold.
    int ReleaseTexture(QCTexture* texture);
    QCTexture* GetDefaultTexture() const { return mDefaultTexture; }

    // World matrix for the meshes submitted afterwards.
    void SetWorldTransform(const QS_TRANSFORM3& transform);
    // Appends a mesh to the batch; a change of state or texture, or a full buffer, draws the batch first.
    void DrawPrimitives(const QS_VERTEX* vertices, QCTexture* texture, QS_RENDER_STATE state, int vertexCount,
                        const uint16_t* indices, int indexCount);
    // False when the word equals the current one (multisampling bit aside).
    bool SetRenderState(QS_RENDER_STATE state);
    void Flush();

    // Draw calls issued since the current (or last) frame began.
    int GetDrawCallCount() const { return mDrawCalls; }

    static constexpr int kVertexCapacity = 8192;
    static constexpr int kIndexCapacity = (kVertexCapacity - 2) * 3;

private:
    friend class QCTexture;

    enum class SamplerFilter
    {
        Point,
        Linear,
        Anisotropic,
    };

    bool CreateDevice();
    void ApplyDeviceDefaults();
    void LoadProjection();
    // Filter and addressing of the current state, on the bound texture (the device keeps them per texture).
    void ApplySampler();
    void BindTexture(QCTexture* texture);
    // Main thread: carries out queued texture uploads and deletions.
    void ProcessTextureQueue();
    QCTexture* AddTexture(int width, int height, std::vector<uint32_t> pixels);
    void QueueUpload(QCTexture* texture, std::vector<uint32_t> pixels);
    QCTexture* LoadFailed(const char* what, const std::string& reason);

    QS_RENDER_STATE mState;
    QCTexture* mCurrentTexture;
    QCTexture* mDefaultTexture;
    // Bound while texturing is off, so untextured meshes show their vertex colours.
    QCTexture* mWhiteTexture;
    // 1 no frame open, 0 a frame is open.
    int mFrameState;
    void* mWindow;
    QS_COLOR mClearColor;
    float mFarPlane;
    QS_MATRIX4 mWorld;
    QS_MATRIX4 mProjection;
    QS_MATRIX4 mLetterbox;
    // Fixed view: (x, y, z) -> (x, -y, -z), so screen y grows downwards.
    QS_MATRIX4 mView;
    QS_CAMERA* mCurrentCamera;
    std::unique_ptr<QS_CAMERA> mCameraA;
    std::unique_ptr<QS_CAMERA> mCameraB;
    int mBatchVertices;
    int mBatchIndices;
    std::vector<QS_VERTEX> mVertexBuffer;
    std::vector<uint16_t> mIndexBuffer;
    // SDL GL context; null without a device.
    void* mContext;
    bool mHasAnisotropy;
    float mMaxAnisotropy;
    SamplerFilter mSamplerFilter;
    bool mFullScreen;
    bool mDesktopSized;
    int mWidth;
    int mHeight;
    int mBackBufferWidth;
    int mBackBufferHeight;
    int mDrawCalls;

    // Guards the texture set, the queues and every record's staged pixels.
    std::mutex mTextureLock;
    std::set<QCTexture*> mTextures;
    std::vector<QCTexture*> mUploads;
    std::vector<unsigned int> mDeletions;
};
