/*
 * Runs the OpenGL context, display mode, projection and frame cycle. Init and SetDisplayMode store
 * the mode and then call Reset, which creates the context or makes it current, restores the
 * default states and rebuilds letterbox, projection and cameras. BeginFrame clears the screen, and
 * EndFrame draws the last batch and shows the result; mFrameState refuses a begin or end out of
 * turn. Init must succeed before the first frame, since BeginFrame needs the context it obtains.
 */
#include "Renderer.h"

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/render/GlCheck.h"
#include "engine/render/Texture.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>

namespace
{
QCRenderer* sInstance = nullptr;

const double kPi = 3.14159265358979323846;
const float kFieldOfView = 0.7853982f;
const float kNearPlane = 0.1f;

// Left-handed perspective for row vectors, depth mapped to 0..1.
QS_MATRIX4 PerspectiveFovLH(float fovY, float aspect, float zn, float zf)
{
    // The scale is the cotangent of half the angle: for the 45 degrees used here, 1 / tan(22.5
    // degrees) is about 2.414.
    const float yScale = static_cast<float>(1.0 / std::tan(fovY * 0.5));
    QS_MATRIX4 p;
    p.m[0][0] = yScale / aspect;
    p.m[1][1] = yScale;
    p.m[2][2] = zf / (zf - zn);
    p.m[2][3] = 1.0f;
    // With these two terms and w = z, a point at zn gets depth 0 and one at zf gets zf / zf = 1.
    p.m[3][2] = -zn * zf / (zf - zn);
    p.m[3][3] = 0.0f;
    return p;
}

// a x b: apply a, then b.
QS_MATRIX4 Product(const QS_MATRIX4& a, const QS_MATRIX4& b)
{
    QS_MATRIX4 out;
    // Multiply puts its argument on the left, so the operands appear swapped here.
    b.Multiply(out, a);
    return out;
}
} // namespace

QCRenderer::QCRenderer()
    : mState(0), mCurrentTexture(nullptr), mDefaultTexture(nullptr), mWhiteTexture(nullptr), mFrameState(1),
      mWindow(nullptr), mClearColor(0xFF444444u), mFarPlane(0.0f), mCurrentCamera(nullptr), mBatchVertices(0),
      mBatchIndices(0), mVertexBuffer(kVertexCapacity), mIndexBuffer(kIndexCapacity), mContext(nullptr),
      mHasAnisotropy(false), mMaxAnisotropy(1.0f), mSamplerFilter(SamplerFilter::Point), mFullScreen(false),
      mDesktopSized(false), mWidth(0), mHeight(0), mBackBufferWidth(0), mBackBufferHeight(0), mDrawCalls(0)
{
    // Applied after the camera's view, these signs make y grow downwards and put negative z in
    // front of the viewer.
    mView.m[1][1] = -1.0f;
    mView.m[2][2] = -1.0f;
    sInstance = this;
}

QCRenderer::~QCRenderer()
{
    // Deleting textures needs the context to be current, and the context itself must go after
    // them.
    if (mContext != nullptr)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(mWindow), static_cast<SDL_GLContext>(mContext));
    {
        std::lock_guard<std::mutex> lock(mTextureLock);
        for (QCTexture* texture : mTextures)
        {
            // Names are gathered with those already waiting for deletion, so a single call frees
            // them all.
            if (texture->mName != 0)
                mDeletions.push_back(texture->mName);
            delete texture;
        }
        mTextures.clear();
        mUploads.clear();
        if (mContext != nullptr && !mDeletions.empty())
            glDeleteTextures(static_cast<GLsizei>(mDeletions.size()), mDeletions.data());
        mDeletions.clear();
    }
    if (mContext != nullptr)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
    if (sInstance == this)
        sInstance = nullptr;
}

QCRenderer* QCRenderer::Instance()
{
    return sInstance;
}

int QCRenderer::Init(void* window, float farPlane)
{
    mWindow = window;
    mFarPlane = farPlane;
    if (window == nullptr)
        return -1;
    // Reset is skipped only if the 1024 by 768 window mode is already set and a context exists. A
    // new renderer has size 0 by 0 and so takes the full path.
    const bool startMode = mWidth == 1024 && mHeight == 768 && !mFullScreen && !mDesktopSized;
    if (!startMode)
    {
        mWidth = mBackBufferWidth = 1024;
        mHeight = mBackBufferHeight = 768;
        mFullScreen = mDesktopSized = false;
    }
    if (!startMode || mContext == nullptr)
        Reset();
    // Reset returns nothing; a context that could not be created shows only as null here.
    if (mContext == nullptr)
        return -1;
    mDefaultTexture = CreateTexture(16, 16);
    // This single opaque white texel is what BindTexture falls back on for untextured drawing.
    mWhiteTexture = AddTexture(1, 1, std::vector<uint32_t>(1, 0xFFFFFFFFu));
    ProcessTextureQueue();
    Flush();
    mCurrentCamera = mCameraB.get();
    LoadProjection();
    return mDefaultTexture != nullptr ? 1 : -1;
}

