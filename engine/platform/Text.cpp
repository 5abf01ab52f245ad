/*
 * Splits and replaces text, converts numbers and formats wide strings with a small printf-like
 * parser. Number conversions use the classic locale, so the user's decimal comma or digit grouping
 * does not alter them. FormatWide and FormatWideString hand their arguments to FormatWideV, which
 * parses one directive at a time, builds its text as a separate piece and copies it through
 * WideOutput, the guard of the buffer's end. On -1, meaning the buffer was too small,
 * FormatWideString starts over with a larger one.
 */
#include "Text.h"

#include <pugixml.hpp>

#include <cstdio>
#include <locale.h>
#include <locale>
#include <sstream>
#include <vector>

namespace
{
// Directive widths and precisions beyond these only make the output fail later; bounding them keeps
// damaged formats from taking forever.
constexpr int kMaxWidth = 4096;
constexpr int kMaxPrecision = 64;
// Longest text a %f directive produces.
constexpr size_t kMaxFloatChars = 31;

// Replacing "a" by "aa" in "a-a" gives "aa-a", searches on from index 2 and ends with "aa-aa".
template <typename Char>
void ReplaceAllIn(std::basic_string<Char>& text, const std::basic_string<Char>& pattern,
                  const std::basic_string<Char>& replacement)
{
    if (pattern.empty())
        return;
    // Searching on after the inserted text keeps a replacement that contains the pattern from looping.
    for (size_t at = text.find(pattern); at != std::basic_string<Char>::npos;
         at = text.find(pattern, at + replacement.size()))
        text.replace(at, pattern.size(), replacement);
}

// Reading stops at the first character that does not fit, so "12abc" gives 12. A number out of
// range for T fails the read and gives 0, not the nearest limit.
template <typename T> T ReadNumber(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    if (!(in >> value))
        return T{};
    return value;
}

template <typename T> std::string WriteNumber(T value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Formats one double with a printf directive in the "C" locale, whatever the process locale is.
std::string FormatDouble(const std::string& directive, double value)
{
    // Created once and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char text[kMaxFloatChars + 1] = {};
    // uselocale switches the calling thread only, and the switch lasts, so the previous locale
    // must be put back before returning.
    const locale_t previous = uselocale(cLocale);
    const int n = std::snprintf(text, sizeof(text), directive.c_str(), value);
    uselocale(previous);
    return n < 0 ? std::string() : std::string(text);
}

// The output side of the formatter: refuses characters once capacity - 1 are written.
class WideOutput
{
public:
    // One place is reserved for the terminator, so capacity must be at least 1; with 0 the limit
    // would wrap to a huge value. FormatWideV rejects 0 beforehand.
    WideOutput(wchar_t* buffer, size_t capacity) : m_buffer(buffer), m_limit(capacity - 1) {}

    bool Full() const { return m_count >= m_limit; }
    bool Put(wchar_t c)
    {
        if (Full())
            return false;
        m_buffer[m_count++] = c;
        return true;
    }
    bool Fill(wchar_t c, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            if (!Put(c))
                return false;
        return true;
    }
    int Finish()
    {
        m_buffer[m_count] = L'\0';
        return static_cast<int>(m_count);
    }

private:
    wchar_t* m_buffer;
    size_t m_limit;
    size_t m_count = 0;
};

// Moves p past all digits, even those beyond the limit, so the parser lands on the next part of
// the directive. Adding stops once value reaches the limit, which also prevents overflow: with
// limit 64, "999" goes 9, 99, stays there and returns 64.
int ReadCount(const wchar_t*& p, int limit)
{
    int value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
        if (value < limit)
            value = value * 10 + static_cast<int>(*p - L'0');
    return value < limit ? value : limit;
}

template <typename Char> std::basic_string<Char> PadLeft(const std::basic_string<Char>& text, size_t width)
{
    return text.size() < width ? std::basic_string<Char>(width - text.size(), Char(' ')) + text : text;
}

// Zeros go between sign and digits: -42 with width 6 gives "-00042" when zero-filled and "   -42"
// otherwise.
std::wstring FormatInt(int32_t value, bool zeroFill, size_t width)
{
    // Widened first, because -2147483648 has no positive counterpart in 32 bits.
    const int64_t wide = value;
    std::wstring digits = std::to_wstring(wide < 0 ? -wide : wide);
    const std::wstring sign = value < 0 ? L"-" : L"";
    if (!zeroFill)
        return PadLeft(sign + digits, width);
    if (sign.size() + digits.size() < width)
        digits.insert(0, width - sign.size() - digits.size(), L'0');
    return sign + digits;
}
} // namespace

// With a dropped comma, "a,b," gives "a" and "b"; kept, it gives "a," and "b,". Two delimiters in
// a row, or a leading one, do give an empty piece when dropped.
void SplitStringInto(const std::string& text, char delimiter, std::deque<std::string>& out, bool dropDelimiter)
{
    size_t start = 0;
    while (start < text.size())
    {
        const size_t at = text.find(delimiter, start);
        if (at == std::string::npos)
        {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, at - start + (dropDelimiter ? 0 : 1)));
        start = at + 1;
    }
}

