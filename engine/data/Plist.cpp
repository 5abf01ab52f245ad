/*
 * Keeps a dictionary of variant values behind typed getters and setters, and moves it to and from
 * memory, streams and XML nodes. The getters share one lookup, whose empty result makes a typed
 * read of a missing key throw. The setters share one step that stores the value and then calls the
 * change callback. A stream load gathers the bytes and hands them to the memory loader.
 */
#include "engine/data/Plist.h"

#include "engine/data/BinaryPlist.h"
#include "engine/data/PlistError.h"
#include "engine/data/XmlPlist.h"
#include "engine/resources/SaveStream.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace QEN
{
namespace
{
// Stream data is read in pieces so that a damaged count fails at the stream's end instead of allocating it.
constexpr uint32_t kStreamChunk = 64 * 1024;

// A null key counts as the empty key, because a std::string must not be built from a null pointer.
std::string Key(const char* key)
{
    return key ? std::string(key) : std::string();
}
} // namespace

bool gPlist::HasKey(const char* key) const
{
    return m_entries.count(Key(key)) != 0;
}

const gAny& gPlist::GetValue(const char* key) const
{
    // Static, so that the reference returned for a missing key stays valid after the call.
    static const gAny empty;
    const auto found = m_entries.find(Key(key));
    return found == m_entries.end() ? empty : found->second;
}

bool gPlist::GetBool(const char* key) const
{
    return GetValue(key).As<bool>();
}

int gPlist::GetInt(const char* key) const
{
    return GetValue(key).As<int>();
}

float gPlist::GetFloat(const char* key) const
{
    return GetValue(key).As<float>();
}

std::string gPlist::GetString(const char* key) const
{
    return GetValue(key).As<std::string>();
}

gPlist& gPlist::GetDictionary(gPlist& out, const char* key) const
{
    // A failed cast throws before the assignment, leaving out with its old entries and callback.
    out.m_entries = GetValue(key).As<gDictionary>();
    out.m_changed = {};
    return out;
}

void gPlist::Set(const char* key, gAny value)
{
    m_entries[Key(key)] = std::move(value);
    // Called after the store, so the callback already reads the new value from the dictionary.
    m_changed(key, this);
}

void gPlist::SetBool(const char* key, bool value)
{
    Set(key, gAny(value, &gAnyToString<bool>));
}

void gPlist::SetInt(const char* key, int value)
{
    Set(key, gAny(value, &gAnyToString<int>));
}

void gPlist::SetFloat(const char* key, float value)
{
    Set(key, gAny(value, &gAnyToString<float>));
}

void gPlist::SetString(const char* key, const char* value)
{
    Set(key, gAny(value, &gAnyToString<std::string>));
}

bool gPlist::LoadFromMemory(const void* data, size_t size)
{
    LoadPlist(data, size, m_entries);
    return true;
}

bool gPlist::LoadFromXmlNode(const pugi::xml_node& node)
{
    if (!node)
        return false;
    LoadPlistNode(node, m_entries);
    return true;
}

bool gPlist::LoadFromStream(QCSaveStream& stream)
{
    uint32_t count = 0;
    stream.ReadInt32(&count);
    std::vector<unsigned char> bytes;
    for (uint32_t done = 0; done < count && stream.IsGood();)
    {
        // A count of 100000 is read as 65536 bytes and then 34464; if the stream fails in the
        // first piece, the second is never allocated.
        const uint32_t piece = std::min(kStreamChunk, count - done);
        bytes.resize(done + piece);
        stream.ReadBlock(bytes.data() + done, piece);
        done += piece;
    }
    if (count > 0 && !stream.IsGood())
        throw PlistError("Plist: stream ends inside the plist data");
    return LoadFromMemory(bytes.data(), count);
}

bool gPlist::SaveToStream(QCSaveStream& stream) const
{
    const std::vector<unsigned char> bytes = WriteBinaryPlist(gAny(m_entries));
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    stream.WriteInt32(&count);
    for (const unsigned char& byte : bytes)
        stream.WriteByte(&byte);
    return true;
}

bool gPlist::SaveToXmlNode(const pugi::xml_node& node) const
{
    // A pugixml node is a handle, so this non-const copy edits the same element.
    pugi::xml_node holder = node;
    pugi::xml_attribute version = holder.attribute("version");
    // An existing attribute is reused, so saving to the same node again does not add a second one.
    if (!version)
        version = holder.append_attribute("version");
    version.set_value("1.0");
    WritePlistNode(node, gAny(m_entries));
    return true;
}
} // namespace QEN
