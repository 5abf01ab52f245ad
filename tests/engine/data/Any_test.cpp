/*
 * Checks the value type that holds property list data: which reads succeed, what text it gives and
 * what a copy takes along. A value pairs its content with an optional text function. As hands out
 * the content for the exact stored type and throws for another, while ToString goes through the
 * function and gives an empty string when there is none. Copying and assignment must therefore
 * carry both parts together. The tests share no state and can run in any order.
 */
#include "PlistTestSupport.h"

#include "engine/data/Any.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plisttest;
using QEN::gAnyToString;

TEST(Any, DefaultValueIsEmptyWithEmptyText)
{
    gAny value;
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(value.ToString(), "");
    // The string starts as "old", so the overload must not hand back what was there before.
    std::string out = "old";
    EXPECT_EQ(value.ToString(out), "");
    EXPECT_EQ(value.TypeName(), "void");
    EXPECT_THROW(value.As<int>(), boost::bad_any_cast);
}

// Every kind is readable as itself only: no integer is readable as another integer kind or as a real.
TEST(Any, EachKindIsReadableOnlyAsItself)
{
    // This list and the readers below run in parallel: reader i asks for the type of value i. A
    // literal such as "text" is stored as std::string, which is why the string reader matches it.
    const std::vector<gAny> values = {
        gAny(true),
        gAny(short(1)),
        gAny(1),
        gAny(1u),
        gAny(1L),
        gAny(1LL),
        gAny(1.0f),
        gAny(1.0),
        gAny("text"),
        gAny(gData{1}),
        gAny(PlistDate{0.0}),
        gAny(gArray{}),
        gAny(gDictionary{}),
    };
    const std::vector<std::function<void(const gAny&)>> readers = {
        [](const gAny& v) { v.As<bool>(); },        [](const gAny& v) { v.As<short>(); },
        [](const gAny& v) { v.As<int>(); },         [](const gAny& v) { v.As<unsigned>(); },
        [](const gAny& v) { v.As<long>(); },        [](const gAny& v) { v.As<long long>(); },
        [](const gAny& v) { v.As<float>(); },       [](const gAny& v) { v.As<double>(); },
        [](const gAny& v) { v.As<std::string>(); }, [](const gAny& v) { v.As<gData>(); },
        [](const gAny& v) { v.As<PlistDate>(); },   [](const gAny& v) { v.As<gArray>(); },
        [](const gAny& v) { v.As<gDictionary>(); },
    };
    // Both lists are indexed up to their own sizes, so a kind added to one must be added at the
    // same place in the other.
    ASSERT_EQ(values.size(), readers.size());
    for (size_t kind = 0; kind < values.size(); ++kind)
        for (size_t reader = 0; reader < readers.size(); ++reader)
        {
            if (kind == reader)
                EXPECT_NO_THROW(readers[reader](values[kind])) << values[kind].TypeName();
            else
                EXPECT_THROW(readers[reader](values[kind]), boost::bad_any_cast)
                    << values[kind].TypeName() << " read by reader " << reader;
        }
}

TEST(Any, TextFunctions)
{
    struct Case
    {
        gAny value;
        std::string text;
    };
    // Reals are printed with six significant digits: 3.14159265 gives 3.14159, and 1000000.0 needs
    // seven digits before the point, so it turns into 1e+06.
    const Case cases[] = {
        {gAny(-12, &gAnyToString<int>), "-12"},
        {gAny(0, &gAnyToString<int>), "0"},
        {gAny(4000000000u, &gAnyToString<unsigned>), "4000000000"},
        {gAny(true, &gAnyToString<bool>), "1"},
        {gAny(false, &gAnyToString<bool>), "0"},
        {gAny(2.5f, &gAnyToString<float>), "2.5"},
        {gAny(1.0f / 3.0f, &gAnyToString<float>), "0.333333"},
        {gAny(1.5f, &gAnyToString<float>), "1.5"},
        {gAny(3.14159265, &gAnyToString<double>), "3.14159"},
        {gAny(1000000.0, &gAnyToString<double>), "1e+06"},
        {gAny(std::string("caf\xc3\xa9"), &gAnyToString<std::string>), "caf\xc3\xa9"},
        // Without a text function every kind has the empty text.
        {gAny(7), ""},
        {gAny(2.5), ""},
        {gAny("text"), ""},
        {gAny(true), ""},
        {gAny(gDictionary{}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.ToString(), c.text) << c.value.TypeName();
}

TEST(Any, CopyOfDictionaryIsDeepAndKeepsTextFunctions)
{
    gAny source = Dict({{"n", Int(1)}, {"inner", Dict({{"s", gAny("a")}})}});
    gAny copy = source;
    copy.As<gDictionary>()["n"] = Int(2);
    copy.As<gDictionary>()["inner"].As<gDictionary>()["s"] = gAny("b");
    // Indexing with a new key inserts it, here into the copy, so the original must still have two
    // entries.
    copy.As<gDictionary>()["added"] = gAny(true);

    const gDictionary& original = source.As<gDictionary>();
    EXPECT_EQ(original.size(), 2u);
    EXPECT_EQ(original.at("n").As<int>(), 1);
    EXPECT_EQ(original.at("n").ToString(), "1");
    EXPECT_EQ(original.at("inner").As<gDictionary>().at("s").As<std::string>(), "a");
    EXPECT_EQ(copy.As<gDictionary>().at("n").ToString(), "2");
}

TEST(Any, AssignmentTakesContentAndTextFunction)
{
    gAny target(std::string("old"), &gAnyToString<std::string>);
    target = gAny(5, &gAnyToString<int>);
    EXPECT_EQ(target.As<int>(), 5);
    EXPECT_EQ(target.ToString(), "5");
    // The new value has no text function, so the one for int must go too; kept, it would be
    // applied to a double.
    target = gAny(2.0);
    EXPECT_EQ(target.GetTextFunction(), nullptr);
    EXPECT_EQ(target.ToString(), "");
}

TEST(Any, TypeNames)
{
    EXPECT_EQ(gAny(1u).TypeName(), "unsigned int");
    EXPECT_EQ(gAny(1).TypeName(), "int");
    EXPECT_EQ(gAny(1LL).TypeName(), "long long");
}
