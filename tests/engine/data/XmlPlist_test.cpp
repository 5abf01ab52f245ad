/*
 * Drives the XML plist reader and writer and the base64 codec with small inputs and compares
 * values, texts and error messages. Reading goes from text through LoadPlist, which picks the
 * binary or XML reader by the leading bytes, into a gDictionary; writing goes through
 * WritePlistNode into a pugixml tree that is printed and compared. The round trip joins both
 * directions and shows what does not survive, such as the type of a float and the time of a date.
 */
#include "PlistTestSupport.h"

#include "engine/data/PlistError.h"
#include "engine/data/XmlPlist.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <climits>
#include <sstream>

using namespace plisttest;
using QEN::Base64Decode;
using QEN::Base64Encode;
using QEN::LoadPlist;
using QEN::PlistError;

namespace
{
gDictionary Load(const std::string& text)
{
    gDictionary entries;
    LoadPlist(text.data(), text.size(), entries);
    return entries;
}

std::string InPlist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

// The value of one element, read through a dictionary.
gAny ReadOne(const std::string& element)
{
    return Load(InPlist("<dict><key>v</key>" + element + "</dict>")).at("v");
}

// The XML text WritePlistNode makes for one value.
std::string Written(const gAny& value)
{
    pugi::xml_document document;
    QEN::WritePlistNode(document, value);
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, so the result can be compared character by
    // character.
    document.first_child().print(out, "", pugi::format_raw);
    return out.str();
}

Bytes Sequence(size_t count)
{
    Bytes bytes;
    // Values wrap at 256: index 36 gives 255 and index 37 gives 6. As 7 is odd, the first 256
    // bytes are distinct, so a lost or swapped byte shows.
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<unsigned char>(i * 7 + 3));
    return bytes;
}
} // namespace

TEST(XmlPlistLoader, ChoosesTheReaderByContent)
{
    const Bytes binary = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    gDictionary entries;
    // Eight bytes of header and nothing else: binary, too short for its trailer.
    EXPECT_EQ(ErrorOf<PlistError>([&] { LoadPlist(binary.data(), binary.size(), entries); }), "Out of bounds getRange");
    // "bpl" is too short for the binary header, so it is parsed (and refused) as XML.
    const std::string message = ErrorOf<PlistError>([&] { LoadPlist("bpl", 3, entries); });
    // rfind with position 0 can match just at the start, so this tests the prefix; the parser's
    // own description after it is left open and must merely be there.
    EXPECT_EQ(message.rfind("Plist: XML parsed with error ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Plist: XML parsed with error ").size());
    EXPECT_EQ(ErrorOf<PlistError>([&] { LoadPlist(nullptr, 10, entries); }), "Plist: Empty plist data");
    EXPECT_EQ(ErrorOf<PlistError>([&] { LoadPlist("x", 0, entries); }), "Plist: Empty plist data");
}

