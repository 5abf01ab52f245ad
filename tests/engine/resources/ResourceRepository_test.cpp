/*
 * Runs QCResourceRepository against real files below a Resources folder that the whole test
 * program shares. Tests write a group of files, register it with AddGroup, look records up by name
 * and fetch typed objects from them. Each fetch adds a reference, each release drops one, and
 * Purge unloads what has none left. Because the folder, the error callback and the last error text
 * are global, tests use group names of their own and put the callback back to null.
 */
#include "tests/engine/resources/TestFiles.h"

#include "engine/audio/SoundManager.h"
#include "engine/platform/Application.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/ResourceRepository.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <atomic>
#include <thread>

namespace
{
::testing::Environment* const gBaseFolder = ::testing::AddGlobalTestEnvironment(new testfiles::BaseFolder);

using testfiles::Resources;

// The path is joined by plain concatenation, so Resources() has to end with a separator.
void Write(const std::string& relative, const std::string& text)
{
    testfiles::WriteFile(Resources() + relative, text);
}

// The root name lets a test tell which file it got, and the non-ASCII value shows whether UTF-8
// survives loading. The name is inserted unescaped, so it must be a valid element name.
std::string Xml(const std::string& root)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " value=\"Grüße\"/>\n";
}

// A fresh group folder per test, so tests do not see each other's files.
std::string MakeFolderGroup(const std::string& name, std::initializer_list<const char*> files)
{
    std::string group = "data/" + name;
    for (const char* file : files)
        Write(group + "/" + file, Xml("doc"));
    return group;
}

// Shared by the tests that install CountError; each sets it to zero before counting.
int gErrorCalls = 0;
int32_t CountError(intptr_t)
{
    ++gErrorCalls;
    return 0;
}
} // namespace

TEST(ResourceRepository, AddGroupAnswers)
{
    QCResourceRepository repository;
    std::string group = MakeFolderGroup("add", {"a.xml", "b.xml"});
    std::filesystem::create_directories(Resources() + "data/empty");
    // A subfolder must not count as an entry: the group ends with 3 entries, a.xml, b.xml and
    // c.xml.
    std::filesystem::create_directories(Resources() + group + "/folders-are-not-entries");

    EXPECT_EQ(repository.AddGroup(nullptr, ""), -1);
    EXPECT_EQ(repository.AddGroup("data/none", ""), -1);
    EXPECT_EQ(repository.AddGroup("data/empty", ""), -1);
    EXPECT_EQ(repository.AddGroup(group.c_str(), ""), 1);
    EXPECT_EQ(repository.AddGroup(group.c_str(), ""), -110) << "unchanged folder added again";
    // A changed number of files is what turns the answer from -110 back to 1. The group is then
    // refreshed in place, so the group count stays at 1.
    Write(group + "/c.xml", Xml("c"));
    EXPECT_EQ(repository.AddGroup(group.c_str(), ""), 1) << "the folder has one file more";
    EXPECT_EQ(repository.GetGroupCount(), 1u);
    ASSERT_NE(repository.FindGroup(group), nullptr);
    EXPECT_EQ(repository.FindGroup(group)->EntryCount(), 3u);
    EXPECT_NE(repository.FindResource(group + " c.xml"), nullptr);
}

