/*
 * Runs the file system object against a temporary base folder that a global test environment
 * prepares before the first test. The tests write folder groups, or build ZIP groups with the zip
 * command, below Resources; Load then reads one entry, copies the outcome and frees the resource.
 * A result code of 1 does not by itself mean that data came back, so code and data are checked
 * separately. The tests share one file system object, one Resources folder and the process
 * environment, so variables they set are cleared or put back.
 */
#include "tests/engine/resources/TestFiles.h"
#include "tools/qenlzo/QenLzo.h"

#include "engine/platform/Application.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/Resource.h"

#include <gtest/gtest.h>

#include <cstdlib>

using testfiles::Bytes;

namespace
{
int gErrorCalls = 0;

int32_t CountError(intptr_t)
{
    ++gErrorCalls;
    return 0;
}

// The shared base folder, with the error callback counting during the file system's first use: it makes the
// missing "Resources" folder and reports it.
class BaseFolder : public testfiles::BaseFolder
{
public:
    void SetUp() override
    {
        // Has to be in place before the base class runs, since the report is made there. It is
        // removed straight afterwards, so gErrorCalls stays at the number of calls made during
        // set-up, and the pointer is cleared so that later errors do not reach a deleted callback.
        QCApplication::ErrorCallback = CreateCallback(CountError, "error", 0);
        testfiles::BaseFolder::SetUp();
        delete QCApplication::ErrorCallback;
        QCApplication::ErrorCallback = nullptr;
    }
};
// Registered during static initialisation, so SetUp runs before the first test. GoogleTest owns
// and deletes the object; this pointer only gives the tests access to its path.
BaseFolder* const gBaseFolder = static_cast<BaseFolder*>(::testing::AddGlobalTestEnvironment(new BaseFolder));

using testfiles::Resources;

// What is left of a load after Load has freed the resource, so tests can look at it without owning
// any data.
struct Loaded
{
    int code = 0;
    // For a file from a folder group this counts the added zero byte; for an archive entry it
    // equals contentSize.
    uint32_t size = 0;
    uint32_t contentSize = 0;
    bool hasData = false;
    std::string text;
};

Loaded Load(const std::string& group, const std::string& entry, const std::string& password = "")
{
    QCResource resource(entry);
    resource.groupPath = group;
    resource.password = password;
    Loaded loaded;
    loaded.code = QCFileSystem::Instance().LoadResourceData(&resource);
    loaded.size = resource.size;
    loaded.contentSize = resource.contentSize;
    loaded.hasData = resource.data != nullptr;
    if (resource.data)
    {
        const char* bytes = static_cast<const char*>(resource.data);
        // Copied by length, because the content may hold zero bytes itself.
        loaded.text.assign(bytes, resource.contentSize);
        // Reads one byte past the content on purpose. The terminator is required for archive
        // entries too, although their size does not count it.
        EXPECT_EQ(bytes[resource.contentSize], '\0') << "a zero byte follows the data";
        EXPECT_EQ(resource.kind, QCResource::KindBytes);
    }
    // Also called after a failed load, and must leave the resource empty in both cases.
    QCFileSystem::FreeResourceData(&resource);
    EXPECT_EQ(resource.data, nullptr);
    EXPECT_EQ(resource.kind, QCResource::KindNothing);
    return loaded;
}

// The blanks make the shell quoting in MakeZipGroup matter.
const std::string kPassword = "Pa55-word with blanks";
const std::string kStored(300, 's');
// Repetitive text, so that zip really deflates it; zip stores an entry that compression would not
// shrink.
const std::string kXml = []
{
    std::string text = "<?xml version=\"1.0\"?>\n<list>\n";
    for (int i = 0; i < 100; ++i)
        text += "  <item id=\"" + std::to_string(i) + "\">deflated text</item>\n";
    return text + "</list>\n";
}();

// A ZIP group made by Info-ZIP: a stored and a deflated entry, one in a sub-folder; renamed without ".zip".
void MakeZipGroup(const std::string& group, const std::string& password)
{
    testfiles::TempDir source;
    testfiles::WriteFile(source / "stored.bin", kStored);
    testfiles::WriteFile(source / "sub/text.xml", kXml);
    std::string archive = source / "group.zip";
    // With an empty password the option is left out altogether, which gives an archive without
    // encryption.
    std::string pass = password.empty() ? std::string() : " -P " + testfiles::Quote(password);
    // Changing into the source folder first keeps the entry names relative: stored.bin and
    // sub/text.xml.
    std::string in = "cd " + testfiles::Quote(source.Path().string()) + " && zip -q -X" + pass;
    // -0 stores the first entry and -9 compresses the second, which the next command adds to the
    // same archive. The listing test expects them in this order.
    ASSERT_TRUE(testfiles::Run(in + " -0 group.zip stored.bin"));
    ASSERT_TRUE(testfiles::Run(in + " -9 group.zip sub/text.xml"));
    std::filesystem::create_directories(std::filesystem::path(Resources() + group).parent_path());
    // Overwriting is needed because the damage test builds the same group twice, with and without
    // a password.
    std::filesystem::copy_file(archive, Resources() + group, std::filesystem::copy_options::overwrite_existing);
}

// Offset of the first byte after an entry's local header.
size_t EntryDataOffset(const Bytes& zip, const std::string& name)
{
    // Looks for the header mark at each byte. Comparing the name as well guards against the same
    // four bytes turning up inside an entry's data.
    for (size_t at = 0; at + 30 < zip.size(); ++at)
    {
        if (zip[at] != 'P' || zip[at + 1] != 'K' || zip[at + 2] != 3 || zip[at + 3] != 4)
            continue;
        // Both lengths are stored low byte first. For stored.bin the data starts 30 + 10 bytes
        // plus the extra field after the header's start; in an encrypted entry the encryption
        // header comes first there.
        size_t nameLength = zip[at + 26] | zip[at + 27] << 8;
        size_t extraLength = zip[at + 28] | zip[at + 29] << 8;
        if (std::string(zip.begin() + at + 30, zip.begin() + at + 30 + nameLength) == name)
            return at + 30 + nameLength + extraLength;
    }
    // No entry's data can start at 0, since its header takes at least 30 bytes, so 0 means not
    // found.
    return 0;
}
} // namespace

