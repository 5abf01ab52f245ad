// The error raised by the property-list code for malformed or unsupported data.
#pragma once

#include <stdexcept>

namespace QEN
{
class PlistError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and dictionaries either reader accepts.
constexpr int kMaxPlistDepth = 256;
} // namespace QEN