// An empty path stands for the files lying directly in Resources. They go into the main
// repository, which has its own count and gives way to names that a group already holds.
TEST(ResourceRepository, MainRepositoryTakesTheFilesOfTheResourcesFolder)
{
    QCResourceRepository repository;
    QCApplication::ErrorCallback = CreateCallback(CountError, "error", 0);
    gErrorCalls = 0;
    // Holds only while no test leaves a file directly in Resources, which is why this one deletes
    // its two files at the end.
    EXPECT_EQ(repository.AddGroup("", ""), 0) << "no file directly in Resources";

    std::string group = MakeFolderGroup("main", {"shared.xml"});
    ASSERT_EQ(repository.AddGroup(group.c_str(), ""), 1);
    Write("shared.xml", Xml("main"));
    // The answer is 1 because a file was found, even though none was taken over.
    EXPECT_EQ(repository.AddGroup("", ""), 1);
    EXPECT_EQ(repository.GetMainResourceCount(), 0u) << "a name a group holds is not added";
    EXPECT_EQ(GetLastErrorText(), "Main repository is empty");
    EXPECT_EQ(gErrorCalls, 1);

    Write("top.xml", Xml("top"));
    EXPECT_EQ(repository.AddGroup("", ""), 1);
    EXPECT_EQ(repository.GetMainResourceCount(), 1u);
    // The counter went from 1 to 2, so this call reports an error too, although it leaves one
    // resource behind.
    EXPECT_EQ(gErrorCalls, 2);
    pugi::xml_document* top = repository.GetXmlDocument("top.xml");
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->document_element().name(), "top");

    // Released, then gone at the next purge once unreferenced.
    EXPECT_FALSE(repository.RemoveGroup(""));
    repository.Purge();
    EXPECT_EQ(repository.GetMainResourceCount(), 1u) << "still referenced";
    EXPECT_TRUE(repository.ReleaseXmlDocument(top));
    // After the refused RemoveGroup, the record itself goes away here and the count falls from 1
    // to 0. A group's record, in contrast, stays in its group after a purge, merely unloaded.
    repository.Purge();
    EXPECT_EQ(repository.GetMainResourceCount(), 0u);
    EXPECT_TRUE(repository.RemoveGroup(""));

    std::filesystem::remove(Resources() + "shared.xml");
    std::filesystem::remove(Resources() + "top.xml");
    // The test owns the callback; the pointer is cleared as well so that a later error does not
    // call a deleted object.
    delete QCApplication::ErrorCallback;
    QCApplication::ErrorCallback = nullptr;
}

TEST(ResourceRepository, FindsByGroupAndEntryOrBySingleName)
{
    QCResourceRepository repository;
    std::string first = MakeFolderGroup("first", {"same.xml", "only-first.xml", "my file.xml"});
    std::string second = MakeFolderGroup("second", {"same.xml", "only-second.xml"});
    ASSERT_EQ(repository.AddGroup(first.c_str(), ""), 1);
    ASSERT_EQ(repository.AddGroup(second.c_str(), ""), 1);

    // An empty group means that the lookup must find nothing.
    struct Case
    {
        std::string name;
        std::string group;
        std::string entry;
    };
    // A full name is the group, exactly one space and the entry; a second space or trailing text
    // makes it fail. A bare name is searched through the groups in the order they were added, so
    // same.xml comes from the first. A name with a space of its own, such as "my file.xml", still
    // works as a bare name, and a full name does not fall back to another group.
    const Case cases[] = {
        {second + " same.xml", second, "same.xml"},
        {first + " same.xml", first, "same.xml"},
        {"same.xml", first, "same.xml"},
        {"only-second.xml", second, "only-second.xml"},
        {second + " only-first.xml", "", ""},
        {"my file.xml", first, "my file.xml"},
        {first + "  same.xml", "", ""},
        {first + " same.xml extra", "", ""},
        {"SAME.xml", "", ""},
        {"", "", ""},
        {"missing.xml", "", ""},
    };
    for (const Case& c : cases)
    {
        QCResource* found = repository.FindResource(c.name);
        if (c.group.empty())
        {
            EXPECT_EQ(found, nullptr) << "'" << c.name << "'";
            continue;
        }
        ASSERT_NE(found, nullptr) << "'" << c.name << "'";
        EXPECT_EQ(found->groupPath, c.group) << c.name;
        EXPECT_EQ(found->entryName, c.entry) << c.name;
    }
}