bool QCRenderer::CreateDevice()
{
    // Attributes count only for contexts created after them. The compatibility profile is required
    // because drawing relies on the fixed matrix stacks and client-side arrays.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GLContext context = SDL_GL_CreateContext(static_cast<SDL_Window*>(mWindow));
    if (context == nullptr)
    {
        std::fprintf(stderr, "OpenGL context: %s\n", SDL_GetError());
        return false;
    }
    mContext = context;
    // Vertical sync where the display has it; a virtual display has none, which is fine.
    SDL_GL_SetSwapInterval(1);
    mHasAnisotropy = SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic") == SDL_TRUE;
    mMaxAnisotropy = 1.0f;
    if (mHasAnisotropy)
        glCheck(glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &mMaxAnisotropy));
    return true;
}

void QCRenderer::Reset()
{
    if (mWindow == nullptr)
        return;
    if (mContext == nullptr)
    {
        if (!CreateDevice())
            return;
    }
    else if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(mWindow), static_cast<SDL_GLContext>(mContext)) != 0)
    {
        std::fprintf(stderr, "OpenGL context: %s\n", SDL_GetError());
        return;
    }
    // Vertices still waiting are dropped, not drawn.
    mBatchVertices = 0;
    mBatchIndices = 0;
    // This word must describe what ApplyDeviceDefaults sets, as SetRenderState sends only
    // differences: blending on and not additive, with depth test, lighting and point sprites off.
    // It is set first because ApplySampler reads it.
    mState = QS_RENDER_STATE(QS_RENDER_STATE::ALPHA_BLEND | QS_RENDER_STATE::CAMERA_B);
    mSamplerFilter = SamplerFilter::Point;
    mCurrentTexture = nullptr;
    ApplyDeviceDefaults();
    // The viewport covers the whole back buffer, while the projection is built from the requested
    // size; the letterbox makes up the difference.
    glCheck(glViewport(0, 0, mBackBufferWidth, mBackBufferHeight));
    UpdateLetterbox();
    SetupProjection();
    // Called last, when states, projection and cameras are ready for use.
    if (QCApplication::DeviceResetCallback != nullptr)
        QCCallback::Invoke(QCApplication::DeviceResetCallback, 0);
}

