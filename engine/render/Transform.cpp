/*
 * Does the placement arithmetic of drawing and hit-testing: vectors, transforms with parents,
 * row-vector matrices, a look-at camera and interpolation. Matrices are built by pre-multiplying,
 * so the factor multiplied in last acts on a point first. GetAbsolute folds a parent chain into
 * one transform and ScreenToLocal uses it to map points back. ApplyTransform does not look at the
 * parent, so a chained object needs its folded transform passed in.
 */
#include "Transform.h"

#include "engine/platform/Text.h"

#include <cmath>
#include <deque>

namespace
{
// Rotates (x, y) about (cx, cy) by angle radians.
void RotateAbout(float& x, float& y, float cx, float cy, float angle)
{
    QS_VECTOR2 d(x - cx, y - cy);
    d.Rotate(angle);
    x = d.x + cx;
    y = d.y + cy;
}

// The order of the arguments sets the sign: (0, 1, 0) x (0, 0, 1) gives (1, 0, 0), which is up x
// look = right in UpdateView.
QS_VECTOR3 Cross(const QS_VECTOR3& a, const QS_VECTOR3& b)
{
    return QS_VECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const QS_VECTOR3& a, const QS_VECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector stays zero instead of being divided by its length.
void NormalizeIfLong(QS_VECTOR3& v)
{
    const float length = v.Length();
    if (length == 0.0f)
        return;
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

QS_MATRIX4 Translation(float x, float y, float z)
{
    QS_MATRIX4 t;
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
}

// this := a x this.
void PreMultiply(QS_MATRIX4& target, const QS_MATRIX4& a)
{
    // Target is both input and output here, which works because Multiply builds its product in a
    // local matrix.
    target.Multiply(target, a);
}
} // namespace

// Zeros come first because Parse leaves components without a number untouched: "5 7" gives (5, 7,
// 0).
QS_VECTOR3::QS_VECTOR3(const std::string& text) : x(0.0f), y(0.0f), z(0.0f)
{
    Parse(text);
}

float QS_VECTOR3::Length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

void QS_VECTOR3::Parse(const char* text)
{
    if (text != nullptr)
        Parse(std::string(text));
}

void QS_VECTOR3::Parse(const std::string& text)
{
    const std::deque<std::string> pieces = SplitString(text, ' ', true);
    float* const components[] = {&x, &y, &z};
    for (size_t i = 0; i < 3 && i < pieces.size(); ++i)
        *components[i] = StringToFloat(pieces[i]);
}

void QS_TRANSFORM3::Parse(const std::string& text)
{
    const std::deque<std::string> pieces = SplitString(text, ' ', true);
    if (pieces.size() <= 11)
        return;
    // This order is the text format and differs from the order of the members; pieces after the
    // twelfth are ignored.
    QS_VECTOR3* const vectors[] = {&position, &hotSpot, &rotation, &scale};
    size_t piece = 0;
    for (QS_VECTOR3* v : vectors)
    {
        v->x = StringToFloat(pieces[piece++]);
        v->y = StringToFloat(pieces[piece++]);
        v->z = StringToFloat(pieces[piece++]);
    }
}

// Scales, then moves, then turns about the parent's position. With the parent at (100, 50) and
// scale 2, a child at (10, 5) goes to (20, 10), then (120, 60). Position z takes no part. The
// result still holds its parent pointer, so folding it again would count the chain twice.
QS_TRANSFORM3 QS_TRANSFORM3::GetAbsolute(bool noPosition, bool noRotation, bool noScale) const
{
    QS_TRANSFORM3 result(*this);
    if (parent == nullptr)
        return result;
    // The flags hold for this level; the ancestors are folded in full. A chain that loops would
    // recurse without end.
    const QS_TRANSFORM3 p = parent->GetAbsolute(false, false, false);
    if (!noScale)
    {
        result.scale.x *= p.scale.x;
        result.scale.y *= p.scale.y;
        result.scale.z *= p.scale.z;
        result.position.x *= p.scale.x;
        result.position.y *= p.scale.y;
    }
    if (!noPosition)
    {
        result.position.x += p.position.x;
        result.position.y += p.position.y;
    }
    // Leaves out both the turn about the parent and the sum of the angles.
    if (noRotation)
        return result;
    if (p.rotation.z != 0.0f)
        RotateAbout(result.position.x, result.position.y, p.position.x, p.position.y, p.rotation.z);
    result.rotation.x += p.rotation.x;
    result.rotation.y += p.rotation.y;
    result.rotation.z += p.rotation.z;
    return result;
}

// Finds the absolute origin and angle, turns the point back about that origin, then measures from
// it. Without parent or angle, position (100, 50) and hot spot (8, 8) map (110, 55) to (18, 13).
void QS_TRANSFORM3::ScreenToLocal(float& x, float& y) const
{
    float originX = position.x;
    float originY = position.y;
    float angle = rotation.z;
    if (parent != nullptr)
    {
        const QS_TRANSFORM3 a = parent->GetAbsolute(false, false, false);
        // The parent's scale moves the origin, but the offset measured from it stays in screen
        // units.
        originX = a.position.x + a.scale.x * position.x;
        originY = a.position.y + a.scale.y * position.y;
        if (a.rotation.z != 0.0f)
            RotateAbout(originX, originY, a.position.x, a.position.y, a.rotation.z);
        angle = a.rotation.z + rotation.z;
    }
    if (angle != 0.0f)
        RotateAbout(x, y, originX, originY, -angle);
    x = x - originX + hotSpot.x;
    y = y - originY + hotSpot.y;
}

void QS_MATRIX4::SetIdentity()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

// Each element is a row of other times a column of this.
void QS_MATRIX4::Multiply(QS_MATRIX4& out, const QS_MATRIX4& other) const
{
    QS_MATRIX4 product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += other.m[r][k] * m[k][c];
            product.m[r][c] = sum;
        }
    out = product;
}

// Since each factor is pre-multiplied, a point is turned about z first, then y, then x.
void QS_MATRIX4::Rotate(float ax, float ay, float az)
{
    const float angles[] = {ax, ay, az};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (angles[axis] == 0.0f)
            continue;
        const float c = static_cast<float>(std::cos(static_cast<double>(angles[axis])));
        const float s = static_cast<float>(std::sin(static_cast<double>(angles[axis])));
        // The two other axes, in the order that gives the left-handed rows (c, s) / (-s, c).
        const int i = axis == 1 ? 2 : (axis + 1) % 3;
        const int j = axis == 1 ? 0 : (axis + 2) % 3;
        QS_MATRIX4 r;
        // Axis x uses the pair (1, 2), y (2, 0) and z (0, 1). A quarter turn about z takes the row
        // vector (1, 0) to (0, 1).
        r.m[i][i] = c;
        r.m[i][j] = s;
        r.m[j][i] = -s;
        r.m[j][j] = c;
        PreMultiply(*this, r);
    }
}