TEST(FileSystem, FixesTheFoldersAndEntersResources)
{
    QCFileSystem& files = QCFileSystem::Instance();
    // Resolved first because the paths are compared as text and a temporary folder may lie behind
    // a symbolic link.
    std::string base = std::filesystem::canonical(gBaseFolder->Path()).string();
    EXPECT_EQ(files.GetBaseFolder(), base + "/");
    EXPECT_EQ(files.GetResourcesFolder(), base + "/Resources/");
    EXPECT_EQ(QCFileSystem::GetPathType(files.GetResourcesFolder()), QCFileSystem::PathDirectory);
    EXPECT_EQ(gErrorCalls, 1) << "a missing Resources folder is made and reported";
    // The process has been moved into Resources, so relative paths resolve from there from now on.
    EXPECT_EQ(files.GetCurrentDirectory(), base + "/Resources");
    EXPECT_EQ(&files, &QCFileSystem::Instance());
}

TEST(FileSystem, ClassifiesAndMakesDirectoryChains)
{
    testfiles::TempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir / "a"));
    testfiles::WriteFile(dir / "a/file", std::string("x"));
    EXPECT_TRUE(QCFileSystem::MakeDirectories(dir / "a/b/c"));
    // Backslashes separate folders as well: this makes a/d/e, which the table below looks up with
    // forward slashes.
    EXPECT_TRUE(QCFileSystem::MakeDirectories(dir / "a\\d\\e"));
    EXPECT_TRUE(QCFileSystem::MakeDirectories(dir / "a/b/c")) << "an existing path answers true";

    struct Case
    {
        std::string path;
        int type;
    };
    const Case cases[] = {
        {dir / "a/b", QCFileSystem::PathDirectory},   {dir / "a/b/c", QCFileSystem::PathDirectory},
        {dir / "a/d/e", QCFileSystem::PathDirectory}, {dir / "a/file", QCFileSystem::PathFile},
        {dir / "a/none", QCFileSystem::PathMissing},  {"", QCFileSystem::PathMissing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCFileSystem::GetPathType(c.path), c.type) << c.path;
}

