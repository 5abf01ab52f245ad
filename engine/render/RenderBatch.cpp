// The drawing half of the renderer: render states, the shared batch and its draw calls.
#include "engine/render/GlCheck.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <GL/gl.h>

namespace
{
// BLEND_OFF wins over ALPHA_BLEND, and a word with neither does not blend.
bool BlendsAlpha(QS_RENDER_STATE s)
{
    return !s.Has(QS_RENDER_STATE::BLEND_OFF) && s.Has(QS_RENDER_STATE::ALPHA_BLEND);
}

void Enable(GLenum capability, bool on)
{
    if (on)
        glCheck(glEnable(capability));
    else
        glCheck(glDisable(capability));
}
} // namespace

void QCRenderer::SetWorldTransform(const QS_TRANSFORM3& transform)
{
    // Starting from identity drops the previous transform. No flush is needed, because
    // DrawPrimitives has already applied the old one to the vertices waiting in the batch.
    mWorld.SetIdentity();
    mWorld.ApplyTransform(transform);
}

void QCRenderer::BindTexture(QCTexture* texture)
{
    // Untextured drawing uses the white texture, which leaves the vertex colour unchanged when
    // multiplied in. During the first Reset that texture does not exist yet, and name 0 is bound.
    QCTexture* bound = texture != nullptr ? texture : mWhiteTexture;
    glCheck(glBindTexture(GL_TEXTURE_2D, bound != nullptr ? bound->mName : 0));
}

// Filter and wrap modes belong to the bound texture object, so this has to run again after another
// texture is bound.
void QCRenderer::ApplySampler()
{
    if (mContext == nullptr)
        return;
    const GLint filter = mSamplerFilter == SamplerFilter::Point ? GL_NEAREST : GL_LINEAR;
    glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter));
    glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter));
    // Anisotropic filtering is linear filtering plus this factor; the other filters set it back to
    // 1, as the texture may still carry a higher one.
    if (mHasAnisotropy)
        glCheck(glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                mSamplerFilter == SamplerFilter::Anisotropic ? mMaxAnisotropy : 1.0f));
    // Bit 1 repeats u and bit 2 repeats v: with WRAP_V alone the value is 2, so u clamps and v
    // repeats.
    const uint32_t addressing = mState.GetAddressing();
    glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (addressing & 1) ? GL_REPEAT : GL_CLAMP_TO_EDGE));
    glCheck(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (addressing & 2) ? GL_REPEAT : GL_CLAMP_TO_EDGE));
}

bool QCRenderer::SetRenderState(QS_RENDER_STATE state)
{
    // The comparison ignores MULTISAMPLE, so a word differing only there answers false and the old
    // word stays in force.
    if (state == mState)
        return false;
    // A pending batch is drawn with the state it was made with.
    Flush();
    const QS_RENDER_STATE old = mState;
    mState = state;
    if (mContext == nullptr)
        return true;
    const uint32_t changed = old.value ^ state.value;
    // Two flags together decide blending, so the results are compared and not the raw bits.
    if (BlendsAlpha(old) != BlendsAlpha(state))
        Enable(GL_BLEND, BlendsAlpha(state));
    if (changed & QS_RENDER_STATE::ADDITIVE)
        glCheck(glBlendFunc(GL_SRC_ALPHA, state.Has(QS_RENDER_STATE::ADDITIVE) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA));
    if (changed & QS_RENDER_STATE::DEPTH_TEST)
        Enable(GL_DEPTH_TEST, state.Has(QS_RENDER_STATE::DEPTH_TEST));
    if (changed & QS_RENDER_STATE::LIGHTING)
    {
        Enable(GL_LIGHTING, state.Has(QS_RENDER_STATE::LIGHTING));
        glCheck(glDisable(GL_NORMALIZE));
    }
    if (changed & QS_RENDER_STATE::FILTER_MASK)
    {
        const uint32_t filter = state.GetFilter();
        // Falling from a higher filter to 0 or 1 selects point sampling, while a move between 0
        // and 1 keeps the current sampler. Values above 3 match no branch and keep it too.
        if (filter <= QS_RENDER_STATE::FILTER_POINT && old.GetFilter() > QS_RENDER_STATE::FILTER_POINT)
            mSamplerFilter = SamplerFilter::Point;
        else if (filter == QS_RENDER_STATE::FILTER_LINEAR)
            mSamplerFilter = SamplerFilter::Linear;
        else if (filter == QS_RENDER_STATE::FILTER_ANISOTROPIC)
            mSamplerFilter = mHasAnisotropy ? SamplerFilter::Anisotropic : SamplerFilter::Linear;
    }
    if (changed & QS_RENDER_STATE::PRIMITIVE_MASK)
        Enable(GL_POINT_SPRITE, state.GetPrimitive() == QS_RENDER_STATE::POINT_SPRITES);
    if (changed & QS_RENDER_STATE::CAMERA_B)
    {
        mCurrentCamera = state.Has(QS_RENDER_STATE::CAMERA_B) ? mCameraB.get() : mCameraA.get();
        LoadProjection();
    }
    // Runs even when no sampler bit changed, since DrawPrimitives may just have bound another
    // texture; it reads mState and mSamplerFilter, so both are set first.
    ApplySampler();
    Enable(GL_MULTISAMPLE, state.Has(QS_RENDER_STATE::MULTISAMPLE));
    Enable(GL_LINE_SMOOTH, state.Has(QS_RENDER_STATE::MULTISAMPLE));
    return true;
}

