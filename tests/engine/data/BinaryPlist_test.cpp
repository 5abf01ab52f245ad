/*
 * Checks writing a value tree as a binary property list and reading one back. A file is an
 * eight-byte header, the objects, a table of their offsets and a 32-byte trailer that says how to
 * read the table. The helpers assemble such files by hand, which lets the reader be given layouts
 * the writer does not produce, and take written files apart. Writer tests compare exact bytes;
 * reader tests compare values or the message of the PlistError thrown. Round trips compare with
 * AsRead of the source, since some kinds change on the way: a float comes back as a double.
 */
#include "PlistTestSupport.h"

#include "engine/data/BinaryPlist.h"
#include "engine/data/PlistError.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

using namespace plisttest;
using QEN::PlistError;
using QEN::ReadBinaryPlist;
using QEN::WriteBinaryPlist;

namespace
{
// Gives the low count bytes, most significant first: BigEndian(300, 2) is 01 2C. Higher bytes are
// dropped silently, so the caller must choose a count that holds the value.
Bytes BigEndian(uint64_t value, unsigned count)
{
    Bytes bytes;
    for (unsigned i = count; i-- > 0;)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return bytes;
}

// The parts add up to 32 bytes: six zeros, the two sizes, then three 8-byte numbers for the object
// count, the root's index and the table's offset. The root index is fixed at 0, so the first
// object of an assembled file is its root.
Bytes Trailer(unsigned offsetSize, unsigned refSize, uint64_t count, uint64_t tableOffset)
{
    return Cat({Bytes(6, 0),
                {static_cast<unsigned char>(offsetSize), static_cast<unsigned char>(refSize)},
                BigEndian(count, 8),
                BigEndian(0, 8),
                BigEndian(tableOffset, 8)});
}

// A file made of the given objects, numbered in order, with a correct offset table and trailer.
Bytes Assemble(const std::vector<Bytes>& objects, unsigned offsetSize = 1, unsigned refSize = 1)
{
    // Offsets count from the start of the file, so the first object is at 8. The references inside
    // the objects are the caller's own bytes; refSize goes into the trailer alone and must match
    // them. With offsetSize 1 each object must start below 256, or its table entry would be cut to
    // the low byte.
    Bytes file = TextBytes("bplist00");
    std::vector<uint64_t> offsets;
    for (const Bytes& object : objects)
    {
        offsets.push_back(file.size());
        file.insert(file.end(), object.begin(), object.end());
    }
    const uint64_t tableOffset = file.size();
    for (uint64_t offset : offsets)
    {
        const Bytes entry = BigEndian(offset, offsetSize);
        file.insert(file.end(), entry.begin(), entry.end());
    }
    const Bytes trailer = Trailer(offsetSize, refSize, objects.size(), tableOffset);
    file.insert(file.end(), trailer.begin(), trailer.end());
    return file;
}

gAny Read(const Bytes& bytes)
{
    return ReadBinaryPlist(bytes.data(), bytes.size());
}

// The object bytes of a file whose root is a single scalar.
Bytes ScalarObject(const gAny& value)
{
    const Bytes file = WriteBinaryPlist(value);
    // Cuts off the 8-byte header at the front, and the 32-byte trailer and the offset table at the
    // back. The table is one byte here because a single object at offset 8 needs one entry of one
    // byte; a value with children would leave table bytes in the result.
    return Bytes(file.begin() + 8, file.end() - 32 - 1);
}

// The position counts from the start of the trailer: 6 is the offset size, 7 the reference size, 8
// the object count, 16 the root index and 24 the table offset.
uint64_t TrailerField(const Bytes& file, size_t at, unsigned size)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
        value = value << 8 | file[file.size() - 32 + at + i];
    return value;
}
} // namespace

