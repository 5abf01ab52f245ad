#include "PlistTestSupport.h"

#include "engine/data/BinaryPlist.h"
#include "engine/data/Plist.h"
#include "engine/data/PlistError.h"
#include "engine/data/XmlPlist.h"
#include "engine/resources/SaveStream.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

using namespace plisttest;
using QEN::gPlist;
using QEN::PlistError;

namespace
{
struct Calls
{
    std::vector<std::string> keys;
    std::vector<const gPlist*> dictionaries;

    static void Record(void* bound, const char* key, const gPlist* dictionary)
    {
        Calls* calls = static_cast<Calls*>(bound);
        calls->keys.push_back(key);
        calls->dictionaries.push_back(dictionary);
    }
};

void LoadText(gPlist& plist, const std::string& text)
{
    plist.LoadFromMemory(text.data(), text.size());
}

Bytes LittleEndian(uint32_t value)
{
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

const char kXml[] = "<plist><dict><key>n</key><integer>3</integer><key>s</key><string>x</string></dict></plist>";
} // namespace

TEST(Plist, SettersReplaceAndNotify)
{
    gPlist plist;
    Calls calls;
    plist.SetChangeCallback(&calls, &Calls::Record);
    plist.SetInt("player_money", 5);
    EXPECT_EQ(plist.GetInt("player_money"), 5);
    ASSERT_EQ(calls.keys, std::vector<std::string>{"player_money"});
    EXPECT_EQ(calls.dictionaries[0], &plist);

    // Every set notifies, also an unchanged value; the new kind replaces the old one.
    plist.SetInt("player_money", 5);
    plist.SetString("player_money", "rich");
    EXPECT_EQ(calls.keys.size(), 3u);
    EXPECT_EQ(plist.GetString("player_money"), "rich");
    EXPECT_THROW(plist.GetInt("player_money"), boost::bad_any_cast);
}

TEST(Plist, SettersAttachTextFunctions)
{
    gPlist plist;
    plist.SetInt("i", -12);
    plist.SetFloat("f", 2.5f);
    plist.SetFloat("third", 1.0f / 3.0f);
    plist.SetBool("b", true);
    plist.SetString("s", "text");
    EXPECT_EQ(plist.GetValue("i").ToString(), "-12");
    EXPECT_EQ(plist.GetValue("f").ToString(), "2.5");
    EXPECT_EQ(plist.GetValue("third").ToString(), "0.333333");
    EXPECT_EQ(plist.GetValue("b").ToString(), "1");
    EXPECT_EQ(plist.GetValue("s").ToString(), "text");
    EXPECT_TRUE(plist.GetBool("b"));
    EXPECT_EQ(plist.GetFloat("f"), 2.5f);
}

TEST(Plist, GettersWantTheExactKind)
{
    gPlist plist;
    LoadText(plist, "<plist><dict><key>u</key><uinteger>4</uinteger><key>r</key><real>1.5</real>"
                    "<key>i</key><integer>2</integer></dict></plist>");
    EXPECT_THROW(plist.GetInt("u"), boost::bad_any_cast);
    EXPECT_THROW(plist.GetFloat("r"), boost::bad_any_cast);
    EXPECT_THROW(plist.GetBool("i"), boost::bad_any_cast);
    EXPECT_THROW(plist.GetString("i"), boost::bad_any_cast);
    EXPECT_EQ(plist.GetInt("i"), 2);

    // A missing key is the shared empty value; nothing is created.
    EXPECT_THROW(plist.GetInt("missing"), boost::bad_any_cast);
    EXPECT_TRUE(plist.GetValue("missing").empty());
    EXPECT_EQ(plist.GetValue("missing").ToString(), "");
    EXPECT_FALSE(plist.HasKey("missing"));
    EXPECT_TRUE(plist.HasKey("u"));
    EXPECT_EQ(plist.GetEntries().size(), 3u);
}

TEST(Plist, GetDictionaryGivesAnIndependentCopy)
{
    gPlist source;
    LoadText(source, "<plist><dict><key>sub</key><dict><key>a</key><integer>1</integer></dict></dict></plist>");
    Calls sourceCalls, copyCalls;
    source.SetChangeCallback(&sourceCalls, &Calls::Record);
    gPlist copy;
    copy.SetChangeCallback(&copyCalls, &Calls::Record);
    source.GetDictionary(copy, "sub");
    EXPECT_EQ(copy.GetInt("a"), 1);
    copy.SetInt("a", 2);
    EXPECT_TRUE(copyCalls.keys.empty()); // the copy comes without a change callback
    EXPECT_TRUE(sourceCalls.keys.empty());
    gPlist again;
    EXPECT_EQ(source.GetDictionary(again, "sub").GetInt("a"), 1);
    EXPECT_THROW(source.GetDictionary(again, "missing"), boost::bad_any_cast);
}

TEST(Plist, LoadingReplacesEntriesAndKeepsTheCallbackSilent)
{
    gPlist plist;
    Calls calls;
    plist.SetChangeCallback(&calls, &Calls::Record);
    plist.SetInt("old", 1);
    LoadText(plist, kXml);
    EXPECT_FALSE(plist.HasKey("old"));
    EXPECT_EQ(plist.GetInt("n"), 3);
    EXPECT_EQ(calls.keys.size(), 1u);
    plist.SetInt("n", 4);
    EXPECT_EQ(calls.keys.size(), 2u);

    // A failed load changes nothing.
    EXPECT_THROW(LoadText(plist, "<plist><dict><key>n</key></dict></plist>"), PlistError);
    EXPECT_THROW(LoadText(plist, "<plist><array/></plist>"), boost::bad_any_cast);
    const Bytes damaged(40, 0);
    EXPECT_THROW(plist.LoadFromMemory(damaged.data(), damaged.size()), PlistError);
    EXPECT_EQ(plist.GetInt("n"), 4);
    EXPECT_EQ(plist.GetString("s"), "x");
}

TEST(Plist, StreamRoundTrip)
{
    TempDir dir;
    const gDictionary original = Ours("ours-kinds").As<gDictionary>();
    gPlist plist;
    {
        // The plist of the test values, through its binary form.
        const Bytes binary = QEN::WriteBinaryPlist(gAny(original));
        plist.LoadFromMemory(binary.data(), binary.size());
    }
    plist.SetFloat("float", 0.5f);
    plist.SetBool("flag", true);
    {
        QCSaveStream out;
        ASSERT_TRUE(out.Open(dir / "save"));
        EXPECT_TRUE(plist.SaveToStream(out));
    }
    const Bytes file = ReadFile(dir / "save");
    const Bytes binary = QEN::WriteBinaryPlist(gAny(plist.GetEntries()));
    EXPECT_EQ(file, Cat({LittleEndian(static_cast<uint32_t>(binary.size())), binary}));
    EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 12), "bplist00");

    gPlist read;
    QCSaveStream in;
    ASSERT_TRUE(in.Open(dir / "save"));
    EXPECT_TRUE(read.LoadFromStream(in));
    EXPECT_TRUE(SameValue(gAny(read.GetEntries()), AsRead(gAny(plist.GetEntries()))));
    EXPECT_TRUE(read.GetBool("flag"));
    EXPECT_EQ(read.GetValue("float").As<double>(), 0.5);
    EXPECT_THROW(read.GetFloat("float"), boost::bad_any_cast);
}

