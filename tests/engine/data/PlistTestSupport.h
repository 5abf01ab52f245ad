// Fixture files, value builders and deep comparison shared by the property-list tests.
#pragma once

#include "tests/engine/resources/TestFiles.h"

#include "engine/data/Any.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace plisttest
{
using QEN::gAny;
using QEN::gArray;
using QEN::gData;
using QEN::gDictionary;
using testfiles::Bytes;
using testfiles::ReadFile;
using testfiles::TempDir;
using testfiles::WriteFile;

inline std::string FixturePath(const std::string& name)
{
    const char* root = std::getenv("QEN_SOURCE_DIR");
    return std::string(root ? root : ".") + "/tests/engine/data/fixtures/" + name;
}

inline Bytes ReadFixture(const std::string& name)
{
    EXPECT_TRUE(std::ifstream(FixturePath(name)).good()) << "missing fixture " << name;
    return ReadFile(FixturePath(name));
}

// Our writer's fixtures are remade with QEN_WRITE_FIXTURES=1 (then checked with tools/plist_fixtures.py check).
inline void WriteFixtureIfAsked(const std::string& name, const Bytes& bytes)
{
    if (std::getenv("QEN_WRITE_FIXTURES"))
        WriteFile(FixturePath(name), bytes);
}

inline void ExpectFixtureBytes(const std::string& name, const Bytes& bytes)
{
    WriteFixtureIfAsked(name, bytes);
    EXPECT_EQ(ReadFixture(name), bytes) << name;
}

inline Bytes TextBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

inline Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline gAny Dict(std::initializer_list<std::pair<const std::string, gAny>> entries)
{
    return gAny(gDictionary(entries));
}

inline gAny List(std::initializer_list<gAny> elements)
{
    return gAny(gArray(elements));
}

inline gAny Data(const Bytes& bytes)
{
    return gAny(gData(bytes));
}

inline gAny Int(int value)
{
    return gAny(value, &QEN::gAnyToString<int>);
}

inline std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

inline std::string Format(const char* format, int i)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, i);
    return text;
}

inline gAny Sequence(const char* keyFormat, int count)
{
    gDictionary entries;
    for (int i = 0; i < count; ++i)
        entries[Format(keyFormat, i)] = Int(i);
    return gAny(entries);
}

// The values of tools/plist_fixtures.py, built as the engine holds them.
inline gAny Identical(const std::string& name)
{
    if (name == "empty")
        return gAny(gDictionary{});
    if (name == "one")
        return Dict({{"a", Int(1)}});
    if (name == "two")
        return Dict({{"a", Int(1)}, {"b", Int(2)}});
    if (name == "fifteen")
        return Sequence("k%02d", 15);
    if (name == "mixed")
        return Dict({{"alpha", Int(1)},
                     {"beta", Int(-7)},
                     {"count", Int(300)},
                     {"big", Int(70000)},
                     {"max", Int(INT_MAX)},
                     {"min", Int(INT_MIN)},
                     {"wide", gAny(1LL << 40)},
                     {"greeting", gAny("hello")},
                     {"long_text", gAny("fifteen chars!!")},
                     {"on", gAny(true)},
                     {"off", gAny(false)},
                     {"ratio", gAny(0.25)},
                     {"blob", Data({0, 1, 2})},
                     {"list", List({Int(10), gAny("x"), List({Int(11)}), gAny(gDictionary{})})},
                     {"sub", Dict({{"k", Int(12)}, {"when", gAny(PlistDate{})}})},
                     {"nothing", gAny("")}});
    gDictionary entries;
    for (int i = 0; i < 40; ++i)
        entries[Format("key_%02d", i)] = gAny(Format("value number %02d of the medium fixture", i));
    return gAny(entries);
}