// Appends a mesh to the shared batch, first drawing what is waiting if the state or texture
// differs, space runs out or the texture is still queued. A state word of 0 draws nothing.
void QCRenderer::DrawPrimitives(const QS_VERTEX* vertices, QCTexture* texture, QS_RENDER_STATE state, int vertexCount,
                                const uint16_t* indices, int indexCount)
{
    if (state.value == 0 || mContext == nullptr)
        return;
    if (vertexCount < 0 || indexCount < 0 || (vertexCount > 0 && vertices == nullptr) ||
        (indexCount > 0 && indices == nullptr))
        return;
    const bool waiting = texture != nullptr && texture->mQueued;
    if (state != mState || texture != mCurrentTexture || mBatchVertices + vertexCount > kVertexCapacity ||
        mBatchIndices + indexCount > kIndexCapacity || waiting)
    {
        // The waiting batch must be drawn before the texture is rebound, or it would appear with
        // the new one. SetRenderState flushes as well, but then finds the batch empty.
        Flush();
        if (waiting)
            ProcessTextureQueue();
        mCurrentTexture = state.Has(QS_RENDER_STATE::TEXTURE) ? texture : nullptr;
        BindTexture(mCurrentTexture);
        // A true answer means SetRenderState has already applied the sampler; otherwise the newly
        // bound texture still needs it.
        if (!SetRenderState(state))
            ApplySampler();
    }
    // A mesh larger than the whole buffer, or with an index outside its own vertices, cannot be drawn.
    if (vertexCount > kVertexCapacity || indexCount > kIndexCapacity)
        return;
    // Indices are checked before anything is copied, so a rejected mesh adds nothing to the batch.
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return;

    const float(*w)[4] = mWorld.m;
    QS_VERTEX* out = &mVertexBuffer[mBatchVertices];
    for (int i = 0; i < vertexCount; ++i)
    {
        const QS_VERTEX& in = vertices[i];
        out[i] = in;
        // The position is a row vector times the world matrix, whose row 3 holds the translation.
        // The other vertex fields stay as copied.
        out[i].x = in.x * w[0][0] + in.y * w[1][0] + in.z * w[2][0] + w[3][0];
        out[i].y = in.x * w[0][1] + in.y * w[1][1] + in.z * w[2][1] + w[3][1];
        out[i].z = in.x * w[0][2] + in.y * w[1][2] + in.z * w[2][2] + w[3][2];
    }
    uint16_t* outIndices = &mIndexBuffer[mBatchIndices];
    for (int i = 0; i < indexCount; ++i)
        outIndices[i] = static_cast<uint16_t>(indices[i] + mBatchVertices);
    mBatchIndices += indexCount;
    mBatchVertices += vertexCount;
}

void QCRenderer::Flush()
{
    if (mBatchVertices == 0)
        return;
    const int count = mBatchIndices > 0 ? mBatchIndices : mBatchVertices;
    GLenum mode = GL_TRIANGLES;
    int used = 0;
    switch (mState.GetPrimitive())
    {
    case QS_RENDER_STATE::POINTS:
    case QS_RENDER_STATE::POINT_SPRITES:
        mode = GL_POINTS;
        used = count;
        break;
    case QS_RENDER_STATE::LINES:
        mode = GL_LINES;
        // Integer division drops an incomplete last primitive: 7 points make 3 lines from 6, and
        // for triangles 8 become 6. An unknown primitive leaves used at 0, so nothing is drawn.
        used = count / 2 * 2;
        break;
    case QS_RENDER_STATE::TRIANGLES:
        used = count / 3 * 3;
        break;
    default:
        break;
    }
    if (used > 0 && mContext != nullptr && mCurrentCamera != nullptr)
    {
        QS_MATRIX4 modelView;
        // Applies the camera's view first and then mView. The world transform is absent because
        // the stored positions already include it.
        mView.Multiply(modelView, mCurrentCamera->view);
        glCheck(glLoadMatrixf(&modelView.m[0][0]));
        const QS_VERTEX* base = mVertexBuffer.data();
        const GLsizei stride = sizeof(QS_VERTEX);
        glCheck(glVertexPointer(3, GL_FLOAT, stride, &base->x));
        glCheck(glNormalPointer(GL_FLOAT, stride, &base->nx));
        // Colours are stored b, g, r, a.
        glCheck(glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, &base->color));
        glCheck(glTexCoordPointer(2, GL_FLOAT, stride, &base->u));
        if (mBatchIndices > 0)
            glCheck(glDrawElements(mode, used, GL_UNSIGNED_SHORT, mIndexBuffer.data()));
        else
            glCheck(glDrawArrays(mode, 0, used));
        ++mDrawCalls;
    }
    // The batch is emptied even when nothing could be drawn, so it cannot fill up without a
    // context or camera.
    mBatchVertices = 0;
    mBatchIndices = 0;
}
