/*
 * Implements text parsing, plane geometry and colour packing for the small value types. The Parse
 * methods split on blanks and assign only after enough pieces are found, so short text never
 * leaves a value half changed. Packed colours move between bytes and one 32-bit word by shifts.
 * Float colours may leave the 0 to 1 range during arithmetic, because they are limited only when
 * ToARGB passes each channel through UnitToByte.
 */
#include "Vector.h"

#include "engine/platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
// 1/255 in single precision.
constexpr float kByteToUnit = 0.003921569f;

uint8_t UnitToByte(float c)
{
    // Both limits are tested before the cast, since converting a float outside the target's range
    // to an integer is undefined.
    if (c >= 1.0f)
        return 255;
    // Written so that NaN also reads as 0.
    if (!(c > 0.0f))
        return 0;
    // Adding one half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Byte 128 read as a
    // float colour comes back as 128.
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

void QS_POINT::Parse(const std::string& text)
{
    const std::deque<std::string> pieces = SplitString(text, ' ', true);
    if (pieces.size() < 2)
        return;
    x = StringToInt(pieces[0]);
    y = StringToInt(pieces[1]);
}

QS_VECTOR2::QS_VECTOR2(const std::string& text) : x(0.0f), y(0.0f)
{
    // Parse leaves the members alone when the text is too short, so the zeros set above are what
    // such a vector holds.
    Parse(text);
}

void QS_VECTOR2::Parse(const std::string& text)
{
    const std::deque<std::string> pieces = SplitString(text, ' ', true);
    if (pieces.size() < 2)
        return;
    x = StringToFloat(pieces[0]);
    y = StringToFloat(pieces[1]);
}

const char* QS_VECTOR2::ToString() const
{
    // One buffer per thread: the loader thread formats too.
    thread_local std::string buffer;
    std::ostringstream out;
    // A new stream takes the global locale, which might write a decimal comma; the classic one
    // keeps the point.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(3) << x << ' ' << y;
    buffer = out.str();
    return buffer.c_str();
}

float QS_VECTOR2::Length() const
{
    return std::sqrt(x * x + y * y);
}

float QS_VECTOR2::Normalize()
{
    const float length = Length();
    if (length == 0.0f)
        return 0.0f;
    x /= length;
    y /= length;
    return length;
}

void QS_VECTOR2::Rotate(float angle)
{
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    // Both results are computed from the old x and y before either is stored. Rotating (1, 0) by a
    // quarter turn gives about (0, 1).
    const float rx = x * c - y * s;
    const float ry = x * s + y * c;
    x = rx;
    y = ry;
}

QS_VECTOR2 QS_VECTOR2::Abs() const
{
    return QS_VECTOR2(std::fabs(x), std::fabs(y));
}

float GetAngleBetween(const QS_VECTOR2& a, const QS_VECTOR2& b)
{
    const float product = a.Length() * b.Length();
    if (product == 0.0f)
        return kTwoPi;
    // Rounding can push the cosine of parallel vectors just past 1, where acos has no answer.
    const float cosine = std::clamp((a.x * b.x + a.y * b.y) / product, -1.0f, 1.0f);
    const float t = std::acos(cosine);
    // acos answers only 0 to pi, so the sign of the cross product picks the side. From (1, 0) to
    // (0, 1) it is positive and the answer is pi/2.
    if (a.x * b.y - a.y * b.x > 0.0f)
        return t;
    // To (0, -1) the cross product is negative and pi/2 becomes 3 pi/2. Vectors of the same
    // direction have cross product 0 and t = 0, which gives 2 pi and not 0.
    return kPi - t + kPi;
}

float GetDistance(const QS_VECTOR2& a, const QS_VECTOR2& b)
{
    return (b - a).Length();
}

QS_COLOR::QS_COLOR(uint32_t argb)
    : b(static_cast<uint8_t>(argb)), g(static_cast<uint8_t>(argb >> 8)), r(static_cast<uint8_t>(argb >> 16)),
      a(static_cast<uint8_t>(argb >> 24))
{
}

uint32_t QS_COLOR::ToARGB() const
{
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

void QS_COLOR::Parse(const std::string& text)
{
    const std::deque<std::string> pieces = SplitString(text, ' ', true);
    if (pieces.size() < 4)
        return;
    // The cast keeps the low 8 bits and does not clamp: 256 becomes 0 and -1 becomes 255.
    a = static_cast<uint8_t>(StringToInt(pieces[0]));
    r = static_cast<uint8_t>(StringToInt(pieces[1]));
    g = static_cast<uint8_t>(StringToInt(pieces[2]));
    b = static_cast<uint8_t>(StringToInt(pieces[3]));
}

QS_COLOR ParseHexColor(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    uint32_t value = 0;
    // Reading stops at the first character that is no hex digit. Beyond eight digits the earliest
    // ones are shifted out at the top, and "FF8000" yields 0x00FF8000, so its alpha is 0.
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i)
        value = value * 16 + static_cast<uint32_t>(HexDigit(text[i]));
    return QS_COLOR(value);
}

namespace QEN
{
QS_COLORf::QS_COLORf(uint32_t argb)
    : r(((argb >> 16) & 255) * kByteToUnit), g(((argb >> 8) & 255) * kByteToUnit), b((argb & 255) * kByteToUnit),
      a(((argb >> 24) & 255) * kByteToUnit)
{
}

uint32_t QS_COLORf::ToARGB() const
{
    return (uint32_t(UnitToByte(a)) << 24) | (uint32_t(UnitToByte(r)) << 16) | (uint32_t(UnitToByte(g)) << 8) |
           uint32_t(UnitToByte(b));
}

QS_COLORf QS_COLORf::operator-(const QS_COLORf& o) const
{
    QS_COLORf c;
    c.r = r - o.r;
    c.g = g - o.g;
    c.b = b - o.b;
    c.a = a - o.a;
    return c;
}

QS_COLORf QS_COLORf::operator+(const QS_COLORf& o) const
{
    QS_COLORf c = *this;
    c += o;
    return c;
}

QS_COLORf& QS_COLORf::operator+=(const QS_COLORf& o)
{
    r += o.r;
    g += o.g;
    b += o.b;
    a += o.a;
    return *this;
}

QS_COLORf QS_COLORf::operator*(float f) const
{
    QS_COLORf c;
    c.r = r * f;
    c.g = g * f;
    c.b = b * f;
    c.a = a * f;
    return c;
}

bool QS_COLORf::operator!=(const QS_COLORf& o) const
{
    return !(r == o.r) || !(g == o.g) || !(b == o.b) || !(a == o.a);
}
} // namespace QEN
