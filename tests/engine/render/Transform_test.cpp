/*
 * Checks the vector, transform, matrix and camera maths against values worked out by hand, mostly
 * as tables of cases run in a loop. Points are row vectors on the left of the matrix, so a
 * translation sits in row 3, and Apply is the shared yardstick for the matrix and camera tests.
 * Angles are in radians, and a positive z angle turns +x towards +y. Transforms refer to their
 * parent by pointer, so the parents here are locals that outlive the lookups made through them.
 */
#include "engine/render/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.1415927f;
// Slack for the rotated cases: the float kPi / 2 has a cosine near -4e-8 instead of 0, and
// coordinates in the hundreds carry rounding of about 1e-5.
constexpr float kEps = 1e-4f;

// p x M for a row vector (x, y, z, 1).
QS_VECTOR3 Apply(const QS_MATRIX4& m, const QS_VECTOR3& p)
{
    // The fourth component of 1 is what lets row 3 of the matrix shift the point.
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
            out[c] += in[k] * m.m[k][c];
    // For an affine matrix, whose last column is 0, 0, 0, 1, this divides by 1; it makes a
    // difference only for a projection.
    return QS_VECTOR3(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
}

// An eps of 0 demands equality and is passed where no rounding is expected.
void ExpectNear(const QS_VECTOR3& got, const QS_VECTOR3& want, float eps = kEps)
{
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

QS_TRANSFORM3 At(float x, float y, float scale = 1.0f, float angle = 0.0f)
{
    QS_TRANSFORM3 t;
    t.SetPosition(x, y, 0.0f);
    t.SetScale(scale, scale, scale);
    t.SetAngle(angle);
    return t;
}

TEST(QS_VECTOR3, Parse)
{
    struct Case
    {
        const char* text;
        QS_VECTOR3 expected;
    };
    // The vector starts at (7, 8, 9); missing numbers keep their component.
    const Case cases[] = {
        {"1 2 3", {1, 2, 3}}, {"1.5 -2", {1.5f, -2, 9}}, {"", {7, 8, 9}}, {"4 5 6 7", {4, 5, 6}}, {"1  3", {1, 0, 3}},
    };
    for (const Case& c : cases)
    {
        // A new vector for each case, so that a kept component can only come from (7, 8, 9). "1.5
        // -2" leaves z at 9, but the double blank in "1  3" counts as an empty second number and
        // sets y to 0 instead of keeping 8. A fourth number is ignored.
        QS_VECTOR3 v(7, 8, 9);
        v.Parse(c.text);
        ExpectNear(v, c.expected, 0.0f);
    }
    QS_VECTOR3 kept(7, 8, 9);
    // The cast selects the const char* overload; a bare nullptr would also convert to std::string.
    // Null text leaves the vector as it was.
    kept.Parse(static_cast<const char*>(nullptr));
    ExpectNear(kept, QS_VECTOR3(7, 8, 9), 0.0f);
    // Construction from text starts from zeros, so the missing z becomes 0.
    ExpectNear(QS_VECTOR3(std::string("1 2")), QS_VECTOR3(1, 2, 0), 0.0f);
}

TEST(QS_VECTOR3, Arithmetic)
{
    // 4 + 9 + 36 = 49, whose root is exactly 7.
    EXPECT_FLOAT_EQ(QS_VECTOR3(2, 3, 6).Length(), 7.0f);
    ExpectNear(-QS_VECTOR3(1, -2, 3), QS_VECTOR3(-1, 2, -3), 0.0f);
    ExpectNear(QS_VECTOR3(5, 5, 5) - QS_VECTOR3(1, 2, 3), QS_VECTOR3(4, 3, 2), 0.0f);
}

TEST(QS_TRANSFORM3, DefaultsAndSetters)
{
    QS_TRANSFORM3 t;
    ExpectNear(t.scale, QS_VECTOR3(1, 1, 1), 0.0f);
    ExpectNear(t.position, QS_VECTOR3(), 0.0f);
    EXPECT_EQ(t.parent, nullptr);

    t.SetPosition(1, 2, 3);
    // The 2D overload changes x and y only, so z stays at 3; Move then adds to x and y, giving (9,
    // 25).
    t.SetPosition(QS_VECTOR2(10, 20));
    ExpectNear(t.GetPosition(), QS_VECTOR3(10, 20, 3), 0.0f);
    t.Move(-1, 5);
    EXPECT_FLOAT_EQ(t.GetPosition2D().x, 9.0f);
    EXPECT_FLOAT_EQ(t.GetPosition2D().y, 25.0f);
    t.SetRotation(0.1f, 0.2f, 0.3f);
    // Replaces only the z angle: 0.3 becomes 1.0 while x and y keep their values.
    t.SetAngle(1.0f);
    ExpectNear(t.GetRotation(), QS_VECTOR3(0.1f, 0.2f, 1.0f), 0.0f);

    QS_TRANSFORM3 parent;
    t.parent = &parent;
    // The copy points to the same parent object; the parent itself is not duplicated.
    const QS_TRANSFORM3 copy(t);
    EXPECT_EQ(copy.parent, &parent);
    ExpectNear(copy.position, t.position, 0.0f);
}

TEST(QS_TRANSFORM3, ParseNeedsTwelveNumbers)
{
    QS_TRANSFORM3 t;
    // Eleven numbers are rejected as a whole: the defaults stay, and nothing is filled in part
    // way.
    t.Parse("1 2 3 4 5 6 7 8 9 10 11");
    ExpectNear(t.position, QS_VECTOR3(), 0.0f);
    ExpectNear(t.scale, QS_VECTOR3(1, 1, 1), 0.0f);

    // The twelve numbers fill position, hot spot, rotation and scale, in that order.
    t.Parse("1 2 3 4 5 6 0.5 0.25 0.125 2 3 4");
    ExpectNear(t.position, QS_VECTOR3(1, 2, 3), 0.0f);
    ExpectNear(t.hotSpot, QS_VECTOR3(4, 5, 6), 0.0f);
    ExpectNear(t.rotation, QS_VECTOR3(0.5f, 0.25f, 0.125f), 0.0f);
    ExpectNear(t.scale, QS_VECTOR3(2, 3, 4), 0.0f);
}

TEST(QS_TRANSFORM3, GetAbsolute)
{
    const QS_TRANSFORM3 scaled = At(100, 50, 2);
    const QS_TRANSFORM3 rotated = At(0, 0, 1, kPi / 2);
    QS_TRANSFORM3 grand = At(100, 0, 2);
    QS_TRANSFORM3 middle = At(10, 0, 1, kPi / 2);
    // Stores an address, so grand has to stay alive and in place for as long as middle is
    // resolved.
    middle.parent = &grand;
    QS_TRANSFORM3 scaledWithHotSpot = scaled;
    scaledWithHotSpot.SetHotSpot(40, 40, 0);

    struct Case
    {
        const char* name;
        const QS_TRANSFORM3* parent;
        QS_VECTOR3 child;
        // Passed to GetAbsolute in this order; each leaves the parent's share of that part out of
        // the result.
        bool noPosition, noRotation, noScale;
        QS_VECTOR3 position;
        float scale;
        float angle;
    };
    // Under the scaled parent, (10, 10, 5) becomes (100 + 2 * 10, 50 + 2 * 10, 5): z is not
    // multiplied. Without the parent's position the offset is still scaled, to (20, 20). Without
    // its scale the result is (110, 60) at scale 1.
    const Case cases[] = {
        {"no parent", nullptr, {10, 10, 5}, false, false, false, {10, 10, 5}, 1, 0},
        {"scaled parent", &scaled, {10, 10, 5}, false, false, false, {120, 70, 5}, 2, 0},
        {"parent hot spot ignored", &scaledWithHotSpot, {10, 10, 0}, false, false, false, {120, 70, 0}, 2, 0},
        {"no position", &scaled, {10, 10, 0}, true, false, false, {20, 20, 0}, 2, 0},
        {"no scale", &scaled, {10, 10, 0}, false, false, true, {110, 60, 0}, 1, 0},
        {"rotated parent", &rotated, {10, 0, 0}, false, false, false, {0, 10, 0}, 1, kPi / 2},
        {"no rotation", &rotated, {10, 0, 0}, false, true, false, {10, 0, 0}, 1, 0},
        // Middle is at (120, 0) with scale 2 and angle pi/2; the child's (5, 0) becomes 10 along the turned axis.
        {"chain", &middle, {5, 0, 0}, false, false, false, {120, 10, 0}, 2, kPi / 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QS_TRANSFORM3 child;
        child.SetPosition(c.child);
        // The child's own hot spot must come back unchanged and must not shift the position.
        child.SetHotSpot(3, 4, 0);
        child.parent = c.parent;
        const QS_TRANSFORM3 a = child.GetAbsolute(c.noPosition, c.noRotation, c.noScale);
        ExpectNear(a.position, c.position);
        EXPECT_FLOAT_EQ(a.scale.x, c.scale);
        EXPECT_FLOAT_EQ(a.scale.z, c.scale);
        EXPECT_NEAR(a.rotation.z, c.angle, kEps);
        ExpectNear(a.hotSpot, QS_VECTOR3(3, 4, 0), 0.0f);
        // The result keeps its parent pointer although its values are already absolute, so calling
        // GetAbsolute on it again would apply the parent a second time.
        EXPECT_EQ(a.parent, c.parent);
    }
}

TEST(QS_TRANSFORM3, ScreenToLocal)
{
    const QS_TRANSFORM3 parent = At(100, 100, 2);
    const QS_TRANSFORM3 turnedParent = At(100, 100, 1, kPi / 2);

    struct Case
    {
        const char* name;
        const QS_TRANSFORM3* parent;
        float angle;
        float x, y;
        float localX, localY;
    };
    // The transform sits at (200, 100) with hot spot (32, 16), or at (50, 0) / (0, -100) below a parent
    // so that its origin is again (200, 100).
    const Case cases[] = {
        {"origin maps to hot spot", nullptr, 0, 200, 100, 32, 16},
        {"offset", nullptr, 0, 210, 95, 42, 11},
        {"own rotation", nullptr, kPi / 2, 200, 110, 42, 16},
        {"scaled parent, scale not undone", &parent, 0, 210, 100, 42, 16},
        {"rotated parent", &turnedParent, 0, 200, 110, 42, 16},
    };
    // The point is taken relative to the absolute origin, turned back by the absolute angle and
    // moved by the hot spot. For "offset", (210, 95) gives (10, -5) and then (42, 11). For "own
    // rotation", (0, 10) turns back to (10, 0) and gives (42, 16).
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QS_TRANSFORM3 t;
        t.SetHotSpot(32, 16, 0);
        t.SetAngle(c.angle);
        t.parent = c.parent;
        // Both offsets lead to (200, 100): 100 + 2 * 50 under the scaled parent, and (0, -100)
        // turned by pi/2 into (100, 0) under the rotated one.
        if (c.parent == &parent)
            t.SetPosition(50, 0, 0);
        else if (c.parent == &turnedParent)
            t.SetPosition(0, -100, 0);
        else
            t.SetPosition(200, 100, 0);
        // ScreenToLocal overwrites its arguments with the result, hence the copies of the constant
        // case values.
        float x = c.x;
        float y = c.y;
        t.ScreenToLocal(x, y);
        EXPECT_NEAR(x, c.localX, kEps);
        EXPECT_NEAR(y, c.localY, kEps);
    }
}

TEST(TransformPointToLocal, MirrorsAboutThePositionAndScales)
{
    struct Case
    {
        float angle;
        float x, y;
        float u, v;
    };
    // Position (100, 100), hot spot (20, 10), scale (2, 3).
    const Case cases[] = {
        {0, 100, 100, 40, 30},
        {0, 90, 95, 60, 45},
        {0, 120, 110, 0, 0},
        // Unrotating (100, 90) by -pi/2 about the position gives (90, 100).
        {kPi / 2, 100, 90, 60, 30},
    };
    // The result is (hot spot + position - point) * scale once the point is unrotated; subtracting
    // the point is what mirrors it. For (90, 95) that is (20 + 10) * 2 = 60 and (10 + 5) * 3 = 45.
    for (const Case& c : cases)
    {
        QS_TRANSFORM3 t = At(100, 100, 1, c.angle);
        t.SetHotSpot(20, 10, 0);
        t.SetScale(2, 3, 1);
        float x = c.x;
        float y = c.y;
        TransformPointToLocal(x, y, t);
        EXPECT_NEAR(x, c.u, kEps) << c.x << ',' << c.y;
        EXPECT_NEAR(y, c.v, kEps) << c.x << ',' << c.y;
    }
}

TEST(QS_MATRIX4, MultiplyPutsOtherFirst)
{
    QS_MATRIX4 translate;
    translate.m[3][0] = 10;
    QS_MATRIX4 scale;
    scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = 2;
    QS_MATRIX4 out;
    // The argument acts on the point first: 1 is scaled to 2, then shifted to 12. The reverse
    // order would give (1 + 10) * 2 = 22.
    translate.Multiply(out, scale);
    ExpectNear(Apply(out, QS_VECTOR3(1, 1, 1)), QS_VECTOR3(12, 2, 2), 0.0f);
    // In place.
    translate.Multiply(translate, scale);
    // Here the output was the matrix itself, so Multiply must not overwrite elements it still has
    // to read.
    ExpectNear(Apply(translate, QS_VECTOR3(1, 1, 1)), QS_VECTOR3(12, 2, 2), 0.0f);
    translate.SetIdentity();
    ExpectNear(Apply(translate, QS_VECTOR3(1, 2, 3)), QS_VECTOR3(1, 2, 3), 0.0f);
}

TEST(QS_MATRIX4, Rotate)
{
    struct Case
    {
        const char* name;
        QS_VECTOR3 angles;
        QS_VECTOR3 in;
        QS_VECTOR3 out;
    };
    // The turns are right-handed: z takes +x to +y, x takes +y to +z, and y takes +z to +x, which
    // sends +x to -z.
    const Case cases[] = {
        {"z", {0, 0, kPi / 2}, {1, 0, 0}, {0, 1, 0}},
        {"y", {0, kPi / 2, 0}, {1, 0, 0}, {0, 0, -1}},
        {"x", {kPi / 2, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        // z acts on the point first, then x: (1,0,0) -> (0,1,0) -> (0,0,1).
        {"z then x", {kPi / 2, 0, kPi / 2}, {1, 0, 0}, {0, 0, 1}},
        {"none", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QS_MATRIX4 m;
        m.Rotate(c.angles.x, c.angles.y, c.angles.z);
        ExpectNear(Apply(m, c.in), c.out);
    }
}

TEST(QS_MATRIX4, ApplyTransform)
{
    QS_TRANSFORM3 t;
    t.SetHotSpot(10, 5, 7);
    t.SetScale(2, 3, 1);
    t.SetAngle(kPi / 2);
    t.SetPosition(100, 200, 0.5f);
    // ApplyTransform uses the transform's own values only; a parent this far away and this large
    // would throw the results off at once if it were read.
    QS_TRANSFORM3 ignoredParent = At(1000, 1000, 5);
    t.parent = &ignoredParent;

    struct Case
    {
        QS_VECTOR3 local;
        QS_VECTOR3 world;
    };
    // Minus hot spot (x, y only), scale, rotate, plus position.
    const Case cases[] = {
        {{10, 5, 0}, {100, 200, 0.5f}},
        {{11, 5, 0}, {100, 202, 0.5f}},
        {{10, 6, 0}, {97, 200, 0.5f}},
        {{10, 5, 2}, {100, 200, 2.5f}},
    };
    // (11, 5) less the hot spot is (1, 0), scaled (2, 0), turned (0, 2), which ends at (100, 202).
    // For (10, 6), (0, 1) becomes (0, 3), then (-3, 0), which ends at (97, 200). The hot spot's z
    // of 7 has no effect: 2 + 0.5 = 2.5.
    for (const Case& c : cases)
    {
        QS_MATRIX4 m;
        m.ApplyTransform(t);
        ExpectNear(Apply(m, c.local), c.world);
    }

    // An existing matrix applies after the transform.
    QS_MATRIX4 shifted;
    shifted.m[3][0] = 1000;
    shifted.ApplyTransform(t);
    // The transform yields (100, 200), then the shift adds 1000. Shifting first would put the 1000
    // through the scale and the turn as well.
    ExpectNear(Apply(shifted, QS_VECTOR3(10, 5, 0)), QS_VECTOR3(1100, 200, 0.5f));
}

TEST(QS_CAMERA, ScreenCamera)
{
    // Half the height divided by tan(22.5 degrees): from this distance the 768 pixels of height
    // span exactly 45 degrees.
    const float eyeZ = static_cast<float>(384.0 / std::tan(3.14159265358979 / 8));
    QS_CAMERA camera(1024, 768);
    ExpectNear(camera.eye, QS_VECTOR3(512, 384, 927.0582f), 1e-3f);
    EXPECT_FLOAT_EQ(camera.eye.z, eyeZ);
    // View z is measured along look. The screen at z = 0 lies behind the eye's 927 in that
    // direction, so its view z is negative.
    ExpectNear(camera.look, QS_VECTOR3(0, 0, 1), 0.0f);
    ExpectNear(camera.up, QS_VECTOR3(0, 1, 0), 0.0f);
    ExpectNear(camera.right, QS_VECTOR3(1, 0, 0), 0.0f);

    // The screen centre lies straight ahead at the eye's distance; pixels keep their size.
    ExpectNear(Apply(camera.view, QS_VECTOR3(512, 384, 0)), QS_VECTOR3(0, 0, -eyeZ), 1e-3f);
    ExpectNear(Apply(camera.view, QS_VECTOR3(0, 0, 0)), QS_VECTOR3(-512, -384, -eyeZ), 1e-3f);
    EXPECT_FLOAT_EQ(camera.view.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(camera.view.m[3][3], 1.0f);

    // Must move the eye and rebuild the view matrix as well; both are checked below without a call
    // to UpdateView.
    camera.SetViewport(800, 600);
    ExpectNear(camera.eye, QS_VECTOR3(400, 300, 300.0f / std::tan(kPi / 8)), 1e-3f);
    ExpectNear(Apply(camera.view, QS_VECTOR3(400, 300, 0)), QS_VECTOR3(0, 0, -camera.eye.z), 1e-3f);
}

TEST(QS_CAMERA, UpdateViewNormalisesTheBasis)
{
    QS_CAMERA camera(100, 100);
    camera.eye = QS_VECTOR3(0, 0, 0);
    // Lengths 5 and 3 on purpose: UpdateView writes unit vectors back into the fields and derives
    // right from them as up x look. Changing the fields alone leaves the view matrix as it was.
    camera.look = QS_VECTOR3(0, 0, 5);
    camera.up = QS_VECTOR3(0, 3, 0);
    camera.UpdateView();
    ExpectNear(camera.look, QS_VECTOR3(0, 0, 1));
    ExpectNear(camera.up, QS_VECTOR3(0, 1, 0));
    ExpectNear(camera.right, QS_VECTOR3(1, 0, 0));

    // Looking along +x: right becomes -z.
    camera.look = QS_VECTOR3(2, 0, 0);
    camera.UpdateView();
    ExpectNear(camera.right, QS_VECTOR3(0, 0, -1));
    // The eye is at the origin, so a point 4 units along look gets view z 4.
    ExpectNear(Apply(camera.view, QS_VECTOR3(4, 0, 0)), QS_VECTOR3(0, 0, 4));
}

TEST(Interpolation, LerpClampAndRect)
{
    EXPECT_FLOAT_EQ(Lerp(2, 4, 0.5f), 3.0f);
    // Both ends must come out exactly. A form such as a + (b - a) * t can miss b at t = 1 through
    // rounding.
    EXPECT_EQ(Lerp(0.1f, 1e8f, 0), 0.1f);
    EXPECT_EQ(Lerp(0.1f, 0.7f, 1), 0.7f);
    // Lerp extrapolates beyond 0 to 1: 2 + 2 * 2 = 6. LerpVector3 below limits t instead, so -1
    // gives the start and 3 gives the end.
    EXPECT_FLOAT_EQ(Lerp(2, 4, 2), 6.0f);

    ExpectNear(LerpVector3({0, 0, 0}, {10, 20, 30}, 0.5f), {5, 10, 15}, 0.0f);
    ExpectNear(LerpVector3({1, 1, 1}, {10, 20, 30}, -1), {1, 1, 1}, 0.0f);
    ExpectNear(LerpVector3({1, 1, 1}, {10, 20, 30}, 3), {10, 20, 30}, 0.0f);

    struct ClampCase
    {
        float value, min, max, expected;
    };
    for (const ClampCase& c : {ClampCase{5, 0, 3, 3}, ClampCase{-1, 0, 3, 0}, ClampCase{2, 0, 3, 2},
                               ClampCase{0, 0, 3, 0}, ClampCase{3, 0, 3, 3}})
        EXPECT_EQ(Clamp(c.value, c.min, c.max), c.expected) << c.value;

    struct RectCase
    {
        QS_POINT p;
        bool inside;
    };
    // Rectangle left 10, top 20, right 30, bottom 40; the borders are outside.
    for (const RectCase& c :
         {RectCase{{11, 21}, true}, RectCase{{29, 39}, true}, RectCase{{10, 25}, false}, RectCase{{30, 25}, false},
          RectCase{{15, 20}, false}, RectCase{{15, 40}, false}, RectCase{{0, 0}, false}})
        EXPECT_EQ(IsPointInRect(c.p, 10, 20, 30, 40), c.inside) << c.p.x << ',' << c.p.y;
}
} // namespace
