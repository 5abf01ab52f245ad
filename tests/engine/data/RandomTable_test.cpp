/*
 * Checks weighted picks from an XML table by fixing the clock, since the time in seconds seeds the
 * draw. A table is loaded with a fake clock, the test writes the wanted second to the shared
 * g_now, and PickType then draws r and walks the entries. A pick therefore depends on g_now at the
 * moment of the call, and the last test leaves the real clock in place.
 */
#include "engine/data/RandomTable.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace
{
// Calendar seconds whose seed (seconds x 1000) makes the table draw the given r.
constexpr int64_t kDrawZero = 1700082904;          // r = 0
constexpr int64_t kDrawPoint3 = 1700172552;        // r = 0.299992383
// r is a 16-bit number over 65535, so exactly 0.5 cannot be drawn; 32767 / 65535 here and 32768 /
// 65535 in the next constant are its nearest neighbours.
constexpr int64_t kDrawBelowHalf = 1700049524;     // r = 0.499992371
constexpr int64_t kDrawAboveHalf = 1700008038;     // r = 0.500007629
constexpr int64_t kDrawThreeQuarters = 1700107700; // r = 0.749996185
constexpr int64_t kDrawOne = 1700165876;           // r = 1

int64_t g_now = 0;
int64_t FakeClock()
{
    return g_now;
}

QCRandomTable LoadTable(const char* xml)
{
    // doc is destroyed on return, so the picks made later rely on a table that no longer needs the
    // XML.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml));
    QCRandomTable table;
    EXPECT_TRUE(table.Load(doc.first_child()));
    table.SetClock(&FakeClock);
    return table;
}

TEST(RandomTable, DrawsAreSeededFromTheClockInThousands)
{
    // The figures above follow from seeding with seconds x 1000, wrapping at 32 bits.
    const struct
    {
        int64_t seconds;
        float r;
    } cases[] = {{kDrawZero, 0.0f}, {kDrawBelowHalf, 0.499992371f}, {kDrawOne, 1.0f}};
    for (const auto& test : cases)
    {
        // For kDrawZero the product wraps to 3570822080; the generator's next state is 60447,
        // whose upper 16 bits are 0, so r is 0.
        QCRandom generator(static_cast<uint32_t>(test.seconds) * 1000u);
        EXPECT_EQ(test.r, generator.RangeFloat(0.0f, 1.0f));
    }
}

TEST(RandomTable, PicksTheFirstEntryWhoseRunningSumExceedsTheDraw)
{
    struct Case
    {
        const char* name;
        const char* xml;
        int64_t now;
        const char* expected;
    };
    const char* halves = "<bonuses><b type='a' probability='0.5'/><b type='b' probability='0.5'/></bonuses>";
    const char* short_ = "<bonuses><b type='a' probability='0.3'/><b type='b' probability='0.3'/></bonuses>";
    // At r 0 a running sum of 0 does not exceed the draw, so the zero entry is passed over even
    // though it comes first.
    const char* zeroFirst = "<bonuses><b type='z' probability='0'/><b type='a' probability='1'/></bonuses>";
    const Case cases[] = {
        {"halves, r 0", halves, kDrawZero, "a"},
        {"halves, r below 0.5", halves, kDrawBelowHalf, "a"},
        {"halves, r above 0.5", halves, kDrawAboveHalf, "b"},
        {"halves, r 1: the sum never exceeds 1", halves, kDrawOne, ""},
        {"sum 0.6, r 0.3", short_, kDrawPoint3, "a"},
        {"sum 0.6, r 0.5", short_, kDrawAboveHalf, "b"},
        {"sum 0.6, r 0.75 falls in the remaining share", short_, kDrawThreeQuarters, ""},
        {"zero probability first, r 0", zeroFirst, kDrawZero, "a"},
        {"empty table", "<bonuses/>", kDrawZero, ""},
        {"empty table, r 1", "<bonuses/>", kDrawOne, ""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        QCRandomTable table = LoadTable(test.xml);
        g_now = test.now;
        EXPECT_EQ(test.expected, table.PickType());
    }
}

TEST(RandomTable, PicksWithinOneSecondAgree)
{
    QCRandomTable table = LoadTable("<t><b type='a' probability='0.5'/><b type='b' probability='0.5'/></t>");
    g_now = kDrawBelowHalf;
    EXPECT_EQ("a", table.PickType());
    EXPECT_EQ("a", table.PickType());
    g_now = kDrawAboveHalf;
    EXPECT_EQ("b", table.PickType());
    EXPECT_EQ("b", table.PickType());
}

TEST(RandomTable, LoadReplacesEntriesAndReadsMissingAttributesAsEmpty)
{
    pugi::xml_document first;
    ASSERT_TRUE(first.load_string("<t><b type='x' probability='1'/></t>"));
    pugi::xml_document second;
    ASSERT_TRUE(second.load_string("<t><anything/>text<b type='b' probability='0.5'/></t>"));

    QCRandomTable table;
    table.SetClock(&FakeClock);
    ASSERT_TRUE(table.Load(first.child("t")));
    g_now = kDrawThreeQuarters;
    EXPECT_EQ("x", table.PickType());

    ASSERT_TRUE(table.Load(second.child("t")));
    EXPECT_EQ("", table.PickType()); // x is gone; 0 + 0.5 does not exceed 0.75
    g_now = kDrawZero;
    EXPECT_EQ("b", table.PickType()); // the attribute-less entry has probability 0
}

TEST(RandomTable, WallClockByDefault)
{
    pugi::xml_document doc;
    // The largest draw is 1, so a probability of 2 wins at any real time and the test does not
    // depend on when it runs.
    ASSERT_TRUE(doc.load_string("<t><b type='always' probability='2'/></t>"));
    QCRandomTable table;
    table.Load(doc.child("t"));
    EXPECT_EQ("always", table.PickType());
}
} // namespace
