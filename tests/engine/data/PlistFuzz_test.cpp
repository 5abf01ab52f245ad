// Random damage to valid property lists: every input must give a value or an error, never a crash.
#include "PlistTestSupport.h"

#include "engine/data/BinaryPlist.h"
#include "engine/data/PlistError.h"
#include "engine/data/XmlPlist.h"

#include <gtest/gtest.h>

#include <random>

using namespace plisttest;

namespace
{
constexpr int kIterations = 20000;

const unsigned char kInteresting[] = {0x00, 0x01, 0x08, 0x0F, 0x10, 0x13, 0x14, 0x22, 0x23, 0x33, 0x4F, 0x5F,
                                      0x6F, 0x7F, 0x80, 0xA1, 0xAF, 0xD1, 0xDF, 0xFF, '<',  '>',  '/'};

void Mutate(Bytes& bytes, std::mt19937& random)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits && !bytes.empty(); ++e)
    {
        switch (pick(7))
        {
        case 0:
            bytes[pick(bytes.size())] = static_cast<unsigned char>(pick(256));
            break;
        case 1:
            bytes[pick(bytes.size())] = kInteresting[pick(sizeof(kInteresting))];
            break;
        case 2:
            // The trailer and the offset table sit at the end.
            bytes[bytes.size() - 1 - pick(std::min<size_t>(bytes.size(), 48))] = static_cast<unsigned char>(pick(256));
            break;
        case 3:
            bytes.resize(pick(bytes.size()));
            break;
        case 4:
            bytes.insert(bytes.begin() + static_cast<long>(pick(bytes.size() + 1)),
                         static_cast<unsigned char>(pick(256)));
            break;
        case 5:
            bytes.erase(bytes.begin() + static_cast<long>(pick(bytes.size())));
            break;
        default:
        {
            const size_t from = pick(bytes.size());
            const size_t length = std::min(bytes.size() - from, 1 + pick(16));
            const size_t to = pick(bytes.size() - length + 1);
            std::copy(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + length),
                      bytes.begin() + static_cast<long>(to));
            break;
        }
        }
    }
}

std::vector<Bytes> Seeds()
{
    std::vector<Bytes> seeds;
    for (const char* name : {"ours-kinds", "ours-n257"})
        seeds.push_back(QEN::WriteBinaryPlist(Ours(name)));
    for (const char* name : {"kinds.bplist", "shared.bplist", "mixed.bplist", "fifteen.bplist", "kinds.plist"})
        seeds.push_back(ReadFixture(name));
    const std::string xml = "<plist><dict><key>a</key><integer>5</integer><key>b</key><array><true/><real>0.5</real>"
                            "<data>TWFu</data><uinteger>7</uinteger></array><key>c</key><dict/></dict></plist>";
    seeds.emplace_back(xml.begin(), xml.end());
    return seeds;
}
} // namespace

TEST(PlistFuzz, DamagedInputGivesAValueOrAnError)
{
    const std::vector<Bytes> seeds = Seeds();
    std::mt19937 random(20240517);
    int values = 0, errors = 0, casts = 0;
    for (int i = 0; i < kIterations; ++i)
    {
        Bytes input = seeds[static_cast<size_t>(i) % seeds.size()];
        Mutate(input, random);
        gDictionary entries;
        try
        {
            QEN::LoadPlist(input.data(), input.size(), entries);
        }
        catch (const QEN::PlistError&)
        {
            ++errors;
            continue;
        }
        catch (const boost::bad_any_cast&)
        {
            ++casts;
            continue;
        }
        catch (const std::exception& other)
        {
            ADD_FAILURE() << "iteration " << i << ": unexpected " << other.what();
            continue;
        }
        ++values;
        if (input.size() < 8 || std::string(input.begin(), input.begin() + 8) != "bplist00")
            continue;
        // Whatever the binary reader makes, the writer can write, and the reader reads back the same.
        const gAny value(entries);
        const Bytes written = QEN::WriteBinaryPlist(value);
        EXPECT_TRUE(SameValue(QEN::ReadBinaryPlist(written.data(), written.size()), value)) << "iteration " << i;
    }
    EXPECT_GT(values, kIterations / 20);
    EXPECT_GT(errors, kIterations / 4);
    EXPECT_GT(casts, 0);
}