inline gAny Ours(const std::string& name)
{
    if (name == "ours-kinds")
    {
        Bytes twenty, threeHundred;
        for (int i = 0; i < 20; ++i)
            twenty.push_back(static_cast<unsigned char>(i));
        for (int i = 0; i < 300; ++i)
            threeHundred.push_back(static_cast<unsigned char>(i % 256));
        return Dict({
            {"bools", List({gAny(true), gAny(false)})},
            {"ints",
             List({Int(0), Int(1), Int(255), Int(256), Int(65535), Int(65536), Int(INT_MAX), Int(INT_MIN), Int(-1)})},
            {"short", gAny(short(-2))},
            {"long", gAny(123456789L)},
            {"wide", List({gAny(1LL << 40), gAny(-(1LL << 40))})},
            {"floats", List({gAny(0.5f), gAny(0.1f)})},
            {"doubles", List({gAny(0.1), gAny(0.0), gAny(-2.5), gAny(1e300)})},
            {"strings",
             List({gAny(""), gAny("abc"), gAny("fourteen chars"), gAny("fifteen chars!!"), gAny(Repeat('s', 300))})},
            {"data", List({Data({}), Data(twenty), Data(threeHundred)})},
            {"date", gAny(PlistDate{})},
            {"nested", Dict({{"empty_list", List({})},
                             {"empty_dict", gAny(gDictionary{})},
                             {"deep", List({List({List({Dict({{"x", Int(7)}})})})})}})},
            {"repeat_a", Int(7)},
            {"repeat_b", Int(7)},
        });
    }
    if (name == "ours-many")
        return Sequence("k%03d", 300);
    if (name == "ours-n256")
    {
        gAny value = Sequence("k%03d", 126);
        value.As<gDictionary>()["last"] = List({Int(1)});
        return value;
    }
    if (name == "ours-n257")
        return Sequence("k%03d", 128);
    Bytes large;
    for (int i = 0; i < 65600; ++i)
        large.push_back(static_cast<unsigned char>(i % 251));
    return Dict({{"a", Data(large)}, {"b", gAny("after")}, {"c", List({Int(1), Int(2)})}});
}

// What the reader makes of a written value: integers become int, floats double.
inline gAny AsRead(const gAny& value)
{
    if (value.Is<short>())
        return Int(value.As<short>());
    if (value.Is<long>())
        return Int(static_cast<int>(value.As<long>()));
    if (value.Is<long long>())
        return Int(static_cast<int>(static_cast<uint32_t>(value.As<long long>())));
    if (value.Is<float>())
        return gAny(static_cast<double>(value.As<float>()));
    if (value.Is<gArray>())
    {
        gArray elements;
        for (const gAny& element : value.As<gArray>())
            elements.push_back(AsRead(element));
        return gAny(elements);
    }
    if (value.Is<gDictionary>())
    {
        gDictionary entries;
        for (const auto& entry : value.As<gDictionary>())
            entries[entry.first] = AsRead(entry.second);
        return gAny(entries);
    }
    return value;
}

// Same kinds and values, deeply; reals compare bit for bit.
inline bool SameValue(const gAny& a, const gAny& b)
{
    if (a.type() != b.type())
        return false;
    if (a.empty())
        return true;
    if (a.Is<bool>())
        return a.As<bool>() == b.As<bool>();
    if (a.Is<int>())
        return a.As<int>() == b.As<int>();
    if (a.Is<unsigned>())
        return a.As<unsigned>() == b.As<unsigned>();
    if (a.Is<short>())
        return a.As<short>() == b.As<short>();
    if (a.Is<long>())
        return a.As<long>() == b.As<long>();
    if (a.Is<long long>())
        return a.As<long long>() == b.As<long long>();
    if (a.Is<float>())
        return std::memcmp(&a.As<float>(), &b.As<float>(), sizeof(float)) == 0;
    if (a.Is<double>())
        return std::memcmp(&a.As<double>(), &b.As<double>(), sizeof(double)) == 0;
    if (a.Is<std::string>())
        return a.As<std::string>() == b.As<std::string>();
    if (a.Is<gData>())
        return a.As<gData>() == b.As<gData>();
    if (a.Is<PlistDate>())
        return a.As<PlistDate>().time == b.As<PlistDate>().time;
    if (a.Is<gArray>())
    {
        const gArray &x = a.As<gArray>(), &y = b.As<gArray>();
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!SameValue(x[i], y[i]))
                return false;
        return true;
    }
    if (a.Is<gDictionary>())
    {
        const gDictionary &x = a.As<gDictionary>(), &y = b.As<gDictionary>();
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !SameValue(i->second, j->second))
                return false;
        return true;
    }
    return false;
}

// Runs f and answers the message of the exception of type E it throws ("" when none).
template <typename E, typename F> std::string ErrorOf(F&& f)
{
    try
    {
        f();
    }
    catch (const E& error)
    {
        return error.what();
    }
    return std::string();
}
} // namespace plisttest
