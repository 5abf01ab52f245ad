// 3-D vector, object transform with parent chain, 4 x 4 matrix (row vectors), screen camera and point helpers.
#pragma once

#include "engine/platform/Vector.h"

#include <string>

struct QS_VECTOR3
{
    float x;
    float y;
    float z;

    QS_VECTOR3() : x(0.0f), y(0.0f), z(0.0f) {}
    QS_VECTOR3(float px, float py, float pz) : x(px), y(py), z(pz) {}
    explicit QS_VECTOR3(const std::string& text);

    float Length() const;
    // Up to three blank-separated floats x y z; components without a number keep their value.
    void Parse(const char* text);
    void Parse(const std::string& text);

    QS_VECTOR3 operator-() const { return QS_VECTOR3(-x, -y, -z); }
    QS_VECTOR3 operator-(const QS_VECTOR3& o) const { return QS_VECTOR3(x - o.x, y - o.y, z - o.z); }
};

// Placement of a drawn object: pivot, angles (radians; z is the 2-D angle), scale, position, optional parent.
struct QS_TRANSFORM3
{
    QS_VECTOR3 hotSpot;
    QS_VECTOR3 rotation;
    QS_VECTOR3 scale;
    QS_VECTOR3 position;
    // Not owned.
    const QS_TRANSFORM3* parent;

    QS_TRANSFORM3() : scale(1.0f, 1.0f, 1.0f), parent(nullptr) {}

    void SetPosition(float x, float y, float z) { position = QS_VECTOR3(x, y, z); }
    void SetPosition(const QS_VECTOR3& p) { position = p; }
    // Sets x and y; z stays.
    void SetPosition(const QS_VECTOR2& p)
    {
        position.x = p.x;
        position.y = p.y;
    }
    void SetHotSpot(float x, float y, float z) { hotSpot = QS_VECTOR3(x, y, z); }
    void SetScale(float x, float y, float z) { scale = QS_VECTOR3(x, y, z); }
    void SetAngle(float z) { rotation.z = z; }
    void SetRotation(float x, float y, float z) { rotation = QS_VECTOR3(x, y, z); }
    void SetRotation(const QS_VECTOR3& r) { rotation = r; }
    QS_VECTOR2 GetPosition2D() const { return QS_VECTOR2(position.x, position.y); }
    QS_VECTOR3 GetPosition() const { return position; }
    QS_VECTOR3 GetRotation() const { return rotation; }
    void Move(float dx, float dy)
    {
        position.x += dx;
        position.y += dy;
    }

    // Twelve blank-separated floats: position, hot spot, rotation, scale; unchanged with 11 or fewer.
    void Parse(const std::string& text);
    // This transform with the whole parent chain folded in; the flags leave out the parent's part.
    QS_TRANSFORM3 GetAbsolute(bool noPosition = false, bool noRotation = false, bool noScale = false) const;
    // Maps a screen point into this transform's unscaled local space (hot spot at its own coordinates).
    void ScreenToLocal(float& x, float& y) const;
};

// Sixteen floats, row-major, for row vectors: p' = p x M, translation in the fourth row.
struct QS_MATRIX4
{
    float m[4][4];

    QS_MATRIX4() { SetIdentity(); }

    void SetIdentity();
    // out := other x this; out may be this or other.
    void Multiply(QS_MATRIX4& out, const QS_MATRIX4& other) const;
    // this := R x this for each angle that is not 0, about x, then y, then z.
    void Rotate(float ax, float ay, float az);
    // this := T(-hot spot) x S(scale) x Rz x Ry x Rx x T(position) x this; the parent is ignored.
    void ApplyTransform(const QS_TRANSFORM3& t);
};

// Screen camera: with a vertical field of view of pi/4 the plane z = 0 maps one to one onto pixels.
struct QS_CAMERA
{
    QS_MATRIX4 view;
    QS_VECTOR3 eye;
    QS_VECTOR3 look;
    QS_VECTOR3 up;
    QS_VECTOR3 right;

    QS_CAMERA(float width, float height);

    void SetViewport(float width, float height);
    // Left-handed look-at from eye along look.
    void UpdateView();
};

// a at t = 0, b at t = 1 exactly; t is not clamped.
float Lerp(float a, float b, float t);
// a for t <= 0, b for t >= 1.
QS_VECTOR3 LerpVector3(const QS_VECTOR3& a, const QS_VECTOR3& b, float t);
float Clamp(float value, float min, float max);
// Strictly inside: the borders are outside.
bool IsPointInRect(const QS_POINT& point, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Widget hit-test mapping: unrotates about the position, then (position - point + hot spot) x scale.
void TransformPointToLocal(float& x, float& y, const QS_TRANSFORM3& transform);