TEST(BinaryPlistWriter, EmptyDictionaryIs42Bytes)
{
    // The dictionary at offset 8 takes one byte, so the table starts at 9 and the file has 8 + 1 +
    // 1 + 32 = 42 bytes.
    const Bytes expected = Cat({TextBytes("bplist00"), {0xD0}, {0x08}, Trailer(1, 1, 1, 9)});
    const Bytes written = WriteBinaryPlist(gAny(gDictionary{}));
    EXPECT_EQ(written.size(), 42u);
    EXPECT_EQ(written, expected);
}

TEST(BinaryPlistWriter, OneEntryIs50Bytes)
{
    // D1 is a dictionary of one entry whose key is object 1 and value object 2; 51 61 is the
    // string "a" and 10 01 the integer 1. They start at 8, 11 and 13, the table at 15, and 15 + 3
    // + 32 makes 50.
    const Bytes expected = Cat(
        {TextBytes("bplist00"), {0xD1, 0x01, 0x02, 0x51, 0x61, 0x10, 0x01}, {0x08, 0x0B, 0x0D}, Trailer(1, 1, 3, 15)});
    const Bytes written = WriteBinaryPlist(Dict({{"a", Int(1)}}));
    EXPECT_EQ(written.size(), 50u);
    EXPECT_EQ(written, expected);
}

TEST(BinaryPlistWriter, TwoEntriesInPreOrder)
{
    // The entries are given as b, a but written in key order. After D2 come both key references, 1
    // and 2, then both value references, 3 and 4, and the objects follow in that numbering.
    const Bytes written = WriteBinaryPlist(Dict({{"b", Int(2)}, {"a", Int(1)}}));
    const Bytes objects(written.begin() + 8, written.begin() + 8 + 13);
    EXPECT_EQ(objects, Bytes({0xD2, 0x01, 0x02, 0x03, 0x04, 0x51, 0x61, 0x51, 0x62, 0x10, 0x01, 0x10, 0x02}));
}

TEST(BinaryPlistWriter, FifteenEntriesUseALongCount)
{
    // The low half of the marker holds counts up to 14. The value F means that the count follows
    // as an integer object, here 10 0F for 15.
    const Bytes written = WriteBinaryPlist(Sequence("k%02d", 15));
    EXPECT_EQ(Bytes(written.begin() + 8, written.begin() + 11), Bytes({0xDF, 0x10, 0x0F}));
}

