// The textured rectangle of the scene: a four-vertex mesh with a repository texture, a size and an anchor.
#pragma once

#include "engine/platform/Vector.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <string>

class QCTexture;
struct QS_TRANSFORM3;

namespace pugi
{
class xml_node;
}

namespace QEN
{
// Vertices 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left. The texture is taken from the repository
// by file name (ReloadTexture) and given back (ReleaseTexture); the default texture is never counted.
class G_SPRITE : public QC_MESH
{
public:
    // Default texture bound, size (-1, -1), hot spot HS_MID, own transform.
    G_SPRITE();
    // Stores the name only; no texture is taken until ReloadTexture.
    explicit G_SPRITE(const std::string& fileName);
    // As the default, then Load of the element.
    explicit G_SPRITE(const pugi::xml_node& element);
    // Render state, file name, size, hot spot and transform (copied when owned, else shared); the quad is
    // rebuilt white with full texture coordinates. A real texture is taken again by name.
    G_SPRITE(const G_SPRITE& other);
    G_SPRITE& operator=(const G_SPRITE& other);
    virtual ~G_SPRITE();

    // Reads FILE (or the TEXTURE attribute), HOT_SPOT, POS, TRANSFORM, SIZE, COLOR, TEXEL; false for an
    // empty element. Takes no texture.
    virtual bool Load(const pugi::xml_node& element);
    // With the default texture bound and a file name: the repository's texture of that name.
    virtual void ReloadTexture();
    // With a real texture bound: gives it back and binds the default texture.
    virtual void ReleaseTexture();

    // Binds the texture; a real one sets a size of -1 from its pixel size. Re-applies the hot spot.
    void SetTexture(QCTexture* texture);
    // With a real texture bound: releases it and takes the new one; else only stores the name.
    void SetTextureFile(const std::string& name);
    const std::string& GetTextureFile() const { return m_fileName; }
    // A texture other than null and the renderer's default is bound.
    bool HasRealTexture() const;

    // Pivot := anchor point of the code + (dx, dy). A code outside 0..8 is stored and nothing else changes.
    void SetHotSpot(int32_t code, float dx = 0.0f, float dy = 0.0f);
    int32_t GetHotSpot() const { return m_hotSpot; }

    // Moves the right and bottom vertices and re-applies the hot spot without offset.
    void SetSize(float width, float height);
    void SetSize(const QS_VECTOR2& size) { SetSize(size.x, size.y); }
    void SetWidth(float width);
    // The stored size; -1 while it waits for a real texture.
    float GetWidth() const { return m_size.x; }
    float GetHeight() const { return m_size.y; }
    QS_VECTOR2 GetSize() const { return m_size; }

    // SetColor / GetColor (every vertex / vertex 0) come from the mesh.
    // Alpha byte of every vertex: 255 for a >= 1, 0 for a <= 0, else int(a * 255 + 0.5).
    void SetAlpha(float alpha);

    // Top-left (u1, v1), top-right (u2, v1), bottom-right (u2, v2), bottom-left (u1, v2).
    void SetTexel(float u1, float v1, float u2, float v2);
    void SetTexel(const QS_VECTOR2& topLeft, const QS_VECTOR2& bottomRight);
    // (u, v) of vertex 0 and of vertex 2.
    void GetTexel(QS_VECTOR2& topLeft, QS_VECTOR2& bottomRight) const;
    // Cell (index mod cols, index div cols) of a cols x rows sheet.
    void SetTexelCell(int32_t cols, int32_t rows, int32_t index);
    // One texel per pixel from the texture's top-left corner (for tiling).
    void FitTexelToSize();

    // Uses the given transform from now on without owning it.
    void SetTransform(QS_TRANSFORM3* transform);
    QS_TRANSFORM3* GetTransform() const { return transform; }
    bool OwnsTransform() const { return m_ownsTransform; }

    // World matrix := the transform with its parent chain (when there is one), then submits the mesh.
    void Draw();

protected:
    // The quad's width and height measured from its vertices.
    float QuadWidth() const;
    float QuadHeight() const;

private:
    void BuildQuad();
    void CopyFrom(const G_SPRITE& other);
    void FreeParts();

    QS_VERTEX m_quad[4];
    bool m_quadBuilt = false;
    std::string m_fileName;
    QS_VECTOR2 m_size;
    int32_t m_hotSpot = 4;
    bool m_ownsTransform = true;
};
} // namespace QEN

// Whether the integer mouse position lies in the rectangle of the mesh's width and height centred on its
// transform's absolute position, borders included. Rotation and scale are ignored. False without a mesh,
// vertices, transform or mouse position.
bool IsMouseOverMesh(const QEN::QC_MESH* mesh);
