/*
 * Checks the packed render state word, the byte order of a vertex colour and the operations of a
 * mesh over its vertices. The state tests build words from plain numbers and read the fields back.
 * The mesh test hands in its own local arrays and looks for the changes there, so it relies on the
 * mesh writing through the caller's pointers.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(RenderState, CompareIgnoresOnlyTheMultisamplingBit)
{
    const QS_RENDER_STATE base(0x2432);
    // Flips one bit at a time: bits 0 to 17 make two states differ, while bit 18 and those above
    // are ignored.
    for (int bit = 0; bit < 32; ++bit)
    {
        const QS_RENDER_STATE other(base.value ^ (1u << bit));
        const bool compared = bit < 18;
        EXPECT_EQ(base != other, compared) << "bit " << bit;
        EXPECT_EQ(base == other, !compared) << "bit " << bit;
    }
}

TEST(RenderState, FieldsOfTheWord)
{
    struct Case
    {
        uint32_t word;
        uint32_t filter;
        uint32_t primitive;
        uint32_t addressing;
        bool texture;
    };
    // 0x2432 holds filter 3 in bits 4 and 5, the texture flag in bit 10 and primitive 2 from bit
    // 12; addressing takes bits 15 and 16.
    const Case cases[] = {
        {0x2432, 3, 2, 0, true},   {0x20002, 0, 0, 0, false}, {0x8000, 0, 0, 1, false},
        {0x10000, 0, 0, 2, false}, {0x18000, 0, 0, 3, false}, {0x3420, 2, 3, 0, true},
    };
    for (const Case& c : cases)
    {
        QS_RENDER_STATE s(c.word);
        EXPECT_EQ(s.GetFilter(), c.filter) << std::hex << c.word;
        EXPECT_EQ(s.GetPrimitive(), c.primitive) << std::hex << c.word;
        EXPECT_EQ(s.GetAddressing(), c.addressing) << std::hex << c.word;
        EXPECT_EQ(s.Has(QS_RENDER_STATE::TEXTURE), c.texture) << std::hex << c.word;
    }
    QS_RENDER_STATE s(0x2432);
    s.SetFilter(QS_RENDER_STATE::FILTER_LINEAR);
    s.SetPrimitive(QS_RENDER_STATE::LINES);
    s.Set(QS_RENDER_STATE::WRAP_U | QS_RENDER_STATE::WRAP_V, true);
    s.Set(QS_RENDER_STATE::TEXTURE, false);
    EXPECT_EQ(s.value, 0x19022u);
}

TEST(Vertex, ColourIsStoredBlueGreenRedAlpha)
{
    QS_VERTEX v;
    EXPECT_EQ(v.color.ToARGB(), 0u);
    v.SetColor(0x11223344u);
    unsigned char bytes[sizeof(QS_VERTEX)];
    std::memcpy(bytes, &v, sizeof v);
    EXPECT_EQ(bytes[24], 0x44);
    EXPECT_EQ(bytes[25], 0x33);
    EXPECT_EQ(bytes[26], 0x22);
    EXPECT_EQ(bytes[27], 0x11);
}

TEST(Mesh, ColourAndTextureCoordinatesOfEveryVertex)
{
    QEN::QC_MESH mesh;
    EXPECT_EQ(mesh.vertices, nullptr);
    EXPECT_EQ(mesh.vertexCount, 0);
    EXPECT_EQ(mesh.indices, nullptr);
    EXPECT_EQ(mesh.indexCount, 0);
    mesh.SetColor(0xFF00FF00u); // no vertices: nothing happens
    QS_VERTEX vertices[3];
    vertices[1].SetTexCoords(0.5f, 0.25f);
    uint16_t indices[3] = {0, 1, 2};
    mesh.SetVertices(vertices, 3);
    mesh.SetIndices(indices, 3);
    EXPECT_EQ(mesh.vertexCount, 3);
    EXPECT_EQ(mesh.indexCount, 3);
    mesh.SetColor(0x80FF0000u);
    for (const QS_VERTEX& v : vertices)
        EXPECT_EQ(v.color.ToARGB(), 0x80FF0000u);
    // Only the first vertex changes, and GetColor() follows it.
    vertices[0].SetColor(0xFF123456u);
    EXPECT_EQ(mesh.GetColor().ToARGB(), 0xFF123456u);
    // Offsets are added without wrapping, so v goes from 0.25 to 1.25.
    mesh.ScrollTexCoords(10.0f / 13.0f, 1.0f);
    EXPECT_FLOAT_EQ(vertices[0].u, 10.0f / 13.0f);
    EXPECT_FLOAT_EQ(vertices[1].u, 0.5f + 10.0f / 13.0f);
    EXPECT_FLOAT_EQ(vertices[1].v, 1.25f);
}
} // namespace
