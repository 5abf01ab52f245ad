// Unsigned 32-bit values as the data and save files store them: four bytes, least significant first.
#pragma once

#include <cstdint>

inline void EncodeLittleEndian(uint32_t value, unsigned char bytes[4])
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

inline uint32_t DecodeLittleEndian(const unsigned char bytes[4])
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