TEST(FileSystem, ListsFilesOrFoldersSorted)
{
    testfiles::TempDir dir;
    for (const char* name : {"zeta.png", "Alpha.PNG", "beta.xml", "noext"})
        testfiles::WriteFile(dir / name, std::string("x"));
    std::filesystem::create_directories(dir / "sub1");
    // A folder named like an image, to show that the flag decides between files and folders while
    // the extension filters both.
    std::filesystem::create_directories(dir / "sub0.png");

    struct Case
    {
        bool directories;
        std::string extension;
        std::deque<std::string> expected;
    };
    // The extension is given without its dot and matched regardless of case, so "png" finds
    // Alpha.PNG. "*" also accepts names that have no extension.
    const Case cases[] = {
        {false, "*", {"Alpha.PNG", "beta.xml", "noext", "zeta.png"}},
        {true, "*", {"sub0.png", "sub1"}},
        {false, "png", {"Alpha.PNG", "zeta.png"}},
        {true, "png", {"sub0.png"}},
    };
    for (const Case& c : cases)
    {
        // The listing appends to the container, so an entry already in it must stay in front.
        std::deque<std::string> names = {"kept"};
        QCFileSystem::ListDirectory(dir.Path().string(), names, c.directories, c.extension);
        std::deque<std::string> expected = c.expected;
        expected.push_front("kept");
        EXPECT_EQ(names, expected) << c.directories << " " << c.extension;
    }
    std::deque<std::string> none;
    // A missing folder adds nothing.
    QCFileSystem::ListDirectory(dir / "missing", none, false, "*");
    EXPECT_TRUE(none.empty());
}

