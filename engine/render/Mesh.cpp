/*
 * Edits colours and texture coordinates directly in vertex arrays that the mesh only points to, so
 * an array must outlive its use here and a change shows in every mesh sharing it.
 */
#include "Mesh.h"

namespace QEN
{
QC_MESH::QC_MESH()
    : vertices(nullptr), vertexCount(0), indices(nullptr), indexCount(0), texture(nullptr), renderState(0),
      transform(nullptr)
{
}

void QC_MESH::SetVertices(QS_VERTEX* array, int count)
{
    vertices = array;
    vertexCount = count;
}

void QC_MESH::SetIndices(uint16_t* array, int count)
{
    indices = array;
    indexCount = count;
}

void QC_MESH::SetColor(QS_COLOR argb)
{
    // A null array ends the loop before its first step, whatever the count says.
    for (int i = 0; vertices != nullptr && i < vertexCount; ++i)
        vertices[i].color = argb;
}

QS_COLOR QC_MESH::GetColor() const
{
    if (vertices == nullptr || vertexCount <= 0)
        return QS_COLOR();
    return vertices[0].color;
}

void QC_MESH::ScrollTexCoords(float du, float dv)
{
    for (int i = 0; vertices != nullptr && i < vertexCount; ++i)
    {
        vertices[i].u += du;
        vertices[i].v += dv;
    }
}
} // namespace QEN