TEST(Plist, StreamForms)
{
    TempDir dir;
    const std::string xml = kXml;
    const Bytes xmlBytes = TextBytes(xml);
    struct Case
    {
        const char* what;
        Bytes file;
        std::string error; // empty: loads n = 3
    };
    const Case cases[] = {
        {"XML after the count", Cat({LittleEndian(static_cast<uint32_t>(xml.size())), xmlBytes}), ""},
        {"followed by more data", Cat({LittleEndian(static_cast<uint32_t>(xml.size())), xmlBytes, {1, 2, 3}}), ""},
        {"count of 0", LittleEndian(0), "Plist: Empty plist data"},
        {"no count", {}, "Plist: Empty plist data"},
        {"count beyond the data", Cat({LittleEndian(static_cast<uint32_t>(xml.size() + 1)), xmlBytes}),
         "Plist: stream ends inside the plist data"},
        {"huge count", Cat({LittleEndian(0xFFFFFFF0u), xmlBytes}), "Plist: stream ends inside the plist data"},
    };
    for (const Case& c : cases)
    {
        WriteFile(dir / "stream", c.file);
        QCSaveStream in;
        ASSERT_TRUE(in.Open(dir / "stream"));
        gPlist plist;
        plist.SetInt("n", 9);
        if (c.error.empty())
        {
            EXPECT_TRUE(plist.LoadFromStream(in)) << c.what;
            EXPECT_EQ(plist.GetInt("n"), 3) << c.what;
        }
        else
        {
            EXPECT_EQ(ErrorOf<PlistError>([&] { plist.LoadFromStream(in); }), c.error) << c.what;
            EXPECT_EQ(plist.GetInt("n"), 9) << c.what;
        }
    }
}

