/*
 * Converts between gAny trees and the binary property-list format. Reader starts from the trailer
 * at the end of the file, loads the offset table and then builds the tree recursively from object
 * 0, checking each range against the file before reading it. Writer first counts the objects,
 * which fixes their numbers and the reference width, then lays them out from last to first and
 * adds the offset table and trailer. Errors leave as PlistError, and no partial tree is returned.
 */
#include "engine/data/BinaryPlist.h"

#include "engine/data/PlistError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace QEN
{
namespace
{
constexpr size_t kTrailerSize = 32;
const char kHeader[] = "bplist00";
constexpr size_t kHeaderSize = 8;

// Bytes of n with its high zero bytes dropped, at least 1.
unsigned BytesNeeded(uint64_t n)
{
    unsigned count = 1;
    while (count < 8 && (n >> (8 * count)) != 0)
        ++count;
    return count;
}

// The first byte is the highest: 0x01 0x02 gives 258. Callers pass at most 8 bytes, which fill the
// result.
uint64_t ReadBigEndian(const unsigned char* bytes, unsigned count)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

[[noreturn]] void OutOfBounds()
{
    throw PlistError("Out of bounds getRange");
}

// Reads one file in place; the bytes must stay valid during Read, while the returned tree holds
// copies.
class Reader
{
public:
    Reader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    gAny Read()
    {
        // The subtraction cannot wrap, because ReadBinaryPlist refuses anything shorter than the
        // trailer.
        const unsigned char* trailer = Range(m_size - kTrailerSize, kTrailerSize, m_size);
        const unsigned offsetSize = trailer[6];
        m_refSize = trailer[7];
        const uint64_t tableOffset = ReadBigEndian(trailer + 24, 8);
        if (offsetSize == 0 || offsetSize > 8)
            throw PlistError("Plist: unsupported offset size");
        if (m_refSize == 0 || m_refSize > 8)
            throw PlistError("Plist: unsupported reference size");
        const uint64_t tableEnd = m_size - kTrailerSize;
        // With a table offset beyond tableEnd the length wraps, but Range refuses such a begin
        // before it looks at the length.
        const unsigned char* table = Range(tableOffset, tableEnd - tableOffset, tableEnd);
        m_objectTableEnd = tableOffset;

        // The number of objects follows from the table's size: 10 bytes of 2-byte offsets make 5
        // entries. It can therefore never exceed the file size.
        const size_t entries = (tableEnd - tableOffset) / offsetSize;
        m_offsets.reserve(entries);
        for (size_t i = 0; i < entries; ++i)
            m_offsets.push_back(ReadBigEndian(table + i * offsetSize, offsetSize));
        m_active.assign(entries, false);
        // Shared references may expand a small file into a huge tree; this bounds the work.
        m_budget = (uint64_t(16) << 20) + uint64_t(65) * m_size;
        // Object 0 is the root, the number that Writer gives its own root too.
        return Parse(0, 0);
    }

private:
    // The one bounds check: begin and length must lie inside [0, limit).
    const unsigned char* Range(uint64_t begin, uint64_t length, uint64_t limit) const
    {
        // Compares by subtraction, because begin + length could wrap. With limit 100, begin 90 and
        // length 20, 20 exceeds the 10 bytes left and is refused; a length of 0 at the limit
        // passes.
        if (limit > m_size || begin > limit || length > limit - begin)
            OutOfBounds();
        return m_data + begin;
    }

    // Objects end where the offset table begins, so none can read into the table or trailer.
    const unsigned char* ObjectRange(uint64_t begin, uint64_t length) const
    {
        return Range(begin, length, m_objectTableEnd);
    }

    void Spend(uint64_t cost)
    {
        // Compared before subtracting, since the unsigned budget would wrap instead of going below
        // zero.
        if (cost > m_budget)
            throw PlistError("Plist: data expands beyond the size limit");
        m_budget -= cost;
    }

    // An integer object of 2^n bytes at offset.
    uint64_t ReadInteger(uint64_t offset, unsigned n, unsigned& byteCount) const
    {
        if (n > 3)
            throw PlistError("Plist: integers of 16 bytes or more are not supported");
        byteCount = 1u << n;
        return ReadBigEndian(ObjectRange(offset, byteCount), byteCount);
    }

    // The count of a sized object and where its content starts.
    uint64_t ReadCount(uint64_t offset, unsigned low, uint64_t& contentStart) const
    {
        // The marker's low four bits hold counts up to 14; 15 means that an integer object with
        // the count follows.
        if (low < 15)
        {
            contentStart = offset + 1;
            return low;
        }
        const unsigned char marker = *ObjectRange(offset + 1, 1);
        if ((marker >> 4) != 0x1)
            throw PlistError("Plist: object count is not an integer");
        unsigned byteCount = 0;
        // The bytes 0x5F 0x10 0x14 give a string of 20 bytes whose content starts at offset + 3.
        const uint64_t count = ReadInteger(offset + 2, marker & 0x0F, byteCount);
        contentStart = offset + 2 + byteCount;
        return count;
    }

    // count items of itemSize bytes at begin, checked before anything is allocated for them.
    const unsigned char* Items(uint64_t begin, uint64_t count, uint64_t itemSize) const
    {
        // Refused before multiplying, so that a huge count cannot wrap around.
        if (begin <= m_objectTableEnd && count > (m_objectTableEnd - begin) / itemSize)
            OutOfBounds();
        // A begin past the table end skips the test above and is refused here, whatever the
        // product is.
        return ObjectRange(begin, count * itemSize);
    }

    uint64_t Reference(const unsigned char* refs, uint64_t i) const
    {
        return ReadBigEndian(refs + i * m_refSize, m_refSize);
    }

    // m_active marks the objects on the path from the root to this one. Meeting one again is a
    // cycle, while a finished object may be referenced again and is then parsed and charged anew.
    gAny Parse(uint64_t index, int depth)
    {
        if (index >= m_offsets.size())
            OutOfBounds();
        if (m_active[index])
            throw PlistError("Plist: object references form a cycle");
        if (depth > kMaxPlistDepth)
            throw PlistError("Plist: nesting is too deep");
        m_active[index] = true;
        gAny value = ParseObject(m_offsets[index], depth);
        m_active[index] = false;
        return value;
    }

    // The marker's high four bits choose the kind, the low four give its size or count. Content
    // bytes are charged to the budget before they are copied.
    gAny ParseObject(uint64_t offset, int depth)
    {
        Spend(64);
        const unsigned char marker = *ObjectRange(offset, 1);
        const unsigned low = marker & 0x0F;
        uint64_t start = 0;
        switch (marker >> 4)
        {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return gAny(marker == 0x09);
            if (marker == 0x00)
                throw PlistError("Plist: null byte encountered, unsure how to parse");
            if (marker == 0x0F)
                throw PlistError("Plist: fill byte encountered, unsure how to parse");
            throw PlistError(std::string("Plist: unknown header ") + static_cast<char>(marker));
        case 0x1:
        {
            unsigned byteCount = 0;
            const uint64_t bits = ReadInteger(offset + 1, low, byteCount);
            // The low 32 bits are kept: one byte 0xFF gives 255, and eight bytes 0xFF give -1.
            return gAny(static_cast<int>(static_cast<uint32_t>(bits)), &gAnyToString<int>);
        }
        case 0x2:
        {
            const unsigned char* bytes = nullptr;
            if (low == 2)
            {
                bytes = ObjectRange(offset + 1, 4);
                const uint32_t bits = static_cast<uint32_t>(ReadBigEndian(bytes, 4));
                float real;
                std::memcpy(&real, &bits, sizeof(real));
                // Widened, so that both sizes of real arrive in the tree as double.
                return gAny(static_cast<double>(real));
            }
            if (low == 3)
            {
                bytes = ObjectRange(offset + 1, 8);
                const uint64_t bits = ReadBigEndian(bytes, 8);
                double real;
                std::memcpy(&real, &bits, sizeof(real));
                return gAny(real);
            }
            throw PlistError("Plist: reals of this size are not supported");
        }
        case 0x3:
            // The 8 bytes must be present, but their value is not read.
            ObjectRange(offset + 1, 8);
            return gAny(PlistDate{0.0});
        case 0x4:
        {
            const uint64_t count = ReadCount(offset, low, start);
            const unsigned char* bytes = Items(start, count, 1);
            Spend(count);
            return gAny(gData(bytes, bytes + count));
        }
        case 0x5:
        {
            const uint64_t count = ReadCount(offset, low, start);
            const unsigned char* bytes = Items(start, count, 1);
            Spend(count);
            return gAny(std::string(reinterpret_cast<const char*>(bytes), count));
        }
        case 0xA:
        {
            const uint64_t count = ReadCount(offset, low, start);
            const unsigned char* refs = Items(start, count, m_refSize);
            gArray elements;
            // Items has found room for this many references of at least one byte each, so the
            // reservation is bounded by the file size.
            elements.reserve(count);
            for (uint64_t i = 0; i < count; ++i)
                elements.push_back(Parse(Reference(refs, i), depth + 1));
            return gAny(std::move(elements));
        }
        case 0xD:
        {
            const uint64_t count = ReadCount(offset, low, start);
            // All key references come first, then all value references in the same order. With two
            // entries, the value of key 1 is reference 3.
            const unsigned char* refs = Items(start, count, 2 * uint64_t(m_refSize));
            gDictionary entries;
            for (uint64_t i = 0; i < count; ++i)
            {
                gAny key = Parse(Reference(refs, i), depth + 1);
                if (!key.Is<std::string>())
                    throw PlistError("Error parsing dictionary.  Key can't be parsed as a string");
                // When a key occurs twice, the later value replaces the earlier one.
                entries[key.As<std::string>()] = Parse(Reference(refs, count + i), depth + 1);
            }
            return gAny(std::move(entries));
        }
        // Other kinds are refused, among them the format's UTF-16 strings (0x6).
        default:
            throw PlistError("This type is not supported");
        }
    }

    const unsigned char* m_data;
    uint64_t m_size;
    // Where the offset table starts; ObjectRange refuses anything beyond it.
    uint64_t m_objectTableEnd = 0;
    unsigned m_refSize = 0;
    std::vector<uint64_t> m_offsets;
    std::vector<bool> m_active;
    uint64_t m_budget = 0;
};

// Builds the object table back to front: every finished object goes in front of those written before it.
class Writer
{
public:
    // Numbers run down from count - 1, so the root, finished last, gets 0. For the array [1, 2]
    // the elements become objects 1 and 2, and the file has A2 01 02, 10 01 and 10 02 at offsets
    // 8, 11 and 13, with the table at 15. A Writer serves one call, since its buffers are not
    // reset.
    std::vector<unsigned char> Write(const gAny& root)
    {
        const size_t count = CountPlistObjects(root);
        m_counter = count - 1;
        // Must be known before the first container is written, because its references already use
        // this width.
        m_refSize = BytesNeeded(count - 1);
        m_recorded.assign(count, 0);
        WriteValue(root);

        const uint64_t tableOffset = kHeaderSize + m_reversed.size();
        uint64_t largest = 0;
        // A recorded value is the distance from an object's start to the table, so the subtraction
        // gives its offset in the file.
        for (uint64_t recorded : m_recorded)
            largest = std::max(largest, tableOffset - recorded);
        const unsigned offsetSize = BytesNeeded(largest);

        std::vector<unsigned char> file(kHeader, kHeader + kHeaderSize);
        file.reserve(tableOffset + count * offsetSize + kTrailerSize);
        // Reading the buffer backwards puts the bytes of each object, and the objects themselves,
        // in forward order.
        file.insert(file.end(), m_reversed.rbegin(), m_reversed.rend());
        for (uint64_t recorded : m_recorded)
            AppendBigEndian(file, tableOffset - recorded, offsetSize);
        // The trailer's 32 bytes: 6 zeros, the two sizes, then the object count, the root's number
        // and the table offset in 8 bytes each. Reader finds the sizes at 6 and 7 and the table
        // offset at 24.
        file.insert(file.end(), 6, 0);
        file.push_back(static_cast<unsigned char>(offsetSize));
        file.push_back(static_cast<unsigned char>(m_refSize));
        AppendBigEndian(file, count, 8);
        AppendBigEndian(file, 0, 8);
        AppendBigEndian(file, tableOffset, 8);
        return file;
    }

private:
    static void AppendBigEndian(std::vector<unsigned char>& out, uint64_t value, unsigned count)
    {
        for (unsigned i = count; i-- > 0;)
            out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }

    // Marker 0x10 | log2(size), then the value in 1, 2, 4 or 8 bytes; negative values take 8.
    static void AppendInteger(std::vector<unsigned char>& out, int64_t value)
    {
        const uint64_t bits = static_cast<uint64_t>(value);
        unsigned size = BytesNeeded(bits);
        unsigned log2 = 0;
        // Rounds the size up to a power of two: 70000 needs 3 bytes and is written as 0x12 and 4
        // bytes.
        while ((1u << log2) < size)
            ++log2;
        size = 1u << log2;
        out.push_back(static_cast<unsigned char>(0x10 | log2));
        AppendBigEndian(out, bits, size);
    }

    static void AppendReal(std::vector<unsigned char>& out, double value)
    {
        uint64_t bits;
        // The bits are compared, not the value, so -0.0 takes the 8-byte form and keeps its sign.
        std::memcpy(&bits, &value, sizeof(bits));
        // Only 0.0 fits the 4-byte form, which readers take as a 32-bit float.
        if (bits == 0)
        {
            out.push_back(0x22);
            AppendBigEndian(out, 0, 4);
            return;
        }
        out.push_back(0x23);
        AppendBigEndian(out, bits, 8);
    }

    // The counterpart of ReadCount: a string of 14 bytes starts with 0x5E, one of 20 with 0x5F
    // 0x10 0x14.
    static void AppendHeader(std::vector<unsigned char>& out, unsigned type, size_t count)
    {
        if (count < 15)
        {
            out.push_back(static_cast<unsigned char>(type << 4 | count));
            return;
        }
        out.push_back(static_cast<unsigned char>(type << 4 | 0x0F));
        AppendInteger(out, static_cast<int64_t>(count));
    }

    void AppendReference(std::vector<unsigned char>& out, size_t number) const
    {
        AppendBigEndian(out, number, m_refSize);
    }

    // Places one finished object in front of the others and answers its number.
    size_t Place(const std::vector<unsigned char>& object)
    {
        // Appended backwards, which puts the object in front once Write turns the whole buffer
        // round.
        m_reversed.insert(m_reversed.end(), object.rbegin(), object.rend());
        const size_t number = m_counter--;
        m_recorded[number] = m_reversed.size();
        return number;
    }

    // Equal texts are not merged: each becomes its own object, as CountPlistObjects counts them.
    size_t WriteString(const std::string& text)
    {
        std::vector<unsigned char> object;
        AppendHeader(object, 0x5, text.size());
        object.insert(object.end(), text.begin(), text.end());
        return Place(object);
    }

    // Children are written before their container, which needs their numbers for its references.
    // The type must match exactly, so an unsigned int or an empty value throws.
    size_t WriteValue(const gAny& value)
    {
        std::vector<unsigned char> object;
        if (value.Is<int>())
            AppendInteger(object, value.As<int>());
        else if (value.Is<long long>())
            AppendInteger(object, value.As<long long>());
        else if (value.Is<long>())
            AppendInteger(object, value.As<long>());
        else if (value.Is<short>())
            AppendInteger(object, value.As<short>());
        else if (value.Is<gDictionary>())
        {
            const gDictionary& entries = value.As<gDictionary>();
            // Values go first and both passes run from the last entry, so the numbers ascend in
            // file order. For two entries the dictionary is 0, the keys are 1 and 2, and the
            // values 3 and 4.
            std::vector<size_t> keys(entries.size()), values(entries.size());
            size_t i = entries.size();
            for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
                values[--i] = WriteValue(entry->second);
            i = entries.size();
            for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
                keys[--i] = WriteString(entry->first);
            AppendHeader(object, 0xD, entries.size());
            for (size_t key : keys)
                AppendReference(object, key);
            for (size_t number : values)
                AppendReference(object, number);
        }
        else if (value.Is<std::string>())
            return WriteString(value.As<std::string>());
        else if (value.Is<gArray>())
        {
            const gArray& elements = value.As<gArray>();
            std::vector<size_t> numbers(elements.size());
            // From the last element to the first, so that the numbers rise with the index.
            for (size_t i = elements.size(); i-- > 0;)
                numbers[i] = WriteValue(elements[i]);
            AppendHeader(object, 0xA, elements.size());
            for (size_t number : numbers)
                AppendReference(object, number);
        }
        else if (value.Is<gData>())
        {
            const gData& bytes = value.As<gData>();
            AppendHeader(object, 0x4, bytes.size());
            object.insert(object.end(), bytes.begin(), bytes.end());
        }
        else if (value.Is<double>())
            AppendReal(object, value.As<double>());
        else if (value.Is<float>())
            AppendReal(object, value.As<float>());
        else if (value.Is<PlistDate>())
        {
            object.push_back(0x33);
            object.insert(object.end(), 8, 0);
        }
        else if (value.Is<bool>())
            object.push_back(value.As<bool>() ? 0x09 : 0x08);
        else
            throw PlistError("Plist Error: Can't serialize type " + value.TypeName());
        return Place(object);
    }

    std::vector<unsigned char> m_reversed;
    // Indexed by object number; Write turns these distances into the offset table.
    std::vector<uint64_t> m_recorded;
    size_t m_counter = 0;
    unsigned m_refSize = 1;
};
} // namespace

// Null data or fewer bytes than the trailer is refused here, on which Reader's first subtraction
// relies.
gAny ReadBinaryPlist(const unsigned char* data, size_t size)
{
    if (!data || size < kTrailerSize)
        OutOfBounds();
    return Reader(data, size).Read();
}

std::vector<unsigned char> WriteBinaryPlist(const gAny& root)
{
    return Writer().Write(root);
}

// Must count exactly the objects that WriteValue places, since the numbering starts from this
// result. A dictionary adds one for each key: one key with the array [1, 2] gives 1 + 1 + 3 = 5.
size_t CountPlistObjects(const gAny& value)
{
    size_t count = 1;
    if (value.Is<gArray>())
        for (const gAny& element : value.As<gArray>())
            count += CountPlistObjects(element);
    else if (value.Is<gDictionary>())
        for (const auto& entry : value.As<gDictionary>())
            count += 1 + CountPlistObjects(entry.second);
    return count;
}
} // namespace QEN
