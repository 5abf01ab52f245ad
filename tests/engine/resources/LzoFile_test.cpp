/*
 * Feeds compressed, plain and damaged files from a temporary folder to QCLzoFile and checks what
 * comes back. Compressed input is made by qenlzo::Compress from generated text, so the result can
 * be compared byte for byte. The first three tests go through OpenAndRead, which opens, queries,
 * reads and closes one file in that order; the last drives a reader directly to make calls in the
 * wrong state. Open judges the header, while damage inside the block shows up in Read.
 */
#include "tests/engine/resources/TestFiles.h"
#include "tools/qenlzo/QenLzo.h"

#include "engine/resources/LzoFile.h"

#include <gtest/gtest.h>

using testfiles::Bytes;

namespace
{
// Gives 200 lines of 25 bytes, 5000 in total. The keys repeat after seven lines, so the packed
// form is sure to be smaller.
Bytes SampleText()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "<row key=\"k" + std::to_string(i % 7) + "\">text</row>\n";
    return Bytes(text.begin(), text.end());
}

struct Opened
{
    bool open = false;
    bool compressed = false;
    uint32_t size = 0;
    bool read = false;
    Bytes content;
};

// A failed open returns early with the defaults, so read is false for files that do not open too.
Opened OpenAndRead(const std::string& path)
{
    Opened result;
    QCLzoFile file;
    result.open = file.Open(path.c_str());
    if (!result.open)
        return result;
    result.compressed = file.IsCompressed();
    result.size = file.GetSize();
    // The extra byte keeps the buffer non-empty for an empty file, since Read refuses a null
    // pointer; it is cut off again below.
    result.content.resize(result.size + 1);
    result.read = file.Read(result.content.data());
    result.content.resize(result.size);
    EXPECT_TRUE(file.Close());
    return result;
}
} // namespace

TEST(LzoFile, CompressedFileDecompressesToItsStatedSize)
{
    testfiles::TempDir dir;
    Bytes text = SampleText();
    Bytes packed = qenlzo::Compress(text);
    ASSERT_FALSE(packed.empty());
    ASSERT_LT(packed.size(), text.size());
    testfiles::WriteFile(dir / "a.xml", packed);

    Opened opened = OpenAndRead(dir / "a.xml");
    EXPECT_TRUE(opened.open);
    EXPECT_TRUE(opened.compressed);
    EXPECT_EQ(opened.size, text.size());
    EXPECT_TRUE(opened.read);
    EXPECT_EQ(opened.content, text);
}

TEST(LzoFile, PlainFilesAreReadUnchanged)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    // The signature match is case-sensitive. The explicit length 14 keeps the zero bytes, which
    // would otherwise end the string.
    const Case cases[] = {
        {"five bytes", "hello"},
        {"empty", ""},
        {"signature in other case", std::string("QENLZO\x05\0\0\0abcde", 14)},
        {"signature prefix only", "qenlz"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testfiles::TempDir dir;
        testfiles::WriteFile(dir / "f", c.content);
        Opened opened = OpenAndRead(dir / "f");
        EXPECT_TRUE(opened.open);
        EXPECT_FALSE(opened.compressed);
        EXPECT_EQ(opened.size, c.content.size());
        EXPECT_TRUE(opened.read);
        EXPECT_EQ(std::string(opened.content.begin(), opened.content.end()), c.content);
    }
}

TEST(LzoFile, DamagedCompressedFilesFail)
{
    Bytes packed = qenlzo::Compress(SampleText());
    ASSERT_GT(packed.size(), 20u);
    // Nine bytes hold the whole signature but only part of the size field, so this is an error and
    // not a plain file.
    Bytes shortHeader(packed.begin(), packed.begin() + 9);
    Bytes truncated(packed.begin(), packed.end() - 8);
    // Bytes 6 to 9 state the size, low byte first: 5000 ends in 0x88, so adding one claims 5001
    // without a carry.
    Bytes sizeTooLarge = packed;
    sizeTooLarge[6] += 1;
    Bytes sizeAbsurd = packed;
    sizeAbsurd[6] = sizeAbsurd[7] = sizeAbsurd[8] = sizeAbsurd[9] = 0xFF;
    Bytes garbage(packed.begin(), packed.begin() + 10);
    garbage.insert(garbage.end(), 40, 0xEE);

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool opens;
    };
    const Case cases[] = {
        {"fewer than ten bytes", shortHeader, false},
        {"truncated block", truncated, true},
        {"stated size larger than the block gives", sizeTooLarge, true},
        {"stated size no block of this length can give", sizeAbsurd, false},
        {"block of garbage", garbage, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testfiles::TempDir dir;
        testfiles::WriteFile(dir / "f", c.bytes);
        Opened opened = OpenAndRead(dir / "f");
        EXPECT_EQ(opened.open, c.opens);
        EXPECT_FALSE(opened.read);
    }
}

TEST(LzoFile, MissingFileDoesNotOpenAndClosedReaderRefuses)
{
    testfiles::TempDir dir;
    QCLzoFile file;
    EXPECT_FALSE(file.Open((dir / "missing").c_str()));
    char buffer[4];
    EXPECT_FALSE(file.Read(buffer));
    EXPECT_FALSE(file.Close());

    testfiles::WriteFile(dir / "f", std::string("abcdef"));
    ASSERT_TRUE(file.Open((dir / "f").c_str()));
    EXPECT_FALSE(file.Open((dir / "f").c_str())) << "already open";
    EXPECT_FALSE(file.Read(nullptr));
    EXPECT_EQ(file.GetFileLength(), 6);
}
