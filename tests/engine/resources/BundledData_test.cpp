/*
 * Checks the resource folder assembled by the build, first as paths on disk and then by loading
 * entries through a repository. The suite changes into the build root before it first touches the
 * file system object, because that first use fixes the base and Resources folders. The loading
 * test adds four groups under one password, reads an XML document and raw entries, and releases
 * each before the final purge.
 */
#include "engine/resources/FileSystem.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/resources/StringTable.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// Reads the Resources folder the build assembled, as the program does from its base folder.
class BundledData : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(chdir(QEN_BUILD_ROOT), 0);
        QCFileSystem::Instance();
    }
    static std::string Path(const std::string& relative)
    {
        return QCFileSystem::Instance().GetResourcesFolder() + relative;
    }
};

TEST_F(BundledData, PasswordGroupsAreArchivesAndTheLanguageGroupIsAFolder)
{
    for (const char* group : {"data/share/main/other", "data/share/image/gui", "data/share/image/title"})
    {
        // The group names carry no extension, so only the path type and the leading bytes show
        // that these are archives.
        EXPECT_EQ(QCFileSystem::GetPathType(Path(group)), QCFileSystem::PathFile) << group;
        EXPECT_EQ(QCFileSystem::GetArchiveSignature(Path(group)), QCFileSystem::kZipSignature) << group;
    }
    EXPECT_EQ(QCFileSystem::GetPathType(Path("data/en")), QCFileSystem::PathDirectory);
    std::ifstream strings(Path("data/en/strings.xml"), std::ios::binary);
    char signature[6] = {};
    strings.read(signature, sizeof(signature));
    // The six bytes fill the array and leave no terminator, so the length has to be given.
    EXPECT_EQ(std::string(signature, sizeof(signature)), "qenlzo");

    std::string passwordFile = QCFileSystem::Instance().GetBaseFolder() + "archive.password";
    struct stat status
    {
    };
    ASSERT_EQ(stat(passwordFile.c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds. What remains must be read and
    // write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(BundledData, LoadsThroughEveryPath)
{
    // The environment variable outranks the file, so it is cleared to make the password come from
    // archive.password in the base folder.
    unsetenv("QEN_ARCHIVE_PASSWORD");
    const std::string password = ReadArchivePassword(QCFileSystem::Instance().GetBaseFolder());
    ASSERT_EQ(password.size(), 18u);

    QCResourceRepository repository;
    for (const char* group : {"data/share/main/other", "data/share/image/gui", "data/share/image/title", "data/en"})
        EXPECT_EQ(repository.AddGroup(group, password.c_str()), 1) << group;

    pugi::xml_document* document = repository.GetXmlDocument("strings.xml");
    ASSERT_NE(document, nullptr);
    QCStringTable strings;
    strings.Load(*document, 0, 0);
    EXPECT_STREQ(strings.GetText("menu_play"), "Play");
    EXPECT_STREQ(strings.GetText("title"), "Qenbrook Solitaire");
    EXPECT_TRUE(repository.ReleaseXmlDocument(document));

    struct Case
    {
        const char* name;
        const char* signature;
    };
    // Covers both forms of name: group path, blank and entry, or the entry alone, which is looked
    // up across the added groups.
    const Case cases[] = {
        {"data/share/image/gui button.png", "\x89PNG"},
        {"panel.png", "\x89PNG"},
        {"data/share/image/title title_background.png", "\x89PNG"},
        {"logo.png", "\x89PNG"},
        {"data/share/main/other click.ogg", "OggS"},
    };
    for (const Case& c : cases)
    {
        void* data = repository.GetRawData(c.name);
        ASSERT_NE(data, nullptr) << c.name;
        QCResource* record = repository.FindResource(c.name);
        EXPECT_GT(record->size, 100u) << c.name;
        EXPECT_EQ(std::memcmp(data, c.signature, std::strlen(c.signature)), 0) << c.name;
        repository.ReleaseByName(c.name);
    }
    size_t entries = 0;
    for (const char* group : {"data/share/main/other", "data/share/image/gui", "data/share/image/title", "data/en"})
        entries += repository.FindGroup(group)->EntryCount();
    // At least the six entries read above: strings.xml and the five in the table.
    EXPECT_GE(entries, 6u);
    // One reference left over from the loads above would make this fall short of the sum.
    EXPECT_EQ(repository.Purge(), int(entries)) << "every entry of the four groups is unreferenced";
}
