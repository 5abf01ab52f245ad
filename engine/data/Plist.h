// String-keyed dictionary of variant values with typed access, a change callback and plist loading and saving.
#pragma once

#include "engine/data/Any.h"
#include "engine/data/Closure.h"

#include <cstddef>
#include <string>

class QCPlistDocument;
class QCSaveStream;

namespace pugi
{
class xml_node;
}

namespace QEN
{
class gPlist
{
public:
    using ChangeCallback = Closure<void(const char* key, const gPlist* dictionary)>;

    gPlist() = default;

    // Called after every set, with the key as passed; loading never calls it.
    void SetChangeCallback(void* bound, ChangeCallback::Function function) { m_changed = {bound, function}; }

    bool HasKey(const char* key) const;

    // Each getter answers a value of exactly its kind; another kind or a missing key throws
    // boost::bad_any_cast.
    bool GetBool(const char* key) const;
    int GetInt(const char* key) const;
    float GetFloat(const char* key) const;
    std::string GetString(const char* key) const;
    // Fills out with a copy of the dictionary under key; the copy has no change callback.
    gPlist& GetDictionary(gPlist& out, const char* key) const;
    // The value under key; a missing key gives the shared empty value (no kind, empty text).
    const gAny& GetValue(const char* key) const;

    // Replace the value, whatever its kind was, then call the change callback.
    void SetBool(const char* key, bool value);
    void SetInt(const char* key, int value);
    void SetFloat(const char* key, float value);
    void SetString(const char* key, const char* value);

    // Loaders replace every entry and keep the change callback. Damaged data raises PlistError, a root that
    // is not a dictionary boost::bad_any_cast; the entries are then unchanged.
    bool LoadFromMemory(const void* data, size_t size);
    // node is the element that holds the property list; false for an empty node.
    bool LoadFromXmlNode(const pugi::xml_node& node);
    // A 32-bit little-endian byte count, then a binary or XML property list of that many bytes.
    bool LoadFromStream(QCSaveStream& stream);

    // Writes the byte count and the binary property list.
    bool SaveToStream(QCSaveStream& stream) const;
    // Sets version="1.0" on node and appends the dictionary to it.
    bool SaveToXmlNode(const pugi::xml_node& node) const;

    const gDictionary& GetEntries() const { return m_entries; }

private:
    friend class ::QCPlistDocument;

    void Set(const char* key, gAny value);

    gDictionary m_entries;
    ChangeCallback m_changed;
};
} // namespace QEN