TEST(Plist, XmlNodeRoundTrip)
{
    gPlist plist;
    plist.SetInt("count", 3);
    plist.SetString("name", "caf\xc3\xa9 <&>");
    plist.SetBool("on", false);
    plist.SetFloat("ratio", 0.25f);

    pugi::xml_document document;
    pugi::xml_node root = document.append_child("root");
    EXPECT_TRUE(plist.SaveToXmlNode(root));
    EXPECT_STREQ(root.attribute("version").value(), "1.0");
    EXPECT_STREQ(root.first_child().name(), "dict");
    EXPECT_FALSE(root.first_child().next_sibling());
    std::ostringstream text;
    document.save(text);

    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_string(text.str().c_str()));
    gPlist read;
    EXPECT_TRUE(read.LoadFromXmlNode(parsed.child("root")));
    EXPECT_EQ(read.GetInt("count"), 3);
    EXPECT_EQ(read.GetString("name"), "caf\xc3\xa9 <&>");
    EXPECT_FALSE(read.GetBool("on"));
    EXPECT_EQ(read.GetValue("ratio").As<double>(), 0.25);

    // An empty node loads nothing and leaves the entries.
    EXPECT_FALSE(read.LoadFromXmlNode(parsed.child("missing")));
    EXPECT_EQ(read.GetInt("count"), 3);
    // Memory loading insists on a "plist" holder.
    EXPECT_EQ(ErrorOf<PlistError>([&] { LoadText(read, text.str()); }), "Plist: XML unknown node type ");
}

// tools/plist_fixtures.py check confirms that plistlib reads this file to the same values.
TEST(Plist, XmlFileCheckedByPlistlib)
{
    gDictionary values = Ours("ours-kinds").As<gDictionary>();
    values.erase("date"); // plistlib needs a date text, which this form leaves empty
    pugi::xml_document document;
    pugi::xml_node holder = document.append_child("plist");
    QEN::WritePlistNode(holder, gAny(values));
    std::ostringstream text;
    document.save(text);
    const std::string xml = text.str();
    WriteFixtureIfAsked("ours-kinds.plist", TextBytes(xml));

    // Read back: integers as 32-bit ints (clamped), reals as doubles of their 6-digit text.
    const Bytes file = ReadFixture("ours-kinds.plist");
    gPlist read;
    read.LoadFromMemory(file.data(), file.size());
    const gDictionary& entries = read.GetEntries();
    EXPECT_EQ(entries.size(), values.size());
    EXPECT_TRUE(SameValue(entries.at("wide"), List({Int(INT_MAX), Int(INT_MIN)})));
    EXPECT_TRUE(SameValue(entries.at("floats"), List({gAny(0.5), gAny(0.1)})));
    EXPECT_TRUE(SameValue(entries.at("doubles"), List({gAny(0.1), gAny(0.0), gAny(-2.5), gAny(1e300)})));
    EXPECT_TRUE(SameValue(entries.at("short"), Int(-2)));
    for (const char* key : {"bools", "ints", "strings", "data", "nested", "repeat_a"})
        EXPECT_TRUE(SameValue(entries.at(key), values.at(key))) << key;
}
