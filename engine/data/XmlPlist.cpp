/*
 * Converts property lists to gAny trees and back to XML, and bytes to and from base64. LoadPlist
 * chooses the binary reader or pugixml by the leading bytes; its XML branch, LoadPlistNode and
 * ReadPlistNode share ReadNode, which recurses through dictionaries and arrays. WritePlistNode
 * goes the other way, picking the element name from the type held. Both loaders build the whole
 * tree before swapping it into the target, so an exception leaves the target as it was.
 */
#include "engine/data/XmlPlist.h"

#include "engine/data/BinaryPlist.h"
#include "engine/data/PlistError.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace QEN
{
namespace
{
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Decimal magnitude after optional blanks and sign, as strtoul on 32 bits reads it; overflow past 2^32 - 1
// is reported separately.
void ReadDecimal(const char* text, bool& negative, uint64_t& magnitude, bool& overflow)
{
    while (IsSpace(*text))
        ++text;
    negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    magnitude = 0;
    overflow = false;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        magnitude = magnitude * 10 + static_cast<uint64_t>(*text - '0');
        if (magnitude > UINT32_MAX)
        {
            overflow = true;
            // Parking the magnitude at 2^32 keeps the next multiplication far from the 64-bit
            // limit while it still compares as too large, however many digits follow.
            magnitude = uint64_t(UINT32_MAX) + 1;
        }
    }
}

// Clamps to the 32-bit range.
int32_t ParseInt32(const char* text)
{
    bool negative, overflow;
    uint64_t magnitude;
    ReadDecimal(text, negative, magnitude, overflow);
    // The negative side reaches one further than the positive: -2147483648 passes unclamped, and
    // its magnitude fits an int32_t only after being negated in 64 bits.
    if (negative)
        return magnitude > uint64_t(INT32_MAX) + 1 ? INT32_MIN : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

// Clamps to 2^32 - 1; a leading minus negates modulo 2^32.
uint32_t ParseUInt32(const char* text)
{
    bool negative, overflow;
    uint64_t magnitude;
    ReadDecimal(text, negative, magnitude, overflow);
    if (overflow)
        return UINT32_MAX;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    // For example "-1" gives 4294967295, while an overflowing number has already returned above,
    // whatever its sign.
    return negative ? 0u - value : value;
}

double ParseReal(const char* text)
{
    // A fixed C locale keeps the decimal separator a point whatever locale the process has set.
    // The object is created once and kept.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(text, nullptr, cLocale);
}

// The text of an element: the value of its first child node.
const char* Text(const pugi::xml_node& node)
{
    // For a missing child pugixml answers an empty string, not null, so callers can read the first
    // character even of an empty element.
    return node.first_child().value();
}

bool NameIs(const pugi::xml_node& node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

gAny ReadNode(const pugi::xml_node& node, int depth)
{
    // Bounds the recursion, so that deeply nested input raises an error instead of exhausting the
    // stack.
    if (depth > kMaxPlistDepth)
        throw PlistError("Plist: nesting is too deep");
    const char* name = node.name();
    if (NameIs(node, "dict"))
    {
        gDictionary entries;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        {
            if (!NameIs(child, "key"))
                throw PlistError("Plist: XML dictionary key expected but not found");
            const std::string key = Text(child);
            const pugi::xml_node value = child.next_sibling();
            if (!value)
                throw PlistError("Plist: XML dictionary value expected for key " + key + "but not found");
            if (NameIs(value, "key"))
                throw PlistError("Plist: XML dictionary value expected for key " + key + "but found another key node");
            // A repeated key keeps its last value.
            entries[key] = ReadNode(value, depth + 1);
            // Keys and values are siblings, so moving on to the value makes the loop's own step
            // land on the next key.
            child = value;
        }
        return gAny(std::move(entries));
    }
    if (NameIs(node, "array"))
    {
        gArray elements;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            elements.push_back(ReadNode(child, depth + 1));
        return gAny(std::move(elements));
    }
    if (NameIs(node, "string"))
        return gAny(std::string(Text(node)));
    if (NameIs(node, "integer"))
        return gAny(static_cast<int>(ParseInt32(Text(node))), &gAnyToString<int>);
    if (NameIs(node, "uinteger"))
        return gAny(static_cast<unsigned>(ParseUInt32(Text(node))), &gAnyToString<unsigned>);
    if (NameIs(node, "real"))
        return gAny(ParseReal(Text(node)));
    if (NameIs(node, "true"))
        return gAny(true);
    if (NameIs(node, "false"))
        return gAny(false);
    if (NameIs(node, "boolean"))
    {
        const char first = Text(node)[0];
        // strchr also finds the terminating zero, so an empty element has to be excluded first in
        // order to read as false.
        return gAny(first != '\0' && std::strchr("1tTyY", first) != nullptr);
    }
    if (NameIs(node, "data"))
        return gAny(Base64Decode(Text(node)));
    if (NameIs(node, "date"))
        return gAny(PlistDate{0.0});
    throw PlistError(std::string("Plist: XML unknown node type ") + name);
}

void AppendText(pugi::xml_node& parent, const char* name, const std::string& text)
{
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}
} // namespace

void LoadPlist(const void* data, size_t size, gDictionary& target)
{
    if (!data || size == 0)
        throw PlistError("Plist: Empty plist data");
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    gAny root;
    if (size >= 8 && std::memcmp(bytes, "bplist00", 8) == 0)
        root = ReadBinaryPlist(bytes, size);
    else
    {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_buffer(data, size);
        if (!parsed)
            throw PlistError(std::string("Plist: XML parsed with error ") + parsed.description());
        // A document without a plist element yields a null node, whose empty name ends in
        // ReadNode's unknown type error. The result holds its own copies of the text, so it can
        // outlive the document.
        root = ReadNode(document.child("plist").first_child(), 0);
    }
    target.swap(root.As<gDictionary>());
}

void LoadPlistNode(const pugi::xml_node& node, gDictionary& target)
{
    gAny root = ReadNode(node.first_child(), 0);
    target.swap(root.As<gDictionary>());
}

gAny ReadPlistNode(const pugi::xml_node& node)
{
    return ReadNode(node, 0);
}

// The integer types long long, long and short share the integer element with int, so ReadNode
// brings them back as int: 5000000000 returns as 2147483647. A type outside the chain raises
// PlistError, and elements appended before that stay in the tree.
void WritePlistNode(const pugi::xml_node& node, const gAny& value)
{
    // A node is a light handle, so this copy edits the same tree; it is needed because
    // append_child is not const.
    pugi::xml_node parent = node;
    if (value.Is<int>())
        AppendText(parent, "integer", std::to_string(value.As<int>()));
    else if (value.Is<unsigned>())
        AppendText(parent, "uinteger", std::to_string(value.As<unsigned>()));
    else if (value.Is<long long>())
        AppendText(parent, "integer", std::to_string(value.As<long long>()));
    else if (value.Is<long>())
        AppendText(parent, "integer", std::to_string(value.As<long>()));
    else if (value.Is<short>())
        AppendText(parent, "integer", std::to_string(value.As<short>()));
    else if (value.Is<gDictionary>())
    {
        pugi::xml_node dict = parent.append_child("dict");
        for (const auto& entry : value.As<gDictionary>())
        {
            // Key and value go in as neighbouring siblings, the layout ReadNode requires.
            AppendText(dict, "key", entry.first);
            WritePlistNode(dict, entry.second);
        }
    }
    else if (value.Is<std::string>())
        AppendText(parent, "string", value.As<std::string>());
    else if (value.Is<gArray>())
    {
        pugi::xml_node array = parent.append_child("array");
        for (const gAny& element : value.As<gArray>())
            WritePlistNode(array, element);
    }
    else if (value.Is<gData>())
        AppendText(parent, "data", Base64Encode(value.As<gData>()));
    else if (value.Is<double>())
        AppendText(parent, "real", FormatReal(value.As<double>()));
    else if (value.Is<float>())
        AppendText(parent, "real", FormatReal(value.As<float>()));
    else if (value.Is<PlistDate>())
        AppendText(parent, "date", std::string());
    else if (value.Is<bool>())
        parent.append_child(value.As<bool>() ? "true" : "false");
    else
        throw PlistError("Plist Error: Can't serialize type " + value.TypeName());
}

std::string Base64Encode(const gData& bytes)
{
    std::string text;
    // Four characters per full triple, two for the line break after each 54 bytes, and four for a
    // padded final group.
    text.reserve(bytes.size() / 3 * 4 + bytes.size() / 54 * 2 + 4);
    size_t i = 0;
    size_t groups = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        const uint32_t triple = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        // Takes the 24 bits six at a time from the top: the bytes 77, 97, 110 split into 19, 22,
        // 5, 46, written TWFu.
        for (int shift = 18; shift >= 0; shift -= 6)
            text += kAlphabet[(triple >> shift) & 0x3F];
        if (++groups % 18 == 0)
            text += "\r\n";
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        const uint32_t triple = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        text += kAlphabet[(triple >> 18) & 0x3F];
        text += kAlphabet[(triple >> 12) & 0x3F];
        // One leftover byte fills two characters and needs two padding signs; two bytes fill three
        // and need one. The byte 77 alone gives TQ==.
        text += rest == 2 ? kAlphabet[(triple >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

gData Base64Decode(const std::string& text)
{
    gData bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;
    for (char c : text)
    {
        if (c == '=')
        {
            // Two characters hold 12 bits, so a shift by 4 gives the single byte; three hold 18,
            // so shifts by 10 and then 2 give two bytes.
            if (count >= 2)
                bytes.push_back(static_cast<unsigned char>(group >> (6 * count - 8)));
            if (count == 3)
                bytes.push_back(static_cast<unsigned char>(group >> 2));
            break;
        }
        // A zero character is ruled out first, because strchr would match it to the alphabet's
        // terminator and give the value 64.
        const char* found = c ? std::strchr(kAlphabet, c) : nullptr;
        if (!found)
            continue;
        group = group << 6 | static_cast<uint32_t>(found - kAlphabet);
        if (++count == 4)
        {
            bytes.push_back(static_cast<unsigned char>(group >> 16));
            bytes.push_back(static_cast<unsigned char>(group >> 8));
            bytes.push_back(static_cast<unsigned char>(group));
            group = 0;
            count = 0;
        }
    }
    return bytes;
}
} // namespace QEN