TEST(FileSystem, ApplicationDataFolderFollowsXdgThenHome)
{
    struct Case
    {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An absolute XDG value wins and loses its trailing slash. A relative, empty or unset one
    // falls back to .local/share under HOME, and without a usable HOME the answer is null.
    const Case cases[] = {
        {"/xdg/data", "/home/u", "/xdg/data"},
        {"/xdg/data/", "/home/u", "/xdg/data"},
        {"relative/data", "/home/u", "/home/u/.local/share"},
        {nullptr, "/home/u", "/home/u/.local/share"},
        {"", "/home/u", "/home/u/.local/share"},
        {nullptr, nullptr, nullptr},
        {"relative", "", nullptr},
    };
    // Copied into a string because the pointer from getenv may not survive the setenv calls below.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& c : cases)
    {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        // Asked again after each change, so the answer has to follow the environment and cannot be
        // one remembered from the first call.
        const char* folder = QCFileSystem::Instance().GetAppDataFolder();
        if (c.expected)
            EXPECT_STREQ(folder, c.expected);
        else
            EXPECT_EQ(folder, nullptr);
    }
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(FileSystem, FolderGroupFilesCarryAnExtraZeroByte)
{
    const std::string group = "data/share/image/gui";
    // Holds zero bytes in the middle and at the end, so the length has to come from the file and
    // not from a search for a terminator.
    Bytes png = {0x89, 'P', 'N', 'G', 0x00, 0x0A, 0x1A, 0x00};
    testfiles::WriteFile(Resources() + group + "/bg.png", png);
    testfiles::WriteFile(Resources() + group + "/empty.txt", std::string());
    testfiles::WriteFile(Resources() + group + "/packed.xml", qenlzo::Compress(Bytes(kXml.begin(), kXml.end())));
    Bytes packed = qenlzo::Compress(Bytes(kXml.begin(), kXml.end()));
    testfiles::WriteFile(Resources() + group + "/truncated.xml", Bytes(packed.begin(), packed.end() - 10));
    testfiles::WriteFile(Resources() + group + "/header.xml", Bytes(packed.begin(), packed.begin() + 8));

    struct Case
    {
        std::string group;
        std::string entry;
        int code;
        std::string content;
    };
    // An unknown group gives -1 and an unknown entry -108; BG.png is not taken for bg.png. A
    // packed file short of its last 10 bytes gives -109, while one cut to its first 8 bytes gives
    // -108.
    const Case cases[] = {
        {group, "bg.png", 1, std::string(png.begin(), png.end())},
        {group, "empty.txt", 1, ""},
        {group, "packed.xml", 1, kXml},
        {group, "truncated.xml", -109, ""},
        {group, "header.xml", -108, ""},
        {group, "missing.png", -108, ""},
        {group, "BG.png", -108, ""},
        {"data/share/image/none", "bg.png", -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.group + " " + c.entry);
        Loaded loaded = Load(c.group, c.entry);
        EXPECT_EQ(loaded.code, c.code);
        EXPECT_EQ(loaded.hasData, c.code == 1);
        if (c.code != 1)
            continue;
        EXPECT_EQ(loaded.text, c.content);
        EXPECT_EQ(loaded.contentSize, c.content.size());
        // The 8 bytes of bg.png give contentSize 8 and size 9; the empty file gives 0 and 1.
        EXPECT_EQ(loaded.size, c.content.size() + 1) << "the zero byte is counted";
    }
}

TEST(FileSystem, PasswordZipGroupReadsStoredAndDeflatedEntries)
{
    const std::string group = "data/share/main/other";
    MakeZipGroup(group, kPassword);
    EXPECT_EQ(QCFileSystem::GetArchiveSignature(Resources() + group), QCFileSystem::kZipSignature);
    std::deque<std::string> entries;
    QCFileSystem::ListArchiveEntries(Resources() + group, entries);
    EXPECT_EQ(entries, (std::deque<std::string>{"stored.bin", "sub/text.xml"}));

    Loaded loaded;
    struct Case
    {
        std::string entry;
        std::string password;
        int code;
        const std::string* content;
    };
    // An entry needs its full name in the right case, so text.xml without its folder is not found.
    // An empty entry name, or an encrypted entry without a password, answers 1 but brings no data.
    const Case cases[] = {
        {"stored.bin", kPassword, 1, &kStored},
        {"sub/text.xml", kPassword, 1, &kXml},
        {"SUB/TEXT.XML", kPassword, -1, nullptr},
        {"text.xml", kPassword, -1, nullptr},
        {"", kPassword, 1, nullptr},
        {"stored.bin", "", 1, nullptr},
        {"sub/text.xml", "", 1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entry + " with password '" + c.password + "'");
        loaded = Load(group, c.entry, c.password);
        EXPECT_EQ(loaded.code, c.code);
        ASSERT_EQ(loaded.hasData, c.content != nullptr) << "an encrypted entry is never handed out unread";
        if (!c.content)
            continue;
        EXPECT_EQ(loaded.text, *c.content);
        EXPECT_EQ(loaded.size, c.content->size()) << "an archive entry's size is its uncompressed size";
    }
}

TEST(FileSystem, WrongPasswordGivesNoData)
{
    const std::string group = "data/share/image/title";
    MakeZipGroup(group, kPassword);
    for (const char* entry : {"stored.bin", "sub/text.xml"})
    {
        // The last two are near misses: one lacks the final letter, the other differs only in the
        // case of the first.
        for (const char* wrong : {"wrong", "Pa55-word with blank", "pa55-word with blanks"})
        {
            // Which code comes back can differ between runs, since zip puts new random bytes into
            // each encryption header. That no data comes back holds for both codes.
            Loaded loaded = Load(group, entry, wrong);
            // The check byte stops 255 wrong passwords in 256; the CRC stops the rest.
            EXPECT_TRUE(loaded.code == 1 || loaded.code == -109) << entry << " " << wrong << ": " << loaded.code;
            EXPECT_FALSE(loaded.hasData) << entry << " " << wrong;
        }
    }
}

TEST(FileSystem, DamagedZipEntriesAreReadFailures)
{
    for (const std::string& password : {kPassword, std::string()})
    {
        SCOPED_TRACE("password '" + password + "'");
        const std::string group = "data/damaged";
        MakeZipGroup(group, password);
        Bytes zip = testfiles::ReadFile(Resources() + group);
        for (const char* entry : {"stored.bin", "sub/text.xml"})
        {
            size_t at = EntryDataOffset(zip, entry);
            ASSERT_GT(at, 0u);
            // XOR with a value other than zero is sure to change the byte. Offset 20 lies beyond
            // the 12-byte encryption header, so the password is still accepted and the damage
            // lands in the content.
            zip[at + 20] ^= 0x5A;
        }
        testfiles::WriteFile(Resources() + group, zip);
        // Stored bytes are copied as they are, so only the checksum can reveal the change; with
        // the deflated entry, decompression may fail first. Both end in -109.
        EXPECT_EQ(Load(group, "stored.bin", password).code, -109) << "CRC mismatch";
        Loaded deflated = Load(group, "sub/text.xml", password);
        EXPECT_EQ(deflated.code, -109);
        EXPECT_FALSE(deflated.hasData);
    }
}

TEST(FileSystem, PlainZipAndNonZipFiles)
{
    const std::string group = "data/plain";
    MakeZipGroup(group, "");
    Loaded loaded = Load(group, "sub/text.xml", "ignored for entries without encryption");
    EXPECT_EQ(loaded.code, 1);
    EXPECT_EQ(loaded.text, kXml);

    // Begins with PK as a ZIP archive does, so a check of those two letters alone would accept it.
    testfiles::WriteFile(Resources() + "data/notzip", std::string("PK\x05\x06 not an archive"));
    // 0 is the answer for an existing file that is not an archive, -1 for a missing one.
    EXPECT_EQ(QCFileSystem::GetArchiveSignature(Resources() + "data/notzip"), 0);
    EXPECT_EQ(QCFileSystem::GetArchiveSignature(Resources() + "data/none"), -1);
    std::deque<std::string> entries;
    QCFileSystem::ListArchiveEntries(Resources() + "data/notzip", entries);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(Load("data/notzip", "x").code, -1);
}

TEST(FileSystem, ArchivePasswordComesFromTheEnvironmentOrTheSettingsFile)
{
    testfiles::TempDir dir;
    // Cleared first, because a value inherited from the shell would hide the file. With neither
    // source the password is empty.
    unsetenv("QEN_ARCHIVE_PASSWORD");
    EXPECT_EQ(ReadArchivePassword(dir.Path().string()), "");
    // Only the first line counts, and the carriage return goes along with the newline.
    testfiles::WriteFile(dir / "archive.password", std::string("from the file\r\nsecond line\n"));
    // The same 0600 mode that the bundled password file has.
    std::filesystem::permissions(dir / "archive.password",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ReadArchivePassword(dir.Path().string()), "from the file");
    // The folder may be given with or without its trailing slash.
    EXPECT_EQ(ReadArchivePassword(dir.Path().string() + "/"), "from the file");
    // The file is still there, so this shows that the variable takes precedence over it.
    setenv("QEN_ARCHIVE_PASSWORD", "from the environment", 1);
    EXPECT_EQ(ReadArchivePassword(dir.Path().string()), "from the environment");
    // Unset again so that later tests in this process do not pick it up.
    unsetenv("QEN_ARCHIVE_PASSWORD");
}
