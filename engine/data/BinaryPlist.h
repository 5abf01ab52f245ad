// Reader and writer of "bplist00" binary property lists.
#pragma once

#include "engine/data/Any.h"

#include <cstddef>
#include <vector>

namespace QEN
{
// Parses a binary property list; the root is object 0. Damaged or unsupported data raises PlistError.
gAny ReadBinaryPlist(const unsigned char* data, size_t size);

// The complete file for a value tree. A kind without a binary form raises PlistError.
std::vector<unsigned char> WriteBinaryPlist(const gAny& root);

// Objects the value occupies in a written file: 1, plus its elements, or its keys and values.
size_t CountPlistObjects(const gAny& value);
} // namespace QEN
