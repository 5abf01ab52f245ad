/*
 * Pins down the byte format of QCSaveStream and its behaviour on damaged input. A stream opens one
 * file for both reading and writing, and values are stored without type marks, so reads must
 * follow the order of the writes. Inner blocks end a writing stream's life before the file is
 * looked at again. Read failures are not returned by the call: the target stays unchanged and
 * IsGood turns false.
 */
#include "tests/engine/resources/TestFiles.h"

#include "engine/resources/SaveStream.h"

#include <gtest/gtest.h>

using testfiles::Bytes;

// WriteInt32 takes the address of any four-byte value and stores its bits. So -2 becomes FE FF FF
// FF, and 1.0f, with the bits 0x3F800000, becomes 00 00 80 3F. A string is a four-byte length and
// its bytes without a terminator: "abc" takes 7 bytes, the empty string 4. The whole file is 26
// bytes.
TEST(SaveStream, WritesTheExactLittleEndianLayout)
{
    testfiles::TempDir dir;
    {
        QCSaveStream stream;
        ASSERT_TRUE(stream.Open(dir / "s.save"));
        int32_t minusTwo = -2;
        uint32_t big = 0x01020304;
        float one = 1.0f;
        bool yes = true;
        uint8_t byte = 0xAB;
        stream.WriteInt32(&minusTwo);
        stream.WriteInt32(&big);
        stream.WriteInt32(&one);
        stream.WriteByte(&yes);
        stream.WriteByte(&byte);
        stream.WriteString("abc");
        stream.WriteString("");
        stream.WriteEndLine();
    }
    const Bytes expected = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3F, 0x01,
                            0xAB, 0x03, 0x00, 0x00, 0x00, 'a',  'b',  'c',  0x00, 0x00, 0x00, 0x00, 0x0A};
    EXPECT_EQ(testfiles::ReadFile(dir / "s.save"), expected);
}

TEST(SaveStream, RoundTripsEveryItem)
{
    testfiles::TempDir dir;
    const std::string text = "Grüße, \"players\"\n";
    {
        QCSaveStream stream;
        ASSERT_TRUE(stream.Open(dir / "s.save"));
        int32_t values[] = {0, 1, -1, INT32_MIN, INT32_MAX};
        for (int32_t& v : values)
            stream.WriteInt32(&v);
        float f = -3.25f;
        stream.WriteInt32(&f);
        bool no = false;
        stream.WriteByte(&no);
        stream.WriteString(text);
        stream.WriteString("");
        stream.WriteString("raw");
    }
    QCSaveStream stream;
    ASSERT_TRUE(stream.Open(dir / "s.save"));
    for (int32_t expected : {0, 1, -1, INT32_MIN, INT32_MAX})
    {
        // A start value outside the expected list, so a read that does nothing is noticed.
        int32_t v = 12345;
        stream.ReadInt32(&v);
        EXPECT_EQ(v, expected);
    }
    float f = 0;
    stream.ReadInt32(&f);
    EXPECT_EQ(f, -3.25f);
    bool flag = true;
    stream.ReadByte(&flag);
    EXPECT_FALSE(flag);
    std::string read = "unchanged";
    stream.ReadString(&read);
    EXPECT_EQ(read, text);
    // Set again because an empty string must overwrite the target, not leave it alone.
    read = "unchanged";
    stream.ReadString(&read);
    EXPECT_EQ(read, "");
    // Reads "raw" in two steps, the length 3 and then the block, which shows that a string has no
    // other framing.
    uint32_t length = 0;
    stream.ReadInt32(&length);
    char block[3];
    stream.ReadBlock(block, 3);
    EXPECT_EQ(std::string(block, 3), "raw");
    EXPECT_TRUE(stream.IsGood());

    int32_t past = 77;
    stream.ReadInt32(&past);
    EXPECT_EQ(past, 77) << "reading past the end leaves the target unchanged";
    EXPECT_FALSE(stream.IsGood());
}

TEST(SaveStream, DamagedLengthsAreReadErrors)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    // The lengths claim 5 bytes with 2 left and 4294967295 with 3 left; the last case has only two
    // of the four length bytes.
    const Case cases[] = {
        {"length beyond the bytes left", {0x05, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'}},
        {"length cut short", {0x03, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testfiles::TempDir dir;
        testfiles::WriteFile(dir / "s.save", c.bytes);
        QCSaveStream stream;
        ASSERT_TRUE(stream.Open(dir / "s.save"));
        std::string text = "unchanged";
        stream.ReadString(&text);
        EXPECT_EQ(text, "unchanged");
        EXPECT_FALSE(stream.IsGood());
        uint8_t byte = 9;
        stream.ReadByte(&byte);
        EXPECT_EQ(byte, 9) << "a failed stream delivers nothing more";
    }

    testfiles::TempDir dir;
    testfiles::WriteFile(dir / "s.save", Bytes{1, 2, 3});
    QCSaveStream stream;
    ASSERT_TRUE(stream.Open(dir / "s.save"));
    // Four bytes are asked for and three exist. The read is all or nothing, so even the first byte
    // keeps its 9.
    unsigned char block[4] = {9, 9, 9, 9};
    stream.ReadBlock(block, 4);
    EXPECT_EQ(block[0], 9) << "a block beyond the bytes left reads nothing";
    EXPECT_FALSE(stream.IsGood());
}

// Opening does not truncate: writing one byte replaces the first and leaves the other seven. A
// shorter save written over a longer one therefore keeps the old end.
TEST(SaveStream, ReopeningKeepsTheOldTailAndClosedStreamsDoNothing)
{
    testfiles::TempDir dir;
    testfiles::WriteFile(dir / "s.save", Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    {
        QCSaveStream stream;
        ASSERT_TRUE(stream.Open(dir / "s.save"));
        uint8_t byte = 0xAA;
        stream.WriteByte(&byte);
    }
    EXPECT_EQ(testfiles::ReadFile(dir / "s.save"), (Bytes{0xAA, 2, 3, 4, 5, 6, 7, 8}));

    QCSaveStream closed;
    EXPECT_FALSE(closed.IsOpen());
    int32_t value = 5;
    // Without an open file both calls return quietly and value keeps its 5.
    closed.WriteInt32(&value);
    closed.ReadInt32(&value);
    EXPECT_EQ(value, 5);

    QCSaveStream stream;
    // A missing file is created but a missing folder is not. The failed Open leaves the stream
    // closed and ready for another try.
    EXPECT_FALSE(stream.Open(dir / "no-such-folder/s.save"));
    EXPECT_FALSE(stream.IsOpen());
    ASSERT_TRUE(stream.Open(dir / "new.save")) << "a missing file is created";
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(dir / "new.save"));
}