TEST(BinaryPlistWriter, ScalarObjects)
{
    struct Case
    {
        gAny value;
        Bytes object;
    };
    // Integers from zero up take the shortest of 1, 2, 4 or 8 bytes, so 255 has one and 256 two;
    // negative ones take eight. Positive zero is the one real here in 4 bytes, while -0.0 keeps
    // its sign in 8 and 0.1f is widened to a double first. A date is written as zero whatever its
    // time. String counts are bytes, so the accented letter counts as two.
    const Case cases[] = {
        {Int(0), {0x10, 0x00}},
        {Int(5), {0x10, 0x05}},
        {Int(255), {0x10, 0xFF}},
        {Int(256), {0x11, 0x01, 0x00}},
        {Int(300), {0x11, 0x01, 0x2C}},
        {Int(65536), {0x12, 0x00, 0x01, 0x00, 0x00}},
        {Int(70000), {0x12, 0x00, 0x01, 0x11, 0x70}},
        {Int(INT_MAX), {0x12, 0x7F, 0xFF, 0xFF, 0xFF}},
        {Int(-1), Cat({{0x13}, Bytes(8, 0xFF)})},
        {Int(INT_MIN), {0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00}},
        {gAny(short(-2)), Cat({{0x13}, Bytes(7, 0xFF), {0xFE}})},
        {gAny(123456789L), {0x12, 0x07, 0x5B, 0xCD, 0x15}},
        {gAny(1LL << 40), {0x13, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {gAny(2147483648LL), {0x12, 0x80, 0x00, 0x00, 0x00}},
        {gAny(0.0), {0x22, 0x00, 0x00, 0x00, 0x00}},
        {gAny(0.0f), {0x22, 0x00, 0x00, 0x00, 0x00}},
        {gAny(0.5), {0x23, 0x3F, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {gAny(-0.0), {0x23, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {gAny(0.1f), {0x23, 0x3F, 0xB9, 0x99, 0x99, 0xA0, 0x00, 0x00, 0x00}},
        // The smallest denormal keeps its 8 bytes: the 4-byte form means a 32-bit float.
        {gAny(5e-324), {0x23, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {gAny(true), {0x09}},
        {gAny(false), {0x08}},
        {gAny(PlistDate{12345.0}), Cat({{0x33}, Bytes(8, 0)})},
        {gAny(""), {0x50}},
        {gAny("abc"), {0x53, 'a', 'b', 'c'}},
        {gAny("caf\xc3\xa9"), {0x55, 'c', 'a', 'f', 0xC3, 0xA9}},
        {gAny(Repeat('x', 15)), Cat({{0x5F, 0x10, 0x0F}, Bytes(15, 'x')})},
        {gAny(Repeat('x', 300)), Cat({{0x5F, 0x11, 0x01, 0x2C}, Bytes(300, 'x')})},
        {Data({}), {0x40}},
        {Data({1, 2}), {0x42, 0x01, 0x02}},
        {List({}), {0xA0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScalarObject(c.value), c.object) << c.value.TypeName();
}

TEST(BinaryPlistWriter, ReferenceAndOffsetSizes)
{
    struct Case
    {
        std::string fixture;
        uint64_t objects;
        unsigned offsetSize;
        unsigned refSize;
    };
    // Reference size is the bytes needed for N - 1; offset size those for the largest offset (not rounded).
    const Case cases[] = {
        {"ours-n256", 256, 2, 1},
        {"ours-n257", 257, 2, 2},
        {"ours-many", 601, 2, 2},
        {"ours-large", 9, 3, 1},
    };
    for (const Case& c : cases)
    {
        const Bytes written = WriteBinaryPlist(Ours(c.fixture));
        EXPECT_EQ(QEN::CountPlistObjects(Ours(c.fixture)), c.objects) << c.fixture;
        EXPECT_EQ(TrailerField(written, 8, 8), c.objects) << c.fixture;
        EXPECT_EQ(TrailerField(written, 6, 1), c.offsetSize) << c.fixture;
        EXPECT_EQ(TrailerField(written, 7, 1), c.refSize) << c.fixture;
        EXPECT_EQ(TrailerField(written, 16, 8), 0u) << c.fixture;
        // The table ends where the trailer begins, so its start follows from the file size. For
        // the 42-byte empty dictionary that is 42 - 32 - 1 = 9.
        EXPECT_EQ(TrailerField(written, 24, 8), written.size() - 32 - c.objects * c.offsetSize) << c.fixture;
    }
}

// plistlib writes these files; ours must be byte for byte the same.
TEST(BinaryPlistWriter, MatchesPlistlibFiles)
{
    for (const char* name : {"empty", "one", "two", "fifteen", "mixed", "medium"})
        EXPECT_EQ(WriteBinaryPlist(Identical(name)), ReadFixture(std::string(name) + ".bplist")) << name;
}

// tools/plist_fixtures.py check confirms that plistlib reads these files to the same values.
TEST(BinaryPlistWriter, FilesCheckedByPlistlib)
{
    for (const char* name : {"ours-kinds", "ours-many", "ours-n256", "ours-n257", "ours-large"})
        ExpectFixtureBytes(std::string(name) + ".bplist", WriteBinaryPlist(Ours(name)));
}

TEST(BinaryPlistWriter, UnserializableKinds)
{
    struct Case
    {
        gAny value;
        std::string message;
    };
    // The unsigned kind is refused although the signed integer kinds are written. An unsupported
    // value fails the whole write, whether it is the root or sits inside a container.
    const Case cases[] = {
        {Dict({{"u", gAny(1u)}}), "Plist Error: Can't serialize type unsigned int"},
        {List({gAny()}), "Plist Error: Can't serialize type void"},
        {gAny(), "Plist Error: Can't serialize type void"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf<PlistError>([&] { WriteBinaryPlist(c.value); }), c.message);
}

TEST(BinaryPlistReader, RoundTripsEveryKind)
{
    for (const char* name : {"ours-kinds", "ours-many", "ours-n256", "ours-n257", "ours-large"})
    {
        const gAny value = Ours(name);
        const gAny read = Read(WriteBinaryPlist(value));
        EXPECT_TRUE(SameValue(read, AsRead(value))) << name;
    }
    const gDictionary kinds = Read(WriteBinaryPlist(Ours("ours-kinds"))).As<gDictionary>();
    EXPECT_EQ(kinds.at("ints").As<gArray>()[7].As<int>(), INT_MIN);
    EXPECT_EQ(kinds.at("ints").As<gArray>()[8].ToString(), "-1");
    EXPECT_EQ(kinds.at("floats").As<gArray>()[1].As<double>(), static_cast<double>(0.1f));
    EXPECT_EQ(kinds.at("doubles").As<gArray>()[1].As<double>(), 0.0);
    EXPECT_EQ(kinds.at("date").As<PlistDate>().time, 0.0);
    EXPECT_EQ(kinds.at("strings").As<gArray>()[1].ToString(), "");
}

TEST(BinaryPlistReader, FourByteIntegerIsSigned)
{
    const gAny read = Read(Assemble({{0xA1, 0x01}, {0x12, 0x80, 0x00, 0x00, 0x00}}));
    EXPECT_EQ(read.As<gArray>()[0].As<int>(), INT_MIN);
    // One- and two-byte integers are unsigned.
    const gAny small = Read(Assemble({{0xA2, 0x01, 0x02}, {0x10, 0xFF}, {0x11, 0xFF, 0xFF}}));
    EXPECT_EQ(small.As<gArray>()[0].As<int>(), 255);
    EXPECT_EQ(small.As<gArray>()[1].As<int>(), 65535);
}

TEST(BinaryPlistReader, FourByteRealIsAFloat)
{
    // 3F 00 00 00 is 0.5 as a 32-bit float. The value has to be widened when read, since
    // As<double> would throw on a stored float.
    const gAny read = Read(Assemble({{0xA2, 0x01, 0x02}, {0x22, 0x3F, 0x00, 0x00, 0x00}, {0x22, 0, 0, 0, 0}}));
    EXPECT_EQ(read.As<gArray>()[0].As<double>(), 0.5);
    EXPECT_EQ(read.As<gArray>()[1].As<double>(), 0.0);
}

TEST(BinaryPlistReader, ReadsPlistlibFiles)
{
    const Bytes file = ReadFixture("kinds.bplist");
    const gDictionary kinds = Read(file).As<gDictionary>();
    EXPECT_EQ(kinds.at("int").As<int>(), 5);
    EXPECT_EQ(kinds.at("int").ToString(), "5");
    EXPECT_EQ(kinds.at("wide").As<int>(), 5); // the low 32 bits of 2^40 + 5
    EXPECT_EQ(kinds.at("neg").As<int>(), -3);
    // Whatever the key says, the value is not clamped: 99999999999 is 23 * 2^32 + 1215752191, and
    // that remainder is what is read.
    EXPECT_EQ(kinds.at("clamped").As<int>(), static_cast<int>(99999999999LL & 0xFFFFFFFF));
    EXPECT_EQ(kinds.at("real").As<double>(), 0.1);
    // Integers are read with a text function, reals and strings without one, so the text here is
    // empty although the value is not.
    EXPECT_EQ(kinds.at("real").ToString(), "");
    EXPECT_EQ(kinds.at("when").As<PlistDate>().time, 0.0);
    EXPECT_EQ(kinds.at("data").As<gData>().size(), 40u);
    EXPECT_EQ(kinds.at("data").As<gData>()[39], 39);
    EXPECT_EQ(kinds.at("text").As<std::string>(), "plain ascii");
    EXPECT_EQ(kinds.at("text").ToString(), "");
    EXPECT_TRUE(SameValue(kinds.at("list"), List({Int(1), List({Int(2), List({Int(3)})})})));
    EXPECT_TRUE(kinds.at("dict").As<gDictionary>().at("inner").As<bool>());

    // plistlib writes each repeated value once and refers to it from every place.
    const gAny shared = Read(ReadFixture("shared.bplist"));
    EXPECT_TRUE(SameValue(
        shared,
        Dict({{"a", Int(5)}, {"b", Int(5)}, {"c", gAny("x")}, {"d", List({gAny("x"), gAny("x")})}, {"e", gAny("a")}})));
    for (const char* name : {"empty", "one", "two", "fifteen", "mixed", "medium"})
        EXPECT_TRUE(SameValue(Read(ReadFixture(std::string(name) + ".bplist")), AsRead(Identical(name)))) << name;
}

TEST(BinaryPlistReader, RefusesDamagedAndUnsupportedData)
{
    const std::string outOfBounds = "Out of bounds getRange";
    const std::string unsupported = "This type is not supported";
    const Bytes one = WriteBinaryPlist(Dict({{"a", Int(1)}}));
    // Overwrites bytes of the 50-byte file at a distance from its end, keeping the size. Distance
    // 8 is the table offset, 25 the reference size, 26 the offset size, and 35 the first table
    // entry, which locates the root.
    auto patched = [&](size_t fromEnd, const Bytes& bytes)
    {
        Bytes file = one;
        std::copy(bytes.begin(), bytes.end(), file.end() - fromEnd);
        return file;
    };
    Bytes deep;
    {
        // Each array holds the next object, down to an empty dictionary at index 300. Indexes
        // above 255 need two-byte references, and 300 objects of three bytes push the offsets past
        // 255 as well.
        std::vector<Bytes> objects;
        for (int i = 0; i < 300; ++i)
            objects.push_back({0xA1, static_cast<unsigned char>((i + 1) >> 8), static_cast<unsigned char>(i + 1)});
        objects.push_back({0xD0});
        deep = Assemble(objects, 2, 2);
    }
    Bytes expanding;
    {
        // 60 levels of [next, next]: 2^60 values if the shared references were followed without a bound.
        std::vector<Bytes> objects;
        // The references go forward only, so there is no cycle to detect, and 60 levels stay
        // within the nesting limit: the size limit has to stop this one. The last object starts at
        // 8 + 60 * 3 = 188, so one-byte offsets are enough.
        for (int i = 0; i < 60; ++i)
            objects.push_back({0xA2, static_cast<unsigned char>(i + 1), static_cast<unsigned char>(i + 1)});
        objects.push_back({0x10, 0x01});
        expanding = Assemble(objects);
    }
    // The label is printed on failure, because many cases share one message. The huge counts and
    // offsets matter for the arithmetic: multiplied by a reference size or added to a position,
    // they could wrap round to a small number that seems to fit.
    struct Case
    {
        const char* what;
        Bytes file;
        std::string message;
    };
    // A trailer is taken as the last 32 bytes. With one byte cut off, that window starts one byte
    // early and a zero lands where the offset size belongs, hence that message instead of the
    // bounds one. The empty table case puts the table offset at the trailer's start, leaving no
    // room for an entry.
    const Case cases[] = {
        {"header only", TextBytes("bplist00"), outOfBounds},
        {"shorter than the trailer", Cat({TextBytes("bplist00"), Bytes(20, 0)}), outOfBounds},
        {"truncated trailer", Bytes(one.begin(), one.end() - 1), "Plist: unsupported offset size"},
        {"offset table beyond the data", patched(8, BigEndian(1000, 8)), outOfBounds},
        {"offset table inside the trailer", patched(8, BigEndian(one.size() - 16, 8)), outOfBounds},
        {"huge offset table offset", patched(8, BigEndian(UINT64_MAX, 8)), outOfBounds},
        {"empty offset table", patched(8, BigEndian(one.size() - 32, 8)), outOfBounds},
        {"offset size 0", patched(26, {0}), "Plist: unsupported offset size"},
        {"offset size 9", patched(26, {9}), "Plist: unsupported offset size"},
        {"reference size 0", patched(25, {0}), "Plist: unsupported reference size"},
        {"reference size 9", patched(25, {9}), "Plist: unsupported reference size"},
        {"offset beyond the object table", patched(35, {0x40}), outOfBounds},
        {"reference beyond the offset table", Assemble({{0xA1, 0x05}}), outOfBounds},
        {"array holding itself", Assemble({{0xA1, 0x00}}), "Plist: object references form a cycle"},
        {"cycle through a dictionary", Assemble({{0xD1, 0x01, 0x02}, {0x51, 'a'}, {0xA1, 0x00}}),
         "Plist: object references form a cycle"},
        {"huge data count", Assemble({{0x4F, 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), outOfBounds},
        {"huge array count", Assemble({{0xAF, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}), outOfBounds},
        {"huge dictionary count", Assemble({{0xDF, 0x12, 0x7F, 0xFF, 0xFF, 0xFF}}), outOfBounds},
        {"string count beyond the data", Assemble({{0x5F, 0x10, 0x40, 'a'}}), outOfBounds},
        {"short string", Assemble({{0x55, 'a', 'b'}}), outOfBounds},
        {"count that is not an integer", Assemble({{0x5F, 0x51, 'a'}}), "Plist: object count is not an integer"},
        {"truncated date", Assemble({{0x33, 0, 0, 0}}), outOfBounds},
        {"truncated integer", Assemble({{0x13, 0, 0}}), outOfBounds},
        {"null", Assemble({{0x00}}), "Plist: null byte encountered, unsure how to parse"},
        {"fill", Assemble({{0x0F}}), "Plist: fill byte encountered, unsure how to parse"},
        {"unknown simple marker", Assemble({{0x05}}), "Plist: unknown header \x05"},
        {"16-byte integer", Assemble({Cat({{0x14}, Bytes(16, 0)})}),
         "Plist: integers of 16 bytes or more are not supported"},
        {"2-byte real", Assemble({{0x21, 0, 0}}), "Plist: reals of this size are not supported"},
        {"UTF-16 string", Assemble({{0x61, 0x00, 'a'}}), unsupported},
        {"UID", Assemble({{0x80, 0x01}}), unsupported},
        {"set", Assemble({{0xC0}}), unsupported},
        {"marker 0xF0", Assemble({{0xF0}}), unsupported},
        {"integer key", Assemble({{0xD1, 0x01, 0x01}, {0x10, 0x01}}),
         "Error parsing dictionary.  Key can't be parsed as a string"},
        {"nesting 300 deep", deep, "Plist: nesting is too deep"},
        {"shared references expanding", expanding, "Plist: data expands beyond the size limit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf<PlistError>([&] { Read(c.file); }), c.message) << c.what;

    // With no bytes at all there is no room for a trailer, so this fails like any other file that
    // is too short.
    EXPECT_EQ(ErrorOf<PlistError>([] { ReadBinaryPlist(nullptr, 0); }), outOfBounds);
    EXPECT_EQ(ErrorOf<PlistError>([] { Read(ReadFixture("unicode.bplist")); }), unsupported);
    EXPECT_EQ(ErrorOf<PlistError>([] { Read(ReadFixture("int128.bplist")); }),
              "Plist: integers of 16 bytes or more are not supported");
}

TEST(BinaryPlistReader, RepeatedKeyKeepsTheLaterValue)
{
    // Both key references name object 1, the string "a", and the value references name objects 2
    // and 3. The entries are taken in order, so 1 is stored first and then replaced by 2.
    const gAny read = Read(Assemble({{0xD2, 0x01, 0x01, 0x02, 0x03}, {0x51, 'a'}, {0x10, 0x01}, {0x10, 0x02}}));
    EXPECT_TRUE(SameValue(read, Dict({{"a", Int(2)}})));
}

TEST(BinaryPlistReader, RootNeedNotBeADictionary)
{
    // The loader, not the reader, insists on a dictionary.
    EXPECT_TRUE(SameValue(Read(Assemble({{0x09}})), gAny(true)));
}