TEST(XmlPlistReader, ReadsADictionary)
{
    const gDictionary entries = Load(InPlist("<dict><key>a</key><integer>5</integer><key>b</key><true/></dict>"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("a").ToString(), "5");
    EXPECT_TRUE(entries.at("b").As<bool>());
    EXPECT_EQ(entries.at("b").ToString(), "");
}

TEST(XmlPlistReader, Refusals)
{
    struct Case
    {
        std::string body;
        std::string message;
    };
    // Keys and values have to alternate, which is why a second value after one key fails as a
    // missing key. Node names are matched with their case. Text inside an array and an empty plist
    // both end up as a node without a name, hence the messages with nothing after "type".
    const Case cases[] = {
        {"<dict><key>first</key><key>second</key><true/></dict>",
         "Plist: XML dictionary value expected for key firstbut found another key node"},
        {"<dict><key>alone</key></dict>", "Plist: XML dictionary value expected for key alonebut not found"},
        {"<dict><string>x</string></dict>", "Plist: XML dictionary key expected but not found"},
        {"<dict><key>a</key><integer>1</integer><true/></dict>", "Plist: XML dictionary key expected but not found"},
        {"<dict><key>a</key><nope/></dict>", "Plist: XML unknown node type nope"},
        {"<dict><key>a</key><Integer>1</Integer></dict>", "Plist: XML unknown node type Integer"},
        {"<dict><key>a</key><array>text</array></dict>", "Plist: XML unknown node type "},
        {"", "Plist: XML unknown node type "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf<PlistError>([&] { Load(InPlist(c.body)); }), c.message) << c.body;
    EXPECT_EQ(ErrorOf<PlistError>([] { Load("<other><dict/></other>"); }), "Plist: XML unknown node type ");
    // A top-level array is readable as a value, but the result has to be a dictionary, so the
    // failure comes from the cast and is no PlistError.
    EXPECT_THROW(Load(InPlist("<array><true/></array>")), boost::bad_any_cast);
    EXPECT_THROW(Load(InPlist("<dict><key>a</key>")), PlistError);
}

TEST(XmlPlistReader, Scalars)
{
    struct Case
    {
        std::string element;
        gAny value;
        std::string text;
    };
    // Numbers are read from their leading part: 12abc gives 12, 1,5 gives 1.0 and abc gives 0.
    // Signed values clamp to the int range, while a negative unsigned value wraps modulo 2^32, so
    // -4294967295 becomes 1. A string of blanks comes back empty although blanks around text are
    // kept, a date's text is not taken over, and of two equal keys the later value wins.
    const Case cases[] = {
        {"<string>   </string>", gAny(""), ""},
        {"<string> a </string>", gAny(" a "), ""},
        {"<string/>", gAny(""), ""},
        {"<string>a &lt;b&gt; &amp; &#233;</string>", gAny("a <b> & \xc3\xa9"), ""},
        {"<string><![CDATA[x<y]]></string>", gAny("x<y"), ""},
        {"<integer>12abc</integer>", Int(12), "12"},
        {"<integer>99999999999</integer>", Int(INT_MAX), "2147483647"},
        {"<integer>-99999999999</integer>", Int(INT_MIN), "-2147483648"},
        {"<integer>  -5</integer>", Int(-5), "-5"},
        {"<integer>+7</integer>", Int(7), "7"},
        {"<integer>abc</integer>", Int(0), "0"},
        {"<integer/>", Int(0), "0"},
        {"<uinteger>4294967295</uinteger>", gAny(4294967295u), "4294967295"},
        {"<uinteger>99999999999</uinteger>", gAny(4294967295u), "4294967295"},
        {"<uinteger>-1</uinteger>", gAny(4294967295u), "4294967295"},
        {"<uinteger>-4294967295</uinteger>", gAny(1u), "1"},
        {"<uinteger>12x</uinteger>", gAny(12u), "12"},
        {"<real>0.1</real>", gAny(0.1), ""},
        {"<real>2.5e-7</real>", gAny(2.5e-7), ""},
        {"<real>-3</real>", gAny(-3.0), ""},
        {"<real>1,5</real>", gAny(1.0), ""},
        {"<real>abc</real>", gAny(0.0), ""},
        {"<true/>", gAny(true), ""},
        {"<false/>", gAny(false), ""},
        {"<boolean>yes</boolean>", gAny(true), ""},
        {"<boolean>no</boolean>", gAny(false), ""},
        {"<boolean>1</boolean>", gAny(true), ""},
        {"<boolean>True</boolean>", gAny(true), ""},
        {"<boolean>0</boolean>", gAny(false), ""},
        {"<boolean/>", gAny(false), ""},
        {"<data>TWFu</data>", Data({'M', 'a', 'n'}), ""},
        {"<data>\n\tTW Fu\n\tTQ==\n</data>", Data({'M', 'a', 'n', 'M'}), ""},
        {"<data/>", Data({}), ""},
        {"<date>2020-05-17T12:00:00Z</date>", gAny(PlistDate{}), ""},
        {"<array><integer>1</integer><string>s</string></array>", List({Int(1), gAny("s")}), ""},
        {"<dict><key>k</key><false/><key>k</key><true/></dict>", Dict({{"k", gAny(true)}}), ""},
    };
    for (const Case& c : cases)
    {
        const gAny value = ReadOne(c.element);
        EXPECT_TRUE(SameValue(value, c.value)) << c.element << " read as " << value.TypeName();
        EXPECT_EQ(value.ToString(), c.text) << c.element;
    }
}

TEST(XmlPlistReader, ReadsThePlistlibFile)
{
    const Bytes file = ReadFixture("kinds.plist");
    gDictionary entries;
    LoadPlist(file.data(), file.size(), entries);
    EXPECT_EQ(entries.at("int").As<int>(), 5);
    EXPECT_EQ(entries.at("wide").As<int>(), INT_MAX);
    EXPECT_EQ(entries.at("clamped").As<int>(), INT_MAX);
    EXPECT_EQ(entries.at("neg").As<int>(), -3);
    EXPECT_EQ(entries.at("real").As<double>(), 0.1);
    EXPECT_EQ(entries.at("when").As<PlistDate>().time, 0.0);
    Bytes forty;
    for (int i = 0; i < 40; ++i)
        forty.push_back(static_cast<unsigned char>(i));
    EXPECT_EQ(entries.at("data").As<gData>(), forty);
    EXPECT_EQ(entries.at("text").As<std::string>(), "plain ascii");
    EXPECT_TRUE(SameValue(entries.at("list"), List({Int(1), List({Int(2), List({Int(3)})})})));
    EXPECT_TRUE(entries.at("dict").As<gDictionary>().at("inner").As<bool>());
}

TEST(XmlPlistReader, NestingIsBounded)
{
    // One depth is below the limit and two are above it; the comparison with 256 merely separates
    // the samples and does not pin the exact limit. The largest depth would put a reader that
    // recursed without a bound at risk of exhausting the stack.
    for (int depth : {250, 300, 100000})
    {
        std::string body;
        for (int i = 0; i < depth; ++i)
            body += "<array>";
        for (int i = 0; i < depth; ++i)
            body += "</array>";
        const std::string text = InPlist("<dict><key>deep</key>" + body + "</dict>");
        if (depth < 256)
            EXPECT_NO_THROW(Load(text));
        else
            EXPECT_EQ(ErrorOf<PlistError>([&] { Load(text); }), "Plist: nesting is too deep") << depth;
    }
}

TEST(XmlPlistWriter, Elements)
{
    struct Case
    {
        gAny value;
        std::string xml;
    };
    // Reals carry six significant digits, so 3.14159265 loses its tail and 1000000 turns into
    // 1e+06. The value 1LL << 40 is written in full, though the reader would clamp it to INT_MAX.
    // Dictionary keys come out sorted, a before b here, and the date's 99.0 is not written.
    const Case cases[] = {
        {Int(-12), "<integer>-12</integer>"},
        {gAny(short(3)), "<integer>3</integer>"},
        {gAny(-4L), "<integer>-4</integer>"},
        {gAny(1LL << 40), "<integer>1099511627776</integer>"},
        {gAny(4294967295u), "<uinteger>4294967295</uinteger>"},
        {gAny(0.1), "<real>0.1</real>"},
        {gAny(2.5e-7), "<real>2.5e-07</real>"},
        {gAny(3.14159265), "<real>3.14159</real>"},
        {gAny(100.0), "<real>100</real>"},
        {gAny(1000000.0), "<real>1e+06</real>"},
        {gAny(0.5f), "<real>0.5</real>"},
        {gAny(0.1f), "<real>0.1</real>"},
        {gAny("a<b&c"), "<string>a&lt;b&amp;c</string>"},
        {gAny(true), "<true/>"},
        {gAny(false), "<false/>"},
        {gAny(PlistDate{99.0}), "<date></date>"},
        {Data({'M', 'a', 'n'}), "<data>TWFu</data>"},
        {List({Int(1), gAny("x")}), "<array><integer>1</integer><string>x</string></array>"},
        {Dict({{"b", gAny(true)}, {"a", Int(1)}}), "<dict><key>a</key><integer>1</integer><key>b</key><true/></dict>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.value), c.xml) << c.value.TypeName();

    pugi::xml_document document;
    EXPECT_EQ(ErrorOf<PlistError>([&] { QEN::WritePlistNode(document, gAny()); }),
              "Plist Error: Can't serialize type void");
    gAny foreign;
    // Assigning through the boost::any base stores a type the writer does not know. It then sits
    // inside a list, so the error has to come out of the nested call.
    static_cast<boost::any&>(foreign) = std::vector<int>{};
    EXPECT_EQ(ErrorOf<PlistError>([&] { QEN::WritePlistNode(document, List({foreign})); }),
              "Plist Error: Can't serialize type " + foreign.TypeName());
}

TEST(XmlPlistWriter, WrittenValuesReadBack)
{
    const gAny value = Dict({
        {"int", Int(-7)},
        {"unsigned", gAny(4000000000u, &QEN::gAnyToString<unsigned>)},
        {"float", gAny(0.5f)},
        {"text", gAny(" spaced <&> ")},
        {"date", gAny(PlistDate{5.0})},
        {"data", Data(Sequence(100))},
        {"nested", Dict({{"list", List({gAny(false), gAny(""), List({})})}})},
    });
    pugi::xml_document document;
    pugi::xml_node holder = document.append_child("plist");
    QEN::WritePlistNode(holder, value);
    std::ostringstream out;
    // save indents by default, so this also shows that whitespace between elements is ignored
    // while the spaces inside text are kept.
    document.save(out);
    const gDictionary read = Load(out.str());
    // A float comes back as a double, a date with time 0.0.
    const gAny expected = Dict({
        {"int", Int(-7)},
        {"unsigned", gAny(4000000000u)},
        {"float", gAny(0.5)},
        {"text", gAny(" spaced <&> ")},
        {"date", gAny(PlistDate{})},
        {"data", Data(Sequence(100))},
        {"nested", Dict({{"list", List({gAny(false), gAny(""), List({})})}})},
    });
    EXPECT_TRUE(SameValue(gAny(read), expected)) << out.str();
    EXPECT_EQ(read.at("unsigned").ToString(), "4000000000");
}

TEST(Base64, Encode)
{
    struct Case
    {
        size_t length;
        size_t characters;
        size_t lineBreaks;
    };
    // A line break follows each complete run of 54 bytes, which is 72 characters. It is the input
    // that counts: 53 bytes also give 72 characters through padding but no break, and 54 bytes end
    // in a break with nothing after it.
    const Case cases[] = {{0, 0, 0},   {1, 4, 0},   {2, 4, 0},     {3, 4, 0},     {53, 72, 0},
                          {54, 72, 1}, {55, 76, 1}, {107, 144, 1}, {108, 144, 2}, {109, 148, 2}};
    for (const Case& c : cases)
    {
        const std::string text = Base64Encode(Sequence(c.length));
        EXPECT_EQ(text.size(), c.characters + 2 * c.lineBreaks) << c.length;
        // A full line takes 74 characters with its break, so break i starts at i * 74 - 2: at 72
        // and 146 for two breaks.
        for (size_t i = 1; i <= c.lineBreaks; ++i)
            EXPECT_EQ(text.substr(i * 74 - 2, 2), "\r\n") << c.length;
        EXPECT_EQ(Base64Decode(text), Sequence(c.length)) << c.length;
    }
    EXPECT_EQ(Base64Encode({'M'}), "TQ==");
    EXPECT_EQ(Base64Encode({'M', 'a'}), "TWE=");
    EXPECT_EQ(Base64Encode({'M', 'a', 'n'}), "TWFu");
    // The bits 11111011 11111111 split into 62, 63 and 60, which covers the two symbols outside
    // letters and digits.
    EXPECT_EQ(Base64Encode({0xFB, 0xFF}), "+/8=");
}

TEST(Base64, Decode)
{
    struct Case
    {
        std::string text;
        Bytes bytes;
    };
    // Bytes come out when a group of four is complete, so TQ and TWE give nothing without their
    // padding. Blanks, tabs and line breaks are skipped. The first padding ends the input, which
    // is why TQ==TWFu gives M alone and =TWFu gives nothing.
    const Case cases[] = {
        {"TQ==", {'M'}},
        {"TQ", {}},
        {"TWE", {}},
        {"TWE=", {'M', 'a'}},
        {"T W\r\nFu", {'M', 'a', 'n'}},
        {"TQ==TWFu", {'M'}},
        {"=TWFu", {}},
        {"T=", {}},
        {"+/8=", {0xFB, 0xFF}},
        {"TWFu\tTWFu", {'M', 'a', 'n', 'M', 'a', 'n'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
}