std::deque<std::string> SplitString(const std::string& text, char delimiter, bool dropDelimiter)
{
    std::deque<std::string> pieces;
    SplitStringInto(text, delimiter, pieces, dropDelimiter);
    return pieces;
}

void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement)
{
    ReplaceAllIn(text, pattern, replacement);
}

void ReplaceAllWide(std::wstring& text, const std::wstring& pattern, const std::wstring& replacement)
{
    ReplaceAllIn(text, pattern, replacement);
}

int32_t StringToInt(const std::string& text)
{
    return ReadNumber<int32_t>(text);
}

uint32_t StringToUInt(const std::string& text)
{
    return ReadNumber<uint32_t>(text);
}

float StringToFloat(const std::string& text)
{
    return ReadNumber<float>(text);
}

std::string IntToString(int32_t value)
{
    return WriteNumber(value);
}

std::string UIntToString(uint32_t value)
{
    return WriteNumber(value);
}

std::string ByteToString(uint8_t value)
{
    // Without the cast the stream would write the byte as a character: 65 would become "A".
    return WriteNumber(static_cast<unsigned>(value));
}

std::wstring IntToWString(int32_t value)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

int FormatWideV(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args)
{
    if (capacity == 0 || format == nullptr || buffer == nullptr)
        return 0;
    WideOutput out(buffer, capacity);
    const wchar_t* p = format;
    while (*p != L'\0')
    {
        // Tested only while format text remains, so an exact fit succeeds: "abc" with capacity 4
        // fills the buffer, leaves the loop and returns 3.
        if (out.Full())
        {
            out.Finish();
            return -1;
        }
        if (*p != L'%')
        {
            out.Put(*p++);
            continue;
        }
        ++p;
        if (*p == L'%')
        {
            out.Put(*p++);
            continue;
        }
        // Only the first zero is the flag; any others are read as part of the width.
        const bool zeroFill = *p == L'0';
        if (zeroFill)
            ++p;
        const int width = ReadCount(p, kMaxWidth);
        bool hasPrecision = false;
        int precision = 0;
        if (*p == L'.')
        {
            ++p;
            hasPrecision = true;
            precision = ReadCount(p, kMaxPrecision);
        }
        // Skipped without effect: the argument type depends on the conversion letter alone.
        if (*p == L'l')
            ++p;
        const wchar_t conversion = *p;
        // A format that ends inside a directive ends the output there: "50%" prints "50".
        if (conversion == L'\0')
            break;
        ++p;
        std::wstring piece;
        if (conversion == L's')
        {
            const wchar_t* text = va_arg(args, const wchar_t*);
            // Unlike a buffer that is too small, this returns 0, so FormatWideString does not
            // retry and keeps the text written so far.
            if (text == nullptr)
            {
                out.Finish();
                return 0;
            }
            piece = PadLeft(std::wstring(text), static_cast<size_t>(width));
        }
        else if (conversion == L'd' || conversion == L'i')
        {
            piece = FormatInt(va_arg(args, int32_t), zeroFill, static_cast<size_t>(width));
        }
        else if (conversion == L'f')
        {
            // Rebuilt from the parsed parts: the same directive with its bounds applied.
            std::string directive = "%";
            if (zeroFill)
                directive += '0';
            if (width > 0)
                directive += std::to_string(width);
            // The flag separates "%.0f", which prints no decimals, from "%f", which prints six.
            if (hasPrecision)
                directive += "." + std::to_string(precision);
            directive += 'f';
            const std::string text = FormatDouble(directive, va_arg(args, double));
            piece.assign(text.begin(), text.end());
        }
        // The part of the piece that still fits stays in the buffer when the rest is cut.
        for (wchar_t c : piece)
            if (!out.Put(c))
            {
                out.Finish();
                return -1;
            }
    }
    return out.Finish();
}

int FormatWide(wchar_t* buffer, size_t capacity, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = FormatWideV(buffer, capacity, format, args);
    va_end(args);
    return result;
}

// Never sees -1 as a final result: it tries 64 characters, then 320, then 576 and so on.
int FormatWideString(std::wstring& out, const wchar_t* format, ...)
{
    std::vector<wchar_t> buffer(64);
    int result;
    for (;;)
    {
        va_list args;
        // Each attempt needs a fresh start, because FormatWideV has used up the argument list.
        va_start(args, format);
        result = FormatWideV(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (result >= 0)
            break;
        buffer.resize(buffer.size() + 256);
    }
    out.assign(buffer.data());
    return result;
}

std::wstring Utf8ToWide(const std::string& text)
{
    return pugi::as_wide(text);
}

std::string WideToUtf8(const std::wstring& text)
{
    return pugi::as_utf8(text);
}
