/*
 * These tests check how property lists are loaded, either as named resources through a repository
 * or directly from files. A document is parsed and one of its top-level dictionaries can be
 * selected by key; failed loads must leave earlier content alone and give the resource reference
 * back. The fixture writes real files into a resource folder and registers it with a repository
 * that is reachable through an engine global. The last test and part of the binary one check the
 * wrappers that turn exceptions into results and a line on standard error.
 */
#include "PlistTestSupport.h"

#include "engine/data/BinaryPlist.h"
#include "engine/data/PlistDocument.h"
#include "engine/data/PlistError.h"
#include "engine/data/PlistFile.h"
#include "engine/platform/Globals.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/ResourceRepository.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace plisttest;
using QEN::gPlist;

namespace
{
::testing::Environment* const gBaseFolder = ::testing::AddGlobalTestEnvironment(new testfiles::BaseFolder);

// The key "chain" appears both at the top and inside its own entry, so a lookup at the wrong level
// shows. The entry "name" is a string, for selecting something that is not a dictionary.
const char kEditions[] = "<?xml version=\"1.0\"?><plist><dict>"
                         "<key>standard</key><dict><key>product</key><string>Pairs</string></dict>"
                         "<key>chain</key><dict><key>product</key><string>Chain</string>"
                         "<key>chain</key><true/></dict>"
                         "<key>name</key><string>not a dictionary</string>"
                         "</dict></plist>";

// A folder group holding the given files, and the repository as the engine global.
class PlistDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { QEN::gRepository = &m_repository; }
    // The repository dies with the fixture, so the global must not keep pointing to it.
    void TearDown() override { QEN::gRepository = nullptr; }

    // The group is a path below the resources folder. A failed assertion in here ends just this
    // helper, and the calling test goes on.
    void AddGroup(const std::string& group, const std::vector<std::pair<std::string, Bytes>>& files)
    {
        const std::string folder = QCFileSystem::Instance().GetResourcesFolder() + group;
        std::filesystem::create_directories(folder);
        for (const auto& file : files)
            WriteFile(folder + "/" + file.first, file.second);
        ASSERT_EQ(m_repository.AddGroup(group.c_str(), ""), 1);
    }

    // Returns -1 for a name the repository does not know, to tell it from 0, a known resource that
    // nobody holds.
    int32_t References(const std::string& name)
    {
        QCResource* resource = m_repository.FindResource(name);
        return resource ? resource->referenceCount : -1;
    }

    QCResourceRepository m_repository;
};

struct Calls
{
    int count = 0;
    static void Record(void* bound, const char*, const gPlist*) { ++static_cast<Calls*>(bound)->count; }
};
} // namespace

TEST_F(PlistDocumentTest, LoadsAndSelects)
{
    AddGroup("data/documents", {{"editions.plist", TextBytes(kEditions)}});
    QCPlistDocument document;
    EXPECT_TRUE(document.Load("data/documents editions.plist", "chain"));
    EXPECT_EQ(document.GetSelectedEntry().GetString("product"), "Chain");
    EXPECT_TRUE(document.GetSelectedEntry().GetBool("chain"));
    // The document keeps what it parsed, not the resource, so the reference is released by the
    // time Load returns.
    EXPECT_EQ(References("data/documents editions.plist"), 0);

    // The selection keeps its callback; a missing key keeps the selection.
    Calls calls;
    document.GetSelectedEntry().SetChangeCallback(&calls, &Calls::Record);
    EXPECT_FALSE(document.SelectEntry("missing"));
    EXPECT_EQ(document.GetSelectedEntry().GetString("product"), "Chain");
    EXPECT_TRUE(document.SelectEntry("standard"));
    EXPECT_FALSE(document.GetSelectedEntry().HasKey("chain"));
    document.GetSelectedEntry().SetInt("level", 1);
    // The callback was set before the selection changed. A count of one shows that it survived the
    // change and that selecting did not itself trigger it.
    EXPECT_EQ(calls.count, 1);
    gPlist original;
    // The selection is a copy: the level set on it does not appear in the document's own entry.
    EXPECT_FALSE(document.GetDocument().GetDictionary(original, "standard").HasKey("level"));
    // A missing key gives false, but a key whose value has the wrong type throws.
    EXPECT_THROW(document.SelectEntry("name"), boost::bad_any_cast);

    // Without a key: the document only; with a key it lacks: loaded, but false.
    QCPlistDocument plain;
    EXPECT_TRUE(plain.Load("editions.plist", nullptr));
    EXPECT_TRUE(plain.GetDocument().HasKey("standard"));
    EXPECT_TRUE(plain.GetSelectedEntry().GetEntries().empty());
    EXPECT_FALSE(plain.Load("editions.plist", "deluxe"));
    EXPECT_EQ(References("editions.plist"), 0);
}