TEST(ResourceRepository, ReferencesAndPurge)
{
    QCResourceRepository repository;
    std::string group = MakeFolderGroup("refs", {"doc.xml", "raw.bin"});
    // Replaces the XML that MakeFolderGroup wrote, leaving three bytes that are not text. With
    // broken.xml the group has three entries.
    Write(group + "/raw.bin", "\x01\x02\x03");
    Write(group + "/broken.xml", "<open><never-closed></open>");
    ASSERT_EQ(repository.AddGroup(group.c_str(), ""), 1);

    pugi::xml_document* doc = repository.GetXmlDocument("doc.xml");
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(doc->document_element().attribute("value").value(), "Grüße");
    EXPECT_EQ(repository.GetXmlDocument(group + " doc.xml"), doc) << "loaded once";
    QCResource* record = repository.FindResource("doc.xml");
    EXPECT_EQ(record->referenceCount, 2);
    EXPECT_EQ(record->kind, QCResource::KindXmlDocument);
    EXPECT_EQ(repository.FindByObject(doc), record);

    EXPECT_FALSE(repository.ReleaseXmlDocument(doc)) << "one reference left";
    // The result counts unreferenced records, whether or not this purge had anything to unload. It
    // is 2 here and 3 below, where doc.xml alone is newly freed.
    EXPECT_EQ(repository.Purge(), 2) << "raw.bin and broken.xml: unreferenced, nothing loaded";
    EXPECT_TRUE(record->loaded) << "a purge keeps a referenced object";
    EXPECT_TRUE(repository.ReleaseXmlDocument(doc));
    EXPECT_EQ(repository.Purge(), 3);
    // The record pointer stays valid across a purge; only the object and its kind are reset, so
    // the entry can be loaded again.
    EXPECT_FALSE(record->loaded);
    EXPECT_EQ(record->data, nullptr);
    EXPECT_EQ(record->kind, QCResource::KindNothing);

    void* raw = repository.GetRawData("raw.bin");
    ASSERT_NE(raw, nullptr);
    QCResource* rawRecord = repository.FindResource("raw.bin");
    EXPECT_EQ(rawRecord->kind, QCResource::KindRawData);
    // Three bytes from the file plus the terminating zero make 4, while contentSize keeps the 3.
    EXPECT_EQ(rawRecord->size, 4u) << "a folder file counts its extra zero byte";
    EXPECT_EQ(rawRecord->contentSize, 3u);
    EXPECT_EQ(std::string(static_cast<char*>(raw), 4), std::string("\x01\x02\x03\0", 4));
    // The kind is fixed while the record is loaded, so asking for another type gives null. The
    // refused request takes no reference either: a single release below brings the count to 0.
    EXPECT_EQ(repository.GetXmlDocument("raw.bin"), nullptr) << "loaded as raw data already";
    repository.ReleaseByName("raw.bin");
    EXPECT_EQ(rawRecord->referenceCount, 0);

    // The mismatched tags fail to parse, and the record is left unloaded instead of holding a
    // half-built document.
    EXPECT_EQ(repository.GetXmlDocument("broken.xml"), nullptr);
    EXPECT_FALSE(repository.FindResource("broken.xml")->loaded);
    EXPECT_EQ(repository.GetXmlDocument("missing.xml"), nullptr);
    EXPECT_FALSE(repository.ReleaseXmlDocument(nullptr));
}

TEST(ResourceRepository, TexturesWithoutARendererAndFailedRawData)
{
    QCResourceRepository repository;
    std::string group = MakeFolderGroup("tex", {"gone.bin"});
    ASSERT_EQ(repository.AddGroup(group.c_str(), ""), 1);
    EXPECT_EQ(repository.GetTexture("missing.png"), nullptr) << "the default texture, none without a renderer";
    EXPECT_FALSE(repository.ReleaseTexture(nullptr));

    // Deleted after AddGroup has listed it, so the lookup succeeds and the failure comes from
    // reading the bytes.
    std::filesystem::remove(Resources() + group + "/gone.bin");
    QCApplication::ErrorCallback = CreateCallback(CountError, "error", 0);
    gErrorCalls = 0;
    // The text is global and may hold an earlier test's message, which could hide that nothing new
    // was set.
    SetLastErrorText("");
    EXPECT_EQ(repository.GetRawData("gone.bin"), nullptr);
    EXPECT_EQ(GetLastErrorText(), "Cant load res ");
    EXPECT_EQ(gErrorCalls, 1);
    delete QCApplication::ErrorCallback;
    QCApplication::ErrorCallback = nullptr;
}

TEST(ResourceRepository, RemovingAGroupWaitsForItsLoadedResources)
{
    QCResourceRepository repository;
    std::string group = MakeFolderGroup("remove", {"held.xml", "idle.xml"});
    ASSERT_EQ(repository.AddGroup(group.c_str(), ""), 1);
    pugi::xml_document* held = repository.GetXmlDocument("held.xml");
    ASSERT_NE(held, nullptr);

    // Answers true although the group stays: a loaded resource turns the removal into a mark.
    EXPECT_TRUE(repository.RemoveGroup(group.c_str()));
    EXPECT_EQ(repository.GetGroupCount(), 1u) << "marked, kept while held.xml is loaded";
    EXPECT_TRUE(repository.FindGroup(group)->markedForRemoval);
    EXPECT_TRUE(repository.ReleaseXmlDocument(held));
    repository.Purge();
    EXPECT_EQ(repository.GetGroupCount(), 1u);
    // The purge above unloads held.xml but does not drop the marked group. It takes this second
    // call, now with nothing loaded, to remove it.
    EXPECT_TRUE(repository.RemoveGroup(group.c_str()));
    EXPECT_EQ(repository.GetGroupCount(), 0u);
    EXPECT_EQ(repository.FindResource("held.xml"), nullptr);
    // An unknown or null group counts as removed already.
    EXPECT_TRUE(repository.RemoveGroup("data/never-added"));
    EXPECT_TRUE(repository.RemoveGroup(nullptr));
}

