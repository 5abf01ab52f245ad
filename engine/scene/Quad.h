// The light textured rectangle (any region of a texture, also one stored turned by 90 degrees) and the
// operations that bring a mesh to the renderer.
#pragma once

#include "engine/platform/Vector.h"
#include "engine/render/Mesh.h"

#include <cstdint>

class QCTexture;
struct QS_TRANSFORM3;

// A rectangle of a texture and the size the quad shows it at.
struct QS_TEXTURE_REGION
{
    QCTexture* texture = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    // Texture coordinates of the rectangle.
    float top = 0.0f;
    float right = 1.0f;
    float left = 0.0f;
    float bottom = 1.0f;
    // The picture is stored in the texture turned by 90 degrees.
    bool rotated = false;
};

// Vertices 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; zeroed (invisible) until a region is set.
class QCQuad : public QEN::QC_MESH
{
public:
    QCQuad();
    // As the default, then SetTexture.
    QCQuad(QCTexture* texture, QS_TRANSFORM3* transform);
    ~QCQuad();
    QCQuad(const QCQuad&) = delete;
    QCQuad& operator=(const QCQuad&) = delete;

    // -1 for a null region or texture (nothing changes). Else binds the region at its size, white, full
    // region; a null transform makes the quad own a new one. 1.
    int32_t SetRegion(const QS_TEXTURE_REGION* region, QS_TRANSFORM3* transform);
    // The whole texture at its pixel size; 1 (-1 for a null texture).
    int32_t SetTexture(QCTexture* texture, QS_TRANSFORM3* transform);

    // Fractions (a, b)-(c, d) of the region: left, top, right, bottom.
    void SetTexel(float a, float b, float c, float d);
    // Cell (index mod cols, index div cols) of the region; resize divides the quad's size by the grid.
    void SetFrame(int32_t cols, int32_t rows, int32_t index, bool resize);
    // One texel per pixel from the region's top-left corner.
    void FitTexelToSize();

    // Move the right (and bottom) vertices; the hot spot is not re-applied.
    void SetSize(const QS_VECTOR2& size) { SetSize(size.x, size.y); }
    void SetSize(float width, float height);
    void SetWidth(float width);
    float GetWidth() const;
    float GetHeight() const;

    // Transform's pivot := anchor point of the code + (dx, dy); codes outside 0..8 change nothing.
    void SetHotSpot(int32_t code, float dx = 0.0f, float dy = 0.0f);
    // The same point; the simple text's name for it.
    void SetHotSpotByHeight(int32_t code, float dx = 0.0f, float dy = 0.0f) { SetHotSpot(code, dx, dy); }

    // 255 for a >= 1, 0 for a <= 0, else int(a * 255 + 0.5).
    void SetAlpha(float alpha);
    // Changed in place by gradients; null for an index outside 0..3.
    QS_COLOR* GetVertexColor(int32_t index);
    // Additive blending on or off.
    void SetAdditive(bool additive);

    // One glyph: position (x, y), texel fractions (a, b)-(c, d), size width x height, pivot (0, 0), drawn
    // with the transform's parent chain. Needs a transform.
    void DrawRegion(float x, float y, float a, float b, float c, float d, float width, float height);

    bool OwnsTransform() const { return m_ownsTransform; }
    bool IsRotated() const { return m_rotated; }
    QS_VECTOR2 GetRegionStart() const { return m_regionStart; }
    QS_VECTOR2 GetRegionEnd() const { return m_regionEnd; }

private:
    void BuildVertices();

    QS_VERTEX m_quad[4];
    bool m_ownsTransform = false;
    QS_VECTOR2 m_regionStart;
    QS_VECTOR2 m_regionEnd;
    bool m_rotated = false;
};

namespace QEN
{
// The one index list 0 1 2 0 2 3 every quad shares.
uint16_t* GetQuadIndices();
// 255 for a >= 1, 0 for a <= 0, else int(a * 255 + 0.5).
uint8_t AlphaToByte(float alpha);
// Render state of sprites and quads: alpha blending, anisotropic filter, texture, triangle list.
constexpr uint32_t kQuadRenderState = 0x2432;

// Submits the mesh to the global renderer with the world matrix as it is.
void DrawMesh(const QC_MESH& mesh);
// World matrix := the mesh's own transform (when it has one), then submits.
void DrawMeshTransformed(const QC_MESH& mesh);
// World matrix := the transform with its whole parent chain (when it has one), then submits.
void DrawMeshAbsolute(const QC_MESH& mesh);
// Draws at (x, y) turned by angle and scaled (scaleY 0: scaleX), then restores the transform's position x
// and y (z becomes 0), rotation and x / y scale (z scale 1). Nothing without a transform.
void DrawMeshAt(QC_MESH& mesh, float x, float y, float angle, float scaleX, float scaleY = 0.0f);

// The transform's position; nothing without a transform.
void SetMeshPosition(QC_MESH& mesh, float x, float y, float z);
// The transform's rotation about z (radians); nothing without a transform.
void SetMeshAngle(QC_MESH& mesh, float angle);
// Every vertex's colour.
void SetMeshVertexColors(QC_MESH& mesh, QS_COLOR argb);
// -1 without vertices; else binds the texture, texturing on for non-null and off for null; 1.
int32_t SetMeshTexture(QC_MESH& mesh, QCTexture* texture);
} // namespace QEN
