// Builds the bytes of a "qenlzo" file: signature, little-endian uncompressed size, one LZO1X block.
#pragma once

#include "engine/resources/LittleEndian.h"

#include <lzo/lzo1x.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qenlzo
{
// Empty result when the LZO library fails.
inline std::vector<unsigned char> Compress(const std::vector<unsigned char>& data)
{
    if (lzo_init() != LZO_E_OK)
        return {};
    std::vector<unsigned char> work(LZO1X_999_MEM_COMPRESS);
    // The documented worst case of LZO1X on incompressible input.
    std::vector<unsigned char> block(data.size() + data.size() / 16 + 64 + 3);
    lzo_uint blockLength = block.size();
    if (lzo1x_999_compress(data.data(), data.size(), block.data(), &blockLength, work.data()) != LZO_E_OK)
        return {};
    std::vector<unsigned char> file = {'q', 'e', 'n', 'l', 'z', 'o'};
    unsigned char size[4];
    EncodeLittleEndian(static_cast<uint32_t>(data.size()), size);
    file.insert(file.end(), size, size + 4);
    file.insert(file.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(blockLength));
    return file;
}
} // namespace qenlzo
