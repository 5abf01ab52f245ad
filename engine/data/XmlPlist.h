// The property-list loader (binary or XML by content), the XML property-list reader and writer, and base64.
#pragma once

#include "engine/data/Any.h"

#include <cstddef>
#include <string>

namespace pugi
{
class xml_node;
}

namespace QEN
{
// Replaces target's entries by the root dictionary of a binary ("bplist00") or XML property list.
// Raises PlistError for damaged data and boost::bad_any_cast when the root is not a dictionary.
void LoadPlist(const void* data, size_t size, gDictionary& target);

// node holds the property list (any element name): its first child must be a dictionary.
void LoadPlistNode(const pugi::xml_node& node, gDictionary& target);

// One value element, recursively.
gAny ReadPlistNode(const pugi::xml_node& node);

// Appends one value element to parent, recursively.
void WritePlistNode(const pugi::xml_node& parent, const gAny& value);

// Standard base64; a line break (CR LF) follows every 72 characters.
std::string Base64Encode(const gData& bytes);
// Skips characters outside the alphabet; "=" ends the data; an unpadded final partial group gives nothing.
gData Base64Decode(const std::string& text);
} // namespace QEN
