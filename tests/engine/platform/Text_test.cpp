/*
 * Pins down the text helpers with tables of input and expected output: splitting, replacing,
 * reading and printing numbers, wide formatting and UTF-8 conversion. Numbers must not follow the
 * process locale, which one test checks by installing punctuation of its own. The tables for
 * FormatWide go through Format, which places a guard character behind the buffer, so that each row
 * checks the text, the result and the capacity limit at once.
 */
#include "engine/platform/Text.h"

#include <gtest/gtest.h>

#include <climits>
#include <locale>
#include <string>
#include <vector>

namespace
{
using Pieces = std::deque<std::string>;

// With drop set the delimiter vanishes, otherwise it stays at the end of its piece. Text after the
// last delimiter forms a piece only if it is not empty: "a," gives one piece, "a,," gives "a" and
// an empty one, and an empty text gives none.
TEST(SplitString, Cases)
{
    struct Case
    {
        const char* text;
        char delimiter;
        bool drop;
        Pieces expected;
    };
    const Case cases[] = {
        {"a,b,,c", ',', true, {"a", "b", "", "c"}},
        {"a,b,,c", ',', false, {"a,", "b,", ",", "c"}},
        {"10 20", ' ', true, {"10", "20"}},
        {",a", ',', true, {"", "a"}},
        {"a,", ',', true, {"a"}},
        {"a,", ',', false, {"a,"}},
        {"a,,", ',', true, {"a", ""}},
        {",", ',', true, {""}},
        {"", ',', true, {}},
        {"abc", ',', true, {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitString(c.text, c.delimiter, c.drop), c.expected) << '"' << c.text << "\" drop " << c.drop;
}

TEST(SplitString, IntoAppendsToTheCallersList)
{
    Pieces list = {"x"};
    SplitStringInto("a|b||", '|', list, true);
    EXPECT_EQ(list, (Pieces{"x", "a", "b", ""}));
}

TEST(ReplaceAll, ReplacesEveryOccurrence)
{
    std::string path = "a\\b\\\\c";
    ReplaceAll(path, "\\", "/");
    EXPECT_EQ(path, "a/b//c");

    // A replacement holding the pattern does not loop.
    std::string text = "a.b";
    ReplaceAll(text, ".", "..");
    EXPECT_EQ(text, "a..b");

    std::string unchanged = "abc";
    // An empty pattern would match at every position; it counts as no match, so the text stays as
    // it is.
    ReplaceAll(unchanged, "", "x");
    EXPECT_EQ(unchanged, "abc");

    std::wstring wide = L"line\nnext\n";
    ReplaceAllWide(wide, L"\n", L" ");
    EXPECT_EQ(wide, L"line next ");
}

TEST(StringToNumber, ReadsTheLeadingNumber)
{
    struct Case
    {
        const char* text;
        int32_t asInt;
        uint32_t asUInt;
        float asFloat;
    };
    // Blanks and a sign may lead, reading stops at the first character that does not fit, and no
    // digits give 0. A leading zero does not mean octal and 0x is no prefix. As unsigned, -7 wraps
    // to 4294967296 - 7 = 4294967289; as signed, 4294967295 is out of range and gives 0 instead of
    // a clamped value.
    const Case cases[] = {
        {"12abc", 12, 12u, 12.0f}, {"abc", 0, 0u, 0.0f},
        {" 2.5", 2, 2u, 2.5f},     {"-7", -7, 4294967289u, -7.0f},
        {"", 0, 0u, 0.0f},         {"010", 10, 10u, 10.0f},
        {"0x1F", 0, 0u, 0.0f},     {"4294967295", 0, 4294967295u, 4294967295.0f},
        {"1.5e2x", 1, 1u, 150.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(StringToInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(StringToUInt(c.text), c.asUInt) << c.text;
        EXPECT_FLOAT_EQ(StringToFloat(c.text), c.asFloat) << c.text;
    }
}

TEST(NumberToString, Decimal)
{
    EXPECT_EQ(IntToString(-1234567), "-1234567");
    // This value has no positive counterpart in 32 bits, so printing it by negating first would
    // overflow.
    EXPECT_EQ(IntToString(INT32_MIN), "-2147483648");
    EXPECT_EQ(UIntToString(4294967295u), "4294967295");
    // A byte is printed as a number, not as the character with that code.
    EXPECT_EQ(ByteToString(0), "0");
    EXPECT_EQ(ByteToString(200), "200");
    EXPECT_EQ(IntToWString(-42), L"-42");
    EXPECT_EQ(IntToWString(1000000), L"1000000");
}

// Decimal comma and digit grouping, as a user's locale might bring them.
struct CommaPunct : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The byte 3 is a group size and not a digit: a stream using this facet prints 1234567 as
    // 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

TEST(NumberText, IgnoresTheGlobalLocale)
{
    // The new locale owns the facet and deletes it. The previous locale is put back at the end
    // because the global one affects the whole process.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    EXPECT_FLOAT_EQ(StringToFloat("2.5"), 2.5f);
    // The dot ends the integer. Read by the rules of CommaPunct it would be a digit separator.
    EXPECT_EQ(StringToInt("1.234"), 1);
    EXPECT_EQ(IntToString(1234567), "1234567");
    EXPECT_EQ(UIntToString(1234567u), "1234567");
    std::locale::global(previous);
}

// Formats with a fresh buffer of the given capacity; the result text is what lies before the zero.
struct Formatted
{
    int result;
    std::wstring text;
};

// The buffer has one element more than FormatWide is told of, and that element must still hold #
// afterwards. The capacity has to be at least 1: with 0 no terminator is written, and reading the
// buffer as text would run past it.
template <typename... Args> Formatted Format(size_t capacity, const wchar_t* format, Args... args)
{
    std::vector<wchar_t> buffer(capacity + 1, L'#');
    Formatted f;
    f.result = FormatWide(buffer.data(), capacity, format, args...);
    f.text = buffer.data();
    EXPECT_EQ(buffer[capacity], L'#') << "wrote past the capacity";
    return f;
}

// Fewer directives are known than in wprintf: %u prints nothing, and a lone % at the end is
// dropped. A null %s stops the formatting with result 0 but keeps the text before it. Zero padding
// goes behind the sign, so -42 with %05d is -0042. The value -2.25 lies exactly halfway and rounds
// to the even digit, -2.2.
TEST(FormatWide, Directives)
{
    struct Case
    {
        Formatted got;
        int result;
        const wchar_t* text;
    };
    const Case cases[] = {
        {Format(64, L"%05d", 42), 5, L"00042"},
        {Format(64, L"%5d", 42), 5, L"   42"},
        {Format(64, L"%05d", -42), 5, L"-0042"},
        {Format(64, L"%5d", -42), 5, L"  -42"},
        {Format(64, L"%d", INT32_MIN), 11, L"-2147483648"},
        {Format(64, L"%i|%ld", 7, 8), 3, L"7|8"},
        {Format(64, L"%1d", 123), 3, L"123"},
        {Format(64, L"%3s", L"a"), 3, L"  a"},
        {Format(64, L"%s and %s", L"cats", L"\u00e9t\u00e9"), 12, L"cats and \u00e9t\u00e9"},
        {Format(64, L"%.2f", 3.14159), 4, L"3.14"},
        {Format(64, L"%06.1f", -2.25), 6, L"-002.2"},
        {Format(64, L"[%u]", 5u), 2, L"[]"},
        {Format(64, L"100%%"), 4, L"100%"},
        {Format(64, L"%d%%", 50), 3, L"50%"},
        {Format(64, L"plain"), 5, L"plain"},
        {Format(64, L"%s!", static_cast<const wchar_t*>(nullptr)), 0, L""},
        {Format(64, L"ab%s!", static_cast<const wchar_t*>(nullptr)), 0, L"ab"},
        {Format(64, L"end%"), 3, L"end"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.got.result, c.result) << c.text;
        EXPECT_EQ(c.got.text, c.text);
    }
}

// The capacity includes the terminating zero, so hello needs 6. When text is cut the result is -1,
// and the buffer holds what fits, still terminated; padding is cut in the same way. Capacity 1
// fails even for %u, which prints nothing.
TEST(FormatWide, CapacityLimits)
{
    struct Case
    {
        Formatted got;
        int result;
        const wchar_t* text;
    };
    const Case cases[] = {
        // Capacity 1 holds only the terminating zero.
        {Format(1, L"x"), -1, L""},
        {Format(1, L"%u"), -1, L""},
        // Exactly fitting succeeds; one character more is cut and fails.
        {Format(6, L"hello"), 5, L"hello"},
        {Format(6, L"hello!"), -1, L"hello"},
        {Format(6, L"%05d", 42), 5, L"00042"},
        {Format(5, L"%05d", 42), -1, L"0004"},
        {Format(4, L"%s", L"abcdef"), -1, L"abc"},
        {Format(4, L"%9d", 1), -1, L"   "},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.got.result, c.result) << c.text;
        EXPECT_EQ(c.got.text, c.text);
    }
}

TEST(FormatWide, NothingWrittenWithoutCapacityOrFormat)
{
    wchar_t buffer[4] = {L'#', L'#', L'#', L'#'};
    EXPECT_EQ(FormatWide(buffer, 0, L"abc"), 0);
    EXPECT_EQ(FormatWide(buffer, 4, nullptr), 0);
    EXPECT_EQ(buffer[0], L'#');
}

// The width does not even fit an int. Since FormatWideString grows its buffer until the text fits,
// an unlimited width would demand enormous memory; the number itself must survive at the end.
TEST(FormatWide, HugeWidthIsBounded)
{
    std::wstring out;
    const int result = FormatWideString(out, L"%999999999999d", 1);
    EXPECT_GT(result, 0);
    EXPECT_EQ(static_cast<size_t>(result), out.size());
    EXPECT_LT(out.size(), 10000u);
    EXPECT_EQ(out.back(), L'1');
}

TEST(FormatWideString, GrowsBy256From64)
{
    // The capacities tried are 64, 320, 576: 300 characters fail at 64 and fit 320, 400 need 576.
    const std::wstring t300(300, L'w');
    const std::wstring t400(400, L'w');
    std::vector<wchar_t> buffer(576);
    EXPECT_EQ(FormatWide(buffer.data(), 64, L"%s", t300.c_str()), -1);
    EXPECT_EQ(FormatWide(buffer.data(), 320, L"%s", t300.c_str()), 300);
    EXPECT_EQ(FormatWide(buffer.data(), 320, L"%s", t400.c_str()), -1);
    EXPECT_EQ(FormatWide(buffer.data(), 576, L"%s", t400.c_str()), 400);

    // The lengths lie on both sides of each limit: 63 characters and the zero just fit 64, while
    // 64 do not, and likewise 319 and 320. The old content shows that the output is replaced and
    // not appended to.
    for (size_t length : {size_t(63), size_t(64), size_t(300), size_t(319), size_t(320), size_t(400)})
    {
        const std::wstring text(length, L'w');
        std::wstring out = L"old";
        EXPECT_EQ(FormatWideString(out, L"%s", text.c_str()), static_cast<int>(length));
        EXPECT_EQ(out, text);
    }
    std::wstring out;
    EXPECT_EQ(FormatWideString(out, L"Score: %d / %s", 1250, L"max"), 17);
    EXPECT_EQ(out, L"Score: 1250 / max");
}

TEST(Utf8, RoundTrip)
{
    const std::string utf8 = "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x82\xa1";
    const std::wstring wide = Utf8ToWide(utf8);
    // The sample holds sequences of one, two, three and four bytes. Eight characters need a
    // wchar_t of 32 bits; with 16 bits the last one would take two units and make nine.
    ASSERT_EQ(wide.size(), 8u);
    EXPECT_EQ(wide[3], L'\u00e9');
    EXPECT_EQ(wide[5], L'\u20ac');
    EXPECT_EQ(static_cast<uint32_t>(wide[7]), 0x1F0A1u);
    EXPECT_EQ(WideToUtf8(wide), utf8);
    EXPECT_EQ(Utf8ToWide(""), L"");
}
} // namespace
