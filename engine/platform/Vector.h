// Small value types passed by value everywhere: integer point, 2-D vector and packed / float colours.
#pragma once

#include <cstdint>
#include <string>

// Integer point: screen and mouse positions, sizes.
struct QS_POINT
{
    int32_t x;
    int32_t y;

    QS_POINT() : x(0), y(0) {}
    QS_POINT(int32_t px, int32_t py) : x(px), y(py) {}

    // "x y" as two blank-separated decimal integers; unchanged with fewer than two pieces.
    void Parse(const std::string& text);

    QS_POINT operator-(const QS_POINT& other) const { return QS_POINT(x - other.x, y - other.y); }
};

// Float 2-D vector: positions, sizes, directions.
struct QS_VECTOR2
{
    float x;
    float y;

    QS_VECTOR2() : x(0.0f), y(0.0f) {}
    explicit QS_VECTOR2(float v) : x(v), y(v) {}
    QS_VECTOR2(float px, float py) : x(px), y(py) {}
    explicit QS_VECTOR2(const std::string& text);

    // "x y" as two blank-separated decimal floats; unchanged with fewer than two pieces.
    void Parse(const std::string& text);
    // "x y" with three decimals; the buffer is reused by the next call on the same thread.
    const char* ToString() const;

    void SetZero() { x = y = 0.0f; }
    void Set(float px, float py)
    {
        x = px;
        y = py;
    }
    float Length() const;
    // Answers the former length; a zero vector stays as it is and answers 0.
    float Normalize();
    void Rotate(float angle);
    QS_VECTOR2 Abs() const;

    bool operator!=(const QS_VECTOR2& o) const { return !(x == o.x) || !(y == o.y); }
    QS_VECTOR2 operator+(const QS_VECTOR2& o) const { return QS_VECTOR2(x + o.x, y + o.y); }
    QS_VECTOR2 operator-(const QS_VECTOR2& o) const { return QS_VECTOR2(x - o.x, y - o.y); }
    QS_VECTOR2 operator*(float f) const { return QS_VECTOR2(x * f, y * f); }
    QS_VECTOR2 operator/(float f) const { return QS_VECTOR2(x / f, y / f); }
    QS_VECTOR2& operator+=(const QS_VECTOR2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    QS_VECTOR2& operator+=(float f)
    {
        x += f;
        y += f;
        return *this;
    }
    QS_VECTOR2& operator-=(const QS_VECTOR2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    QS_VECTOR2& operator*=(float f)
    {
        x *= f;
        y *= f;
        return *this;
    }
};

// Angle from a to b in (0, 2 pi]; 2 pi when either vector has length 0.
float GetAngleBetween(const QS_VECTOR2& a, const QS_VECTOR2& b);
float GetDistance(const QS_VECTOR2& a, const QS_VECTOR2& b);

// Packed colour, stored b, g, r, a; read and written as 0xAARRGGBB.
struct QS_COLOR
{
    uint8_t b;
    uint8_t g;
    uint8_t r;
    uint8_t a;

    QS_COLOR() : b(0xFF), g(0xFF), r(0xFF), a(0xFF) {}
    QS_COLOR(uint32_t argb);
    QS_COLOR(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) : b(blue), g(green), r(red), a(alpha) {}

    uint32_t ToARGB() const;
    // "A R G B" as four blank-separated decimal integers, each cut to 8 bits; unchanged with fewer pieces.
    void Parse(const std::string& text);
};

// Hexadecimal AARRGGBB text (optional blanks and "0x"); 0 when no digit is read.
QS_COLOR ParseHexColor(const std::string& text);

namespace QEN
{
// Float colour, channels nominally 0 to 1; used for fades and particles.
struct QS_COLORf
{
    float r;
    float g;
    float b;
    float a;

    QS_COLORf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    QS_COLORf(uint32_t argb);

    uint32_t ToARGB() const;

    QS_COLORf operator-(const QS_COLORf& o) const;
    QS_COLORf operator+(const QS_COLORf& o) const;
    QS_COLORf& operator+=(const QS_COLORf& o);
    QS_COLORf operator*(float f) const;
    bool operator!=(const QS_COLORf& o) const;
};
} // namespace QEN