TEST(ResourceRepository, AddingAgainKeepsRecordsThatHoldObjects)
{
    QCResourceRepository repository;
    std::string group = MakeFolderGroup("again", {"held.xml", "idle.xml"});
    ASSERT_EQ(repository.AddGroup(group.c_str(), ""), 1);
    pugi::xml_document* held = repository.GetXmlDocument("held.xml");
    QCResource* idle = repository.FindResource("idle.xml");
    Write(group + "/new.xml", Xml("new"));
    // The third file makes this a real refresh and not the -110 answer. Records that hold an
    // object survive it, so held can still be released; idle.xml gets a new record, and the old
    // pointer is good for comparison only.
    ASSERT_EQ(repository.AddGroup(group.c_str(), ""), 1);
    EXPECT_NE(repository.FindResource("idle.xml"), idle) << "an unloaded record is replaced";
    EXPECT_TRUE(repository.ReleaseXmlDocument(held)) << "the loaded record is still the group's";
}

TEST(ResourceRepository, PasswordZipGroup)
{
    testfiles::TempDir source;
    testfiles::WriteFile(source / "menu.xml", Xml("menu"));
    testfiles::WriteFile(source / "raw.txt", std::string("stored"));
    // Used twice to build one archive with both storage methods: -0 stores raw.txt as it is, -9
    // compresses menu.xml. Both entries are encrypted with the same password.
    std::string in = "cd " + testfiles::Quote(source.Path().string()) + " && zip -q -X -P secret-word ";
    ASSERT_TRUE(testfiles::Run(in + "-0 g.zip raw.txt && " + in + "-9 g.zip menu.xml"));
    std::filesystem::create_directories(Resources() + "data/share");
    // The copy has no file extension, so the group path gives no hint that it is an archive.
    std::filesystem::copy_file(source / "g.zip", Resources() + "data/share/zipped");

    QCResourceRepository repository;
    ASSERT_EQ(repository.AddGroup("data/share/zipped", "secret-word"), 1);
    EXPECT_EQ(repository.AddGroup("data/share/zipped", "secret-word"), -110);
    EXPECT_EQ(repository.FindResource("menu.xml")->password, "secret-word");
    pugi::xml_document* menu = repository.GetXmlDocument("data/share/zipped menu.xml");
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->document_element().name(), "menu");
    void* raw = repository.GetRawData("raw.txt");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(repository.FindResource("raw.txt")->size, 6u) << "an archive entry's size is its own";
    // The string comparison needs a zero after the six bytes, so the buffer is terminated although
    // the size leaves that byte out, unlike for a folder file.
    EXPECT_STREQ(static_cast<char*>(raw), "stored");

    QCResourceRepository wrong;
    // A zip lists its entry names unencrypted, so a wrong password passes AddGroup and is noticed
    // only when an entry is read.
    ASSERT_EQ(wrong.AddGroup("data/share/zipped", "not-the-word"), 1);
    EXPECT_EQ(wrong.GetXmlDocument("menu.xml"), nullptr);
}

