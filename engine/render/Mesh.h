// What every drawn thing submits to the renderer: vertices, the render-state word and the mesh record.
#pragma once

#include "engine/platform/Vector.h"

#include <cstddef>
#include <cstdint>

class QCTexture;
struct QS_TRANSFORM3;

// One vertex of the shared batch buffer: position, normal, colour 0xAARRGGBB (bytes b, g, r, a), u, v.
struct QS_VERTEX
{
    float x;
    float y;
    float z;
    float nx;
    float ny;
    float nz;
    QS_COLOR color;
    float u;
    float v;

    // Everything 0, the colour transparent black.
    QS_VERTEX() : x(0.0f), y(0.0f), z(0.0f), nx(0.0f), ny(0.0f), nz(0.0f), color(0u), u(0.0f), v(0.0f) {}

    void SetPosition(float px, float py, float pz)
    {
        x = px;
        y = py;
        z = pz;
    }
    void SetColor(QS_COLOR argb) { color = argb; }
    void SetTexCoords(float pu, float pv)
    {
        u = pu;
        v = pv;
    }
};

static_assert(sizeof(QS_COLOR) == 4, "a vertex colour is one packed 32-bit word");
static_assert(sizeof(QS_VERTEX) == 36, "the batch buffer holds 36-byte vertices");
static_assert(offsetof(QS_VERTEX, nx) == 12 && offsetof(QS_VERTEX, color) == 24 && offsetof(QS_VERTEX, u) == 28,
              "position, normal, colour, texture coordinates");

// The 32-bit render-state word every mesh carries; the renderer applies its differences to the device.
struct QS_RENDER_STATE
{
    enum : uint32_t
    {
        BLEND_OFF = 0x1,
        ALPHA_BLEND = 0x2,
        ADDITIVE = 0x4,
        FILTER_MASK = 0xF0,
        FILTER_SHIFT = 4,
        DEPTH_TEST = 0x200,
        TEXTURE = 0x400,
        LIGHTING = 0x800,
        PRIMITIVE_MASK = 0x7000,
        PRIMITIVE_SHIFT = 12,
        WRAP_U = 0x8000,
        WRAP_V = 0x10000,
        ADDRESS_MASK = 0x18000,
        ADDRESS_SHIFT = 15,
        CAMERA_B = 0x20000,
        MULTISAMPLE = 0x40000,
        // The bits that make two words differ; multisampling alone never does.
        COMPARED_MASK = 0x3FFFF,
    };
    enum Filter : uint32_t
    {
        FILTER_POINT = 1,
        FILTER_LINEAR = 2,
        FILTER_ANISOTROPIC = 3,
    };
    enum Primitive : uint32_t
    {
        POINTS = 0,
        LINES = 1,
        TRIANGLES = 2,
        POINT_SPRITES = 3,
    };

    uint32_t value;

    QS_RENDER_STATE() : value(0) {}
    QS_RENDER_STATE(uint32_t word) : value(word) {}

    bool Has(uint32_t bits) const { return (value & bits) != 0; }
    void Set(uint32_t bits, bool on) { value = on ? (value | bits) : (value & ~bits); }
    uint32_t GetFilter() const { return (value & FILTER_MASK) >> FILTER_SHIFT; }
    void SetFilter(uint32_t filter) { value = (value & ~FILTER_MASK) | ((filter << FILTER_SHIFT) & FILTER_MASK); }
    uint32_t GetPrimitive() const { return (value & PRIMITIVE_MASK) >> PRIMITIVE_SHIFT; }
    void SetPrimitive(uint32_t kind)
    {
        value = (value & ~PRIMITIVE_MASK) | ((kind << PRIMITIVE_SHIFT) & PRIMITIVE_MASK);
    }
    // 0 clamp u and v, 1 wrap u, 2 wrap v, 3 wrap both.
    uint32_t GetAddressing() const { return (value & ADDRESS_MASK) >> ADDRESS_SHIFT; }

    bool operator==(const QS_RENDER_STATE& o) const { return ((value ^ o.value) & COMPARED_MASK) == 0; }
    bool operator!=(const QS_RENDER_STATE& o) const { return !(*this == o); }
};

namespace QEN
{
// A drawable record: vertex and index arrays (not owned), texture, render state and transform (not owned).
class QC_MESH
{
public:
    QC_MESH();

    void SetVertices(QS_VERTEX* array, int count);
    void SetIndices(uint16_t* array, int count);
    // Every vertex.
    void SetColor(QS_COLOR argb);
    // The first vertex's colour; opaque white without vertices.
    QS_COLOR GetColor() const;
    // Adds (du, dv) to every vertex's texture coordinates.
    void ScrollTexCoords(float du, float dv);

    QS_VERTEX* vertices;
    int vertexCount;
    uint16_t* indices;
    int indexCount;
    QCTexture* texture;
    QS_RENDER_STATE renderState;
    QS_TRANSFORM3* transform;
};
} // namespace QEN