// A point is shifted by the hot spot, scaled, rotated, then moved, so the hot spot itself lands on
// the position. With hot spot (8, 8), scale 2 and position (100, 50), the point (10, 9) becomes
// (2, 1), (4, 2), (104, 52).
void QS_MATRIX4::ApplyTransform(const QS_TRANSFORM3& t)
{
    PreMultiply(*this, Translation(t.position.x, t.position.y, t.position.z));
    Rotate(t.rotation.x, t.rotation.y, t.rotation.z);
    QS_MATRIX4 s;
    s.m[0][0] = t.scale.x;
    s.m[1][1] = t.scale.y;
    s.m[2][2] = t.scale.z;
    PreMultiply(*this, s);
    PreMultiply(*this, Translation(-t.hotSpot.x, -t.hotSpot.y, 0.0f));
}

QS_CAMERA::QS_CAMERA(float width, float height)
{
    SetViewport(width, height);
}

void QS_CAMERA::SetViewport(float width, float height)
{
    const double kPi = 3.14159265358979323846;
    // Half the height over the tangent of half the view angle: a height of 600 puts the eye about
    // 724.3 from the plane z = 0.
    eye = QS_VECTOR3(width * 0.5f, height * 0.5f, static_cast<float>((height * 0.5f) / std::tan(kPi / 8.0)));
    look = QS_VECTOR3(0.0f, 0.0f, 1.0f);
    up = QS_VECTOR3(0.0f, 1.0f, 0.0f);
    right = QS_VECTOR3(1.0f, 0.0f, 0.0f);
    // UpdateView does not write these three elements, and a value other than 0 would distort w.
    view.m[0][3] = view.m[1][3] = view.m[2][3] = 0.0f;
    UpdateView();
}

// Rebuilds right and up from look, so up need only be roughly right on entry. It must not be
// parallel to look: the cross product would be zero and the view would collapse.
void QS_CAMERA::UpdateView()
{
    NormalizeIfLong(look);
    right = Cross(up, look);
    NormalizeIfLong(right);
    up = Cross(look, right);
    NormalizeIfLong(up);
    const QS_VECTOR3* const columns[] = {&right, &up, &look};
    for (int c = 0; c < 3; ++c)
    {
        view.m[0][c] = columns[c]->x;
        view.m[1][c] = columns[c]->y;
        view.m[2][c] = columns[c]->z;
        // Moves the eye to the origin of view space.
        view.m[3][c] = -Dot(*columns[c], eye);
    }
    view.m[3][3] = 1.0f;
}

float Lerp(float a, float b, float t)
{
    if (t == 0.0f)
        return a;
    // The formula can miss b through rounding: from 1e8 to 1 it would give 0 at t = 1.
    if (t == 1.0f)
        return b;
    return (b - a) * t + a;
}

QS_VECTOR3 LerpVector3(const QS_VECTOR3& a, const QS_VECTOR3& b, float t)
{
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;
    return QS_VECTOR3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// The lower bound is tested first, so it wins when the bounds are swapped: Clamp(5, 10, 0) is 10.
float Clamp(float value, float min, float max)
{
    if (min >= value)
        return min;
    if (value >= max)
        return max;
    return value;
}

bool IsPointInRect(const QS_POINT& point, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // With left 10 and right 12, only x = 11 is inside.
    return left < point.x && point.x < right && top < point.y && point.y < bottom;
}

void TransformPointToLocal(float& x, float& y, const QS_TRANSFORM3& transform)
{
    const QS_VECTOR3& p = transform.position;
    if (transform.rotation.z != 0.0f)
        RotateAbout(x, y, p.x, p.y, -transform.rotation.z);
    // The axes run against the screen: with position x 100, hot spot 8 and scale 1, a point at 97
    // gives 11 and one at 103 gives 5.
    x = (p.x - x + transform.hotSpot.x) * transform.scale.x;
    y = (p.y - y + transform.hotSpot.y) * transform.scale.y;
}