TEST(ResourceRepository, SoundsFromBytes)
{
    // Must come before Init, because OpenAL Soft picks its driver from this variable; the null
    // driver needs no sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    QCSoundManager manager;
    if (manager.Init() != 1)
        GTEST_SKIP() << "no sound device, not even the null one";
    // Declared after the manager and so destroyed before it, which keeps the manager alive while
    // the repository gives up its sounds.
    QCResourceRepository repository;
    std::string group = "data/sounds";
    std::filesystem::create_directories(Resources() + group);
    std::filesystem::copy_file(QEN_TEST_DATA "/data/share/main/other/click.ogg", Resources() + group + "/click.ogg");
    Write(group + "/fake.ogg", "not a vorbis stream");
    ASSERT_EQ(repository.AddGroup(group.c_str(), ""), 1);

    QCSound* sound = repository.GetSound("click.ogg", 2, true);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(repository.GetSound("click.ogg", 2, true), sound);
    QCResource* record = repository.FindResource("click.ogg");
    EXPECT_EQ(record->kind, QCResource::KindSound);
    EXPECT_EQ(record->referenceCount, 2);
    // The file can be read but not decoded, so the record must end up unloaded and without its
    // bytes.
    EXPECT_EQ(repository.GetSound("fake.ogg", 2, false), nullptr);
    EXPECT_FALSE(repository.FindResource("fake.ogg")->loaded);
    EXPECT_TRUE(repository.FindResource("fake.ogg")->bytes.empty()) << "the bytes are freed";

    // Two releases match the two GetSound calls; with one missing, the purge would keep the sound.
    repository.ReleaseByName("click.ogg");
    repository.ReleaseByName("click.ogg");
    repository.Purge();
    EXPECT_FALSE(record->loaded);
    EXPECT_EQ(manager.RemoveSound(sound), -1) << "the purge took the sound off the manager's list";

    // Keeps the pointer beyond the inner block. The sound is still referenced when that repository
    // is destroyed, so its destructor does not wait for a release. Afterwards the pointer serves
    // only to ask the manager whether it still lists the sound.
    QCSound* kept = nullptr;
    {
        QCResourceRepository shortLived;
        ASSERT_EQ(shortLived.AddGroup(group.c_str(), ""), 1);
        kept = shortLived.GetSound("click.ogg", 2, false);
        ASSERT_NE(kept, nullptr);
    }
    EXPECT_EQ(manager.RemoveSound(kept), -1) << "a deleted repository takes its sounds off the list";
}

// One thread adds 20 groups while this one loads, releases and purges a document. The base group
// is added before the thread starts, so doc.xml can be found from the first round, and it must
// keep winning over the doc.xml in each later group.
TEST(ResourceRepository, LoaderAndMainThreadShareTheRepository)
{
    QCResourceRepository repository;
    std::string base = MakeFolderGroup("threads-base", {"doc.xml"});
    ASSERT_EQ(repository.AddGroup(base.c_str(), ""), 1);
    for (int i = 0; i < 20; ++i)
        MakeFolderGroup("threads-" + std::to_string(i), {"doc.xml", "other.xml"});
    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            for (int i = 0; i < 20; ++i)
                repository.AddGroup(("data/threads-" + std::to_string(i)).c_str(), "");
            done = true;
        });
    int rounds = 0;
    // Goes on until the loader has finished and at least 50 rounds are done, so a fast loader does
    // not cut the test short. Each round drops the count to 0 and purges, which makes the next one
    // load the file anew.
    while (!done || rounds < 50)
    {
        pugi::xml_document* doc = repository.GetXmlDocument("doc.xml");
        // Must not be an ASSERT: returning here would destroy a thread that has not been joined,
        // and that ends the program.
        EXPECT_NE(doc, nullptr);
        repository.ReleaseXmlDocument(doc);
        repository.Purge();
        ++rounds;
    }
    // After the join no other thread touches the repository, and the count is the base group plus
    // 20.
    loader.join();
    EXPECT_EQ(repository.GetGroupCount(), 21u);
    EXPECT_EQ(repository.FindResource("doc.xml")->groupPath, base) << "the first group added wins";
}

// The DeathTest suffix makes GoogleTest run this suite ahead of the others, before they start
// threads.
TEST(ResourceRepositoryDeathTest, EnsureXmlLoadedEndsTheProgram)
{
    pugi::xml_document document;
    // A non-null document must simply return; otherwise the test would end here.
    EnsureXmlLoaded(&document, "present.xml");
    // Set before EXPECT_EXIT so that the child process inherits it and does not stop at a message
    // box. The expected message is matched as a regular expression against the child's error
    // output.
    setenv("QEN_NO_MESSAGE_BOX", "1", 1);
    EXPECT_EXIT(EnsureXmlLoaded(nullptr, "data/share/main/other game.xml"), ::testing::ExitedWithCode(255),
                "Ошибка загрузки \"data/share/main/other game.xml\"\\.");
}
