/*
 * Pins down the text parsing, arithmetic and memory layout of the point, vector and colour types.
 * Parse tables begin from a known value, so a text with too few pieces shows up as that value
 * unchanged. Colours are mostly compared as 0xAARRGGBB words, which both the byte colour and the
 * float colour convert to, so one number checks all four channels.
 */
#include "engine/platform/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
static_assert(std::is_trivially_copyable_v<QS_POINT>);
static_assert(std::is_trivially_copyable_v<QS_VECTOR2>);
static_assert(std::is_trivially_copyable_v<QS_COLOR>);
static_assert(sizeof(QS_COLOR) == 4);

constexpr float kPi = 3.1415927f;

// Pieces are split at single spaces: "10  20" has an empty second piece that reads as 0, giving
// (10, 0). A trailing space adds no piece, so "10 " counts as one and the point stays. Text after
// the digits is dropped, a piece without leading digits gives 0, and a third piece is ignored.
TEST(QS_POINT, Parse)
{
    struct Case
    {
        const char* text;
        int32_t x;
        int32_t y;
    };
    // The point starts at (7, 8); texts with fewer than two pieces keep it.
    const Case cases[] = {
        {"10 20", 10, 20},  {"10", 7, 8},      {"", 7, 8},      {"10  20", 10, 0},
        {"-3 4 99", -3, 4}, {"12px 5", 12, 5}, {"abc 5", 0, 5}, {"10 ", 7, 8},
    };
    for (const Case& c : cases)
    {
        QS_POINT p(7, 8);
        p.Parse(c.text);
        EXPECT_EQ(p.x, c.x) << '"' << c.text << '"';
        EXPECT_EQ(p.y, c.y) << '"' << c.text << '"';
    }
}

TEST(QS_POINT, Arithmetic)
{
    const QS_POINT d = QS_POINT(10, 5) - QS_POINT(3, 9);
    EXPECT_EQ(d.x, 7);
    EXPECT_EQ(d.y, -4);
    QS_POINT zero;
    EXPECT_EQ(zero.x, 0);
    EXPECT_EQ(zero.y, 0);
}

TEST(QS_VECTOR2, ParseAndToString)
{
    QS_VECTOR2 v("1.5 -2.25");
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, -2.25f);
    v.Parse("9");
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_STREQ(v.ToString(), "1.500 -2.250");
    EXPECT_STREQ(QS_VECTOR2("0.0004 1000").ToString(), "0.000 1000.000");
    EXPECT_STREQ(QS_VECTOR2().ToString(), "0.000 0.000");
    EXPECT_FLOAT_EQ(QS_VECTOR2(3.0f).y, 3.0f);
}

TEST(QS_VECTOR2, Normalize)
{
    QS_VECTOR2 zero;
    // A zero vector has no direction: the length 0 comes back and the components stay 0 instead of
    // becoming NaN from 0 / 0.
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);

    QS_VECTOR2 v(3.0f, 4.0f);
    EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    EXPECT_FLOAT_EQ(v.Length(), 1.0f);
}

