/*
 * Keeps a rectangle of four vertices, maps part of a texture onto it and submits it, or another
 * mesh, to the global renderer. Binding a region stores its texture bounds and orientation; later
 * texel and frame calls take fractions inside those bounds and write vertex coordinates. The size
 * is not stored separately but read back from the vertices, so it must be set before an anchor is
 * computed from it. Placement lives in the transform, which the quad owns only when none was
 * supplied.
 */
#include "Quad.h"

#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Transform.h"
#include "engine/scene/HotSpot.h"

#include <algorithm>
#include <cmath>

namespace QEN
{
uint8_t AlphaToByte(float alpha)
{
    // Clamping comes first because converting a float outside the byte range is undefined. Adding
    // 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128.
    if (alpha >= 1.0f)
        return 255;
    if (alpha <= 0.0f)
        return 0;
    return static_cast<uint8_t>(alpha * 255.0f + 0.5f);
}

uint16_t* GetQuadIndices()
{
    // The two triangles share the diagonal from top-left to bottom-right. The array is static and
    // writable, so a change through the returned pointer reaches each quad using it.
    static uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    return indices;
}

void DrawMesh(const QC_MESH& mesh)
{
    if (gRenderer == nullptr || mesh.vertices == nullptr)
        return;
    gRenderer->DrawPrimitives(mesh.vertices, mesh.texture, mesh.renderState, mesh.vertexCount, mesh.indices,
                              mesh.indexCount);
}

void DrawMeshTransformed(const QC_MESH& mesh)
{
    if (gRenderer != nullptr && mesh.transform != nullptr)
        gRenderer->SetWorldTransform(*mesh.transform);
    DrawMesh(mesh);
}

void DrawMeshAbsolute(const QC_MESH& mesh)
{
    if (gRenderer != nullptr && mesh.transform != nullptr)
        gRenderer->SetWorldTransform(mesh.transform->GetAbsolute());
    DrawMesh(mesh);
}

void DrawMeshAt(QC_MESH& mesh, float x, float y, float angle, float scaleX, float scaleY)
{
    QS_TRANSFORM3* t = mesh.transform;
    if (t == nullptr)
        return;
    const float savedX = t->position.x;
    const float savedY = t->position.y;
    const QS_VECTOR3 savedRotation = t->rotation;
    const float savedScaleX = t->scale.x;
    const float savedScaleY = t->scale.y;

    t->SetPosition(x, y, 0.0f);
    t->SetRotation(0.0f, 0.0f, angle);
    t->SetScale(scaleX, scaleY == 0.0f ? scaleX : scaleY, 1.0f);
    // The transform is used here without its parents, and the renderer's world matrix keeps this
    // temporary placement after the fields below are restored.
    if (gRenderer != nullptr)
        gRenderer->SetWorldTransform(*t);
    DrawMesh(mesh);

    t->SetPosition(savedX, savedY, 0.0f);
    t->SetRotation(savedRotation);
    t->SetScale(savedScaleX, savedScaleY == 0.0f ? savedScaleX : savedScaleY, 1.0f);
}

void SetMeshPosition(QC_MESH& mesh, float x, float y, float z)
{
    if (mesh.transform != nullptr)
        mesh.transform->SetPosition(x, y, z);
}

void SetMeshAngle(QC_MESH& mesh, float angle)
{
    if (mesh.transform != nullptr)
        mesh.transform->SetAngle(angle);
}

void SetMeshVertexColors(QC_MESH& mesh, QS_COLOR argb)
{
    mesh.SetColor(argb);
}

int32_t SetMeshTexture(QC_MESH& mesh, QCTexture* texture)
{
    if (mesh.vertices == nullptr)
        return -1;
    mesh.texture = texture;
    mesh.renderState.Set(QS_RENDER_STATE::TEXTURE, texture != nullptr);
    return 1;
}
} // namespace QEN

QCQuad::QCQuad() : m_regionEnd(1.0f, 1.0f)
{
    renderState = QS_RENDER_STATE(QEN::kQuadRenderState);
    BuildVertices();
}

QCQuad::QCQuad(QCTexture* texture, QS_TRANSFORM3* transform) : QCQuad()
{
    SetTexture(texture, transform);
}

QCQuad::~QCQuad()
{
    if (m_ownsTransform)
        delete transform;
}

void QCQuad::BuildVertices()
{
    for (QS_VERTEX& v : m_quad)
        v = QS_VERTEX();
    SetVertices(m_quad, 4);
    SetIndices(QEN::GetQuadIndices(), 6);
}

int32_t QCQuad::SetRegion(const QS_TEXTURE_REGION* region, QS_TRANSFORM3* newTransform)
{
    if (region == nullptr || region->texture == nullptr)
        return -1;
    texture = region->texture;
    m_rotated = region->rotated;
    // An owned transform is freed before its pointer is overwritten, unless the caller passes that
    // same pointer, which must survive to be bound again.
    if (m_ownsTransform && transform != newTransform)
        delete transform;
    if (newTransform == nullptr)
    {
        transform = new QS_TRANSFORM3();
        m_ownsTransform = true;
    }
    else
    {
        transform = newTransform;
        m_ownsTransform = false;
    }
    // The bounds and the rotation flag must be in place before SetTexel, which maps its fractions
    // through them.
    m_regionStart.Set(region->left, region->top);
    m_regionEnd.Set(region->right, region->bottom);
    SetSize(region->width, region->height);
    SetTexel(0.0f, 0.0f, 1.0f, 1.0f);
    SetColor(QS_COLOR(0xFFFFFFFFu));
    return 1;
}