TEST_F(PlistDocumentTest, MissingResourceChangesNothing)
{
    AddGroup("data/present", {{"one.plist", TextBytes(kEditions)}});
    QCPlistDocument document;
    ASSERT_TRUE(document.Load("one.plist", "standard"));
    // Three ways to fail follow: an unknown file in a known group, a null name and, further down,
    // no repository at all. Each returns false instead of throwing.
    EXPECT_FALSE(document.Load("data/present nothing.plist", "standard"));
    EXPECT_FALSE(document.Load(nullptr, nullptr));
    EXPECT_EQ(document.GetSelectedEntry().GetString("product"), "Pairs");
    QEN::gRepository = nullptr;
    EXPECT_FALSE(document.Load("one.plist", nullptr));
}

TEST_F(PlistDocumentTest, BinaryDocumentAndDamagedDocument)
{
    const Bytes binary = QEN::WriteBinaryPlist(Dict({{"edition", Dict({{"money", Int(250)}})}}));
    Bytes damaged = binary;
    // Cutting 40 bytes off the end keeps the beginning of a binary list intact but makes parsing
    // fail.
    damaged.resize(damaged.size() - 40);
    AddGroup("data/binary", {{"good.plist", binary}, {"bad.plist", damaged}});

    QCPlistDocument document;
    EXPECT_TRUE(document.Load("good.plist", "edition"));
    EXPECT_EQ(document.GetSelectedEntry().GetInt("money"), 250);

    EXPECT_THROW(document.Load("bad.plist", "edition"), QEN::PlistError);
    EXPECT_EQ(References("bad.plist"), 0) << "the reference is given back when parsing fails";
    // Still the value from the good file, so the failed load did not replace the selection.
    EXPECT_EQ(document.GetSelectedEntry().GetInt("money"), 250);

    // At the boundary the error becomes a failed result, said once on standard error.
    testing::internal::CaptureStderr();
    const QEN::PlistLoadResult result = QEN::LoadPlistDocument(document, "bad.plist", "edition");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result);
    EXPECT_EQ(result.message, "Out of bounds getRange");
    EXPECT_EQ(said, "bad.plist: file unreadable: Out of bounds getRange\n");

    EXPECT_TRUE(QEN::LoadPlistDocument(document, "good.plist", "edition").ok);
    // The file itself loads, but the entry is missing; the wrapper reports that as a failure as
    // well.
    const QEN::PlistLoadResult missing = QEN::LoadPlistDocument(document, "good.plist", "deluxe");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "no data");
}

TEST(PlistFile, LoadsFilesAndTurnsErrorsIntoResults)
{
    TempDir dir;
    const Bytes binary = QEN::WriteBinaryPlist(Dict({{"n", Int(1)}}));
    WriteFile(dir / "binary.plist", binary);
    WriteFile(dir / "text.plist", TextBytes("<plist><dict><key>n</key><integer>2</integer></dict></plist>"));
    // Well-formed, but the root is an array, so it fails at the cast to a dictionary and not in
    // the parser.
    WriteFile(dir / "array.plist", TextBytes("<plist><array/></plist>"));
    WriteFile(dir / "truncated.plist", Bytes(binary.begin(), binary.begin() + 20));
    WriteFile(dir / "empty.plist", Bytes());

    struct Case
    {
        std::string file;
        bool ok;
        int n; // the value of "n" afterwards
        std::string message;
    };
    const Case cases[] = {
        {"binary.plist", true, 1, ""},
        {"text.plist", true, 2, ""},
        {"missing.plist", false, 7, "cannot be opened"},
        {"empty.plist", false, 7, "Plist: Empty plist data"},
        {"truncated.plist", false, 7, "Out of bounds getRange"},
        {"array.plist", false, 7, boost::bad_any_cast().what()},
    };
    for (const Case& c : cases)
    {
        gPlist plist;
        // The 7 is a marker: failing cases must leave it in place, while the two good files
        // overwrite it with 1 or 2.
        plist.SetInt("n", 7);
        testing::internal::CaptureStderr();
        const QEN::PlistLoadResult result = QEN::LoadPlistFile(plist, dir / c.file);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.ok, c.ok) << c.file;
        EXPECT_EQ(result.message, c.message) << c.file;
        EXPECT_EQ(plist.GetInt("n"), c.n) << c.file;
        // Success must print nothing; a failure prints one line with the full path and the same
        // message as the result.
        EXPECT_EQ(said, c.ok ? "" : dir / c.file + ": file unreadable: " + c.message + "\n") << c.file;
    }
}