TEST(QS_VECTOR2, RotateIsCounterClockwiseInMathAxes)
{
    QS_VECTOR2 v(10.0f, 0.0f);
    v.Rotate(kPi / 2);
    EXPECT_NEAR(v.x, 0.0f, 1e-5f);
    EXPECT_NEAR(v.y, 10.0f, 1e-5f);
    v.Rotate(kPi / 2);
    EXPECT_NEAR(v.x, -10.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
}

TEST(QS_VECTOR2, Operators)
{
    QS_VECTOR2 a(1.0f, 2.0f);
    const QS_VECTOR2 b(3.0f, -4.0f);
    const QS_VECTOR2 sum = a + b;
    EXPECT_FLOAT_EQ(sum.x, 4.0f);
    EXPECT_FLOAT_EQ(sum.y, -2.0f);
    // (b - a) is (2, -6); times 2 and divided by 4 gives (1, -3).
    const QS_VECTOR2 scaled = (b - a) * 2.0f / 4.0f;
    EXPECT_FLOAT_EQ(scaled.x, 1.0f);
    EXPECT_FLOAT_EQ(scaled.y, -3.0f);
    // Step by step a goes from (1, 2) to (2, 3), (1.5, 2.5) and (3, 5); the scalar is added to
    // both components.
    a += 1.0f;
    a -= QS_VECTOR2(0.5f, 0.5f);
    a *= 2.0f;
    EXPECT_FLOAT_EQ(a.x, 3.0f);
    EXPECT_FLOAT_EQ(a.y, 5.0f);
    const QS_VECTOR2 abs = b.Abs();
    EXPECT_FLOAT_EQ(abs.y, 4.0f);

    EXPECT_FALSE(QS_VECTOR2(1, 2) != QS_VECTOR2(1, 2));
    EXPECT_TRUE(QS_VECTOR2(1, 2) != QS_VECTOR2(1, 3));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to itself, so two vectors built from the same NaN still differ.
    EXPECT_TRUE(QS_VECTOR2(nan, 0) != QS_VECTOR2(nan, 0));
}

TEST(GetAngleBetween, Cases)
{
    struct Case
    {
        QS_VECTOR2 a;
        QS_VECTOR2 b;
        float angle;
    };
    // The angle runs counter-clockwise from a to b, so swapping the first pair turns pi / 2 into 3
    // * pi / 2. Equal directions give a full turn, not 0, and so does a zero vector on either
    // side.
    const Case cases[] = {
        {{1, 0}, {0, 1}, kPi / 2},    {{0, 1}, {1, 0}, 3 * kPi / 2},         {{1, 0}, {-1, 0}, kPi},
        {{2, 2}, {2, 2}, 2 * kPi},    {{0.1f, 0.3f}, {0.1f, 0.3f}, 2 * kPi}, {{0, 0}, {1, 0}, 6.2831855f},
        {{1, 0}, {0, 0}, 6.2831855f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetAngleBetween(c.a, c.b), c.angle, 1e-5f) << c.a.ToString() << " to " << c.b.ToString();
}

TEST(GetDistance, Euclidean)
{
    EXPECT_FLOAT_EQ(GetDistance(QS_VECTOR2(1, 1), QS_VECTOR2(4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(GetDistance(QS_VECTOR2(4, 5), QS_VECTOR2(1, 1)), 5.0f);
}

TEST(QS_COLOR, LayoutAndConstructors)
{
    const QS_COLOR c(0x11223344u);
    EXPECT_EQ(c.a, 0x11);
    EXPECT_EQ(c.r, 0x22);
    EXPECT_EQ(c.g, 0x33);
    EXPECT_EQ(c.b, 0x44);
    // Memory order b, g, r, a: one little-endian 32-bit word 0xAARRGGBB.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&c);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[3], 0x11);
    EXPECT_EQ(QS_COLOR().ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(QS_COLOR(0x80, 0x10, 0x20, 0x30).ToARGB(), 0x80102030u);
}

// The order is alpha, red, green, blue, and each number keeps its low byte: 256 becomes 0x00 and
// -1 becomes 0xFF. In "255  0 0" the empty piece counts as a 0, which makes up the four needed.
TEST(QS_COLOR, Parse)
{
    struct Case
    {
        const char* text;
        uint32_t argb;
    };
    // The colour starts as 0x12345678; texts with fewer than four pieces keep it.
    const Case cases[] = {
        {"255 0 128 255", 0xFF0080FFu}, {"256 -1 1 0", 0x00FF0100u}, {"1 2 3", 0x12345678u}, {"", 0x12345678u},
        {"0 0 0 0 9", 0x00000000u},     {"255  0 0", 0xFF000000u},
    };
    for (const Case& c : cases)
    {
        QS_COLOR colour(0x12345678u);
        colour.Parse(c.text);
        EXPECT_EQ(colour.ToARGB(), c.argb) << '"' << c.text << '"';
    }
}

TEST(ParseHexColor, Cases)
{
    struct Case
    {
        const char* text;
        uint32_t argb;
    };
    // Reading stops at the first character that is no hex digit and keeps what came before:
    // "ff0000zz" gives 0xFF0000 with alpha 0.
    const Case cases[] = {
        {"FFFFCC00", 0xFFFFCC00u},
        {"0xff00ff00", 0xFF00FF00u},
        {"  80102030", 0x80102030u},
        {"ff0000zz", 0x00FF0000u},
        {"", 0u},
        {"xyz", 0u},
        {"0x", 0u},
        {"1a", 0x1Au},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexColor(c.text).ToARGB(), c.argb) << '"' << c.text << '"';
}

TEST(QS_COLORf, FromAndToARGB)
{
    const QEN::QS_COLORf f(0xFF0080FFu);
    EXPECT_FLOAT_EQ(f.a, 1.0f);
    EXPECT_FLOAT_EQ(f.r, 0.0f);
    EXPECT_NEAR(f.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(f.b, 1.0f);
    EXPECT_EQ(f.ToARGB(), 0xFF0080FFu);

    for (uint32_t v : {0x00000000u, 0xFFFFFFFFu, 0x01020304u, 0x7F807F80u, 0xFEFDFCFBu})
        EXPECT_EQ(QEN::QS_COLORf(v).ToARGB(), v) << std::hex << v;

    QEN::QS_COLORf half;
    half.r = half.g = half.b = half.a = 0.5f;
    // 0.5 * 255 is 127.5, which must round up to 0x80; truncation would give 0x7F.
    EXPECT_EQ(half.ToARGB(), 0x80808080u);

    QEN::QS_COLORf out;
    out.r = 2.0f;
    out.g = -1.0f;
    out.b = std::numeric_limits<float>::quiet_NaN();
    out.a = 1.0f;
    // Channels are clamped on conversion, 2.0 to 0xFF and -1.0 to 0, and NaN becomes 0.
    EXPECT_EQ(out.ToARGB(), 0xFFFF0000u);
}

TEST(QS_COLORf, Arithmetic)
{
    const QEN::QS_COLORf white(0xFFFFFFFFu);
    const QEN::QS_COLORf black(0xFF000000u);
    const QEN::QS_COLORf mid = black + (white - black) * 0.5f;
    EXPECT_EQ(mid.ToARGB(), 0xFF808080u);
    QEN::QS_COLORf sum = black;
    sum += black;
    // Addition does not clamp: two opaque alphas sum to 2.0.
    EXPECT_FLOAT_EQ(sum.a, 2.0f);
    EXPECT_FALSE(white != QEN::QS_COLORf(0xFFFFFFFFu));
    EXPECT_TRUE(white != black);
    EXPECT_EQ(QEN::QS_COLORf().ToARGB(), 0u);
}
} // namespace