int32_t QCQuad::SetTexture(QCTexture* newTexture, QS_TRANSFORM3* newTransform)
{
    if (newTexture == nullptr)
        return -1;
    QS_TEXTURE_REGION region;
    region.texture = newTexture;
    region.width = static_cast<float>(newTexture->GetWidth());
    region.height = static_cast<float>(newTexture->GetHeight());
    return SetRegion(&region, newTransform);
}

void QCQuad::SetTexel(float a, float b, float c, float d)
{
    const float u0 = m_regionStart.x;
    const float v0 = m_regionStart.y;
    // Fractions are interpolated between the stored bounds: with u running from 0.5 to 0.75, a =
    // 0.5 gives 0.5 + 0.25 * 0.5 = 0.625.
    const float du = m_regionEnd.x - u0;
    const float dv = m_regionEnd.y - v0;
    if (!m_rotated)
    {
        m_quad[0].u = m_quad[3].u = u0 + du * a;
        m_quad[0].v = m_quad[1].v = v0 + dv * b;
        m_quad[1].u = m_quad[2].u = u0 + du * c;
        m_quad[2].v = m_quad[3].v = v0 + dv * d;
    }
    else
    {
        // The picture lies turned by 90 degrees: its top edge runs up the region's left side.
        m_quad[0].u = m_quad[1].u = u0 + du * b;
        // With bounds and fractions all 0 to 1, vertices 0 to 3 get (0, 1), (0, 0), (1, 0) and (1,
        // 1): a and c run along v in reverse, b and d along u.
        m_quad[2].u = m_quad[3].u = u0 + du * d;
        m_quad[1].v = m_quad[2].v = v0 + dv * (1.0f - c);
        m_quad[0].v = m_quad[3].v = v0 + dv * (1.0f - a);
    }
}

void QCQuad::SetFrame(int32_t cols, int32_t rows, int32_t index, bool resize)
{
    // A grid of 0 (a data mistake) counts as one cell.
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    // Cells count along a row first: with 4 columns and 2 rows, index 5 gives a = 0.25 and b =
    // 0.5, so the cell spans (0.25, 0.5) to (0.5, 1).
    const float a = static_cast<float>(index % cols) / static_cast<float>(cols);
    const float b = static_cast<float>(index / cols) / static_cast<float>(rows);
    SetTexel(a, b, a + 1.0f / static_cast<float>(cols), b + 1.0f / static_cast<float>(rows));
    // The division applies to the current size, so repeating the call with resize shrinks the quad
    // again.
    if (resize)
        SetSize(GetWidth() / static_cast<float>(cols), GetHeight() / static_cast<float>(rows));
}

void QCQuad::FitTexelToSize()
{
    if (texture == nullptr || texture->GetWidth() <= 0 || texture->GetHeight() <= 0)
        return;
    // Fractional pixels are dropped: a width of 100.7 on a texture 256 texels wide gives 100 / 256
    // = 0.390625.
    const float w = std::trunc(GetWidth());
    const float h = std::trunc(GetHeight());
    SetTexel(0.0f, 0.0f, w / static_cast<float>(texture->GetWidth()), h / static_cast<float>(texture->GetHeight()));
}

void QCQuad::SetSize(float width, float height)
{
    SetWidth(width);
    m_quad[2].y = m_quad[3].y = m_quad[0].y + height;
}

void QCQuad::SetWidth(float width)
{
    m_quad[1].x = m_quad[2].x = m_quad[0].x + width;
}

float QCQuad::GetWidth() const
{
    return m_quad[1].x - m_quad[0].x;
}

float QCQuad::GetHeight() const
{
    return m_quad[2].y - m_quad[0].y;
}

void QCQuad::SetHotSpot(int32_t code, float dx, float dy)
{
    QS_VECTOR2 point;
    if (transform == nullptr || !GetHotSpotPoint(code, GetWidth(), GetHeight(), point))
        return;
    transform->SetHotSpot(point.x + dx, point.y + dy, transform->hotSpot.z);
}

void QCQuad::SetAlpha(float alpha)
{
    const uint8_t byte = QEN::AlphaToByte(alpha);
    for (QS_VERTEX& v : m_quad)
        v.color.a = byte;
}

QS_COLOR* QCQuad::GetVertexColor(int32_t index)
{
    if (index < 0 || index > 3)
        return nullptr;
    return &m_quad[index].color;
}

void QCQuad::SetAdditive(bool additive)
{
    renderState.Set(QS_RENDER_STATE::ADDITIVE, additive);
}

void QCQuad::DrawRegion(float x, float y, float a, float b, float c, float d, float width, float height)
{
    if (transform == nullptr)
        return;
    // Position, texel range, size and pivot stay overwritten after the call, so one quad can serve
    // glyph after glyph but keeps no earlier layout.
    transform->position.x = x;
    transform->position.y = y;
    SetTexel(a, b, c, d);
    SetSize(width, height);
    transform->SetHotSpot(0.0f, 0.0f, 0.0f);
    QEN::DrawMeshAbsolute(*this);
}