void QCRenderer::ApplyDeviceDefaults()
{
    glCheck(glDisable(GL_DEPTH_TEST));
    glCheck(glDepthFunc(GL_LEQUAL));
    glCheck(glDisable(GL_LIGHTING));
    glCheck(glDisable(GL_CULL_FACE));
    glCheck(glEnable(GL_BLEND));
    glCheck(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    glCheck(glDisable(GL_POINT_SPRITE));
    // Lets a point sprite span the whole texture instead of taking one coordinate from its vertex.
    glCheck(glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE));
    glCheck(glDisable(GL_MULTISAMPLE));
    glCheck(glDisable(GL_LINE_SMOOTH));
    // No lights are ever set: lit meshes get the scene's ambient only, which is none.
    const GLfloat noAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glCheck(glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient));
    glCheck(glEnable(GL_COLOR_MATERIAL));
    glCheck(glEnable(GL_TEXTURE_2D));
    glCheck(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
    glCheck(glEnableClientState(GL_VERTEX_ARRAY));
    glCheck(glEnableClientState(GL_NORMAL_ARRAY));
    glCheck(glEnableClientState(GL_COLOR_ARRAY));
    glCheck(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
    BindTexture(nullptr);
    ApplySampler();
}

void QCRenderer::SetDisplayMode(int width, int height, bool fullScreen, bool desktopSizedBackBuffer)
{
    if (width == mWidth && height == mHeight && fullScreen == mFullScreen && desktopSizedBackBuffer == mDesktopSized)
        return;
    // All of these are stored before Reset, which builds the viewport, letterbox and projection
    // from them.
    mFullScreen = fullScreen;
    mDesktopSized = desktopSizedBackBuffer;
    mWidth = width;
    mHeight = height;
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    if (fullScreen && desktopSizedBackBuffer)
    {
        mBackBufferWidth = QEN::gDesktopWidth;
        mBackBufferHeight = QEN::gDesktopHeight;
    }
    Reset();
}

void QCRenderer::UpdateLetterbox()
{
    mLetterbox.SetIdentity();
    if (!mFullScreen || !mDesktopSized || (mWidth == mBackBufferWidth && mHeight == mBackBufferHeight))
        return;
    if (mWidth <= 0 || mHeight <= 0)
        return;
    const float sx = static_cast<float>(mBackBufferWidth) / static_cast<float>(mWidth);
    const float sy = static_cast<float>(mBackBufferHeight) / static_cast<float>(mHeight);
    // The axis that would be stretched more is shrunk to keep the picture's shape. For 1024 by 768
    // on 1920 by 1080, sx is 1.875 and sy 1.40625, so x is scaled by 0.75 and fills 1440 pixels.
    if (sx > sy)
        mLetterbox.m[0][0] = sy / sx;
    else if (sy > sx)
        mLetterbox.m[1][1] = sx / sy;
}

void QCRenderer::SetupProjection()
{
    const float aspect = static_cast<float>(mWidth + 1) / static_cast<float>(mHeight + 1);
    // A far plane of 0 asks for a derived one: twice the distance at which the 45 degree view
    // spans the height. For 768 that is 2 * 384.5 / tan(22.5 degrees), about 1857. The result is
    // stored, so later resets keep it.
    if (mFarPlane == 0.0f)
        mFarPlane = static_cast<float>((mHeight + 1) * 0.5 / std::tan(kPi / 8.0)) * 2.0f;
    mProjection = Product(mLetterbox, PerspectiveFovLH(kFieldOfView, aspect, kNearPlane, mFarPlane));
    const float width = static_cast<float>(mWidth);
    const float height = static_cast<float>(mHeight);
    // An existing camera is resized and not replaced, so pointers to it stay valid across resets.
    if (mCameraA == nullptr)
        mCameraA.reset(new QS_CAMERA(width, height));
    else
        mCameraA->SetViewport(width, height);
    if (mCameraB == nullptr)
        mCameraB.reset(new QS_CAMERA(width, height));
    else
        mCameraB->SetViewport(width, height);
    mCurrentCamera = mState.Has(QS_RENDER_STATE::CAMERA_B) ? mCameraB.get() : mCameraA.get();
    LoadProjection();
}

void QCRenderer::LoadProjection()
{
    if (mContext == nullptr)
        return;
    // Clip depth 0..w becomes the device's -w..w, so the near and far planes clip where they should.
    QS_MATRIX4 depthRange;
    // With these entries the new depth is 2z - w: 0 becomes -w, w stays w, and half of w becomes
    // 0.
    depthRange.m[2][2] = 2.0f;
    depthRange.m[3][2] = -1.0f;
    const QS_MATRIX4 projection = Product(mProjection, depthRange);
    // A row-major matrix for row vectors is, byte for byte, the column-major matrix for column vectors.
    glCheck(glMatrixMode(GL_PROJECTION));
    glCheck(glLoadMatrixf(&projection.m[0][0]));
    // Flush loads its matrix without choosing a mode, so the model-view stack must be left
    // selected.
    glCheck(glMatrixMode(GL_MODELVIEW));
}

// mFrameState is 1 between frames and 0 inside one. Only an answer of 1 means a frame has begun;
// after -110 the device was reset and the caller has to begin again.
int QCRenderer::BeginFrame()
{
    if (mFrameState != 1)
        return -1;
    if (mContext == nullptr)
        return -1;
    // The device needs a reset when its context is no longer the current one.
    if (SDL_GL_GetCurrentContext() != static_cast<SDL_GLContext>(mContext))
    {
        Reset();
        return -110;
    }
    ProcessTextureQueue();
    const float inv = 1.0f / 255.0f;
    glCheck(glClearColor(mClearColor.r * inv, mClearColor.g * inv, mClearColor.b * inv, mClearColor.a * inv));
    glCheck(glClearDepth(1.0));
    glCheck(glClearStencil(0));
    glCheck(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    mDrawCalls = 0;
    mFrameState = 0;
    return 1;
}

int QCRenderer::EndFrame()
{
    if (mFrameState == 1)
        return -1;
    // Without this the last batch would miss the frame being shown.
    Flush();
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(mWindow));
    mFrameState = 1;
    return 0;
}

void QCRenderer::SetClearColor(QS_COLOR argb)
{
    // Takes effect at the next BeginFrame, where the screen is cleared.
    mClearColor = argb;
}
