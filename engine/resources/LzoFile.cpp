/*
 * Loads a whole data file into a caller's buffer, unpacking it when it is LZO1X-compressed. Open
 * checks the first bytes and fixes the size the caller must provide; Read then fills the buffer in
 * one call. A compressed file is a six-byte signature, a four-byte uncompressed size and one block
 * up to the end of the file.
 */
#include "engine/resources/LzoFile.h"

#include "engine/resources/LittleEndian.h"

#include <lzo/lzo1x.h>

#include <cstring>
#include <vector>

namespace
{
const char kSignature[6] = {'q', 'e', 'n', 'l', 'z', 'o'};
const long kHeaderSize = 10;

// LZO1X cannot expand one input byte into more than 255 output bytes (long match runs).
bool SizeFitsBlock(uint32_t size, long blockLength)
{
    // A block of 100 bytes may claim at most 256 * 101 = 25856 bytes. A negative length is refused
    // first, as the cast would turn it into a huge limit.
    return blockLength >= 0 && static_cast<uint64_t>(size) <= 256ull * (static_cast<uint64_t>(blockLength) + 1);
}
} // namespace

QCLzoFile::~QCLzoFile()
{
    Close();
}

bool QCLzoFile::Open(const char* path)
{
    if (m_file)
        return false;
    m_file = std::fopen(path, "rb");
    if (!m_file)
        return false;
    char signature[sizeof(kSignature)];
    size_t got = std::fread(signature, 1, sizeof(signature), m_file);
    m_compressed = got == sizeof(signature) && std::memcmp(signature, kSignature, sizeof(signature)) == 0;
    if (!m_compressed)
    {
        // In a plain file the bytes just tested are content, so reading starts again at 0.
        std::rewind(m_file);
        m_size = static_cast<uint32_t>(GetFileLength());
        return true;
    }
    unsigned char size[4];
    if (std::fread(size, 1, sizeof(size), m_file) != sizeof(size))
    {
        Close();
        return false;
    }
    m_size = DecodeLittleEndian(size);
    // A damaged header must not make the caller allocate gigabytes for a small block.
    if (!SizeFitsBlock(m_size, GetFileLength() - kHeaderSize))
    {
        Close();
        return false;
    }
    if (!m_lzoReady)
    {
        if (lzo_init() != LZO_E_OK)
        {
            Close();
            return false;
        }
        m_lzoReady = true;
    }
    return true;
}

bool QCLzoFile::Read(void* buffer)
{
    if (!m_file || !buffer)
        return false;
    if (!m_compressed)
        return std::fread(buffer, 1, m_size, m_file) == m_size;
    long blockLength = GetFileLength() - kHeaderSize;
    if (blockLength < 0 || std::fseek(m_file, kHeaderSize, SEEK_SET) != 0)
        return false;
    std::vector<unsigned char> block(static_cast<size_t>(blockLength));
    if (std::fread(block.data(), 1, block.size(), m_file) != block.size() || !m_lzoReady)
        return false;
    // Holds the buffer's capacity going in and the bytes written coming out, so a block that
    // unpacks to less than the header promised fails too.
    lzo_uint delivered = m_size;
    int result =
        lzo1x_decompress_safe(block.data(), block.size(), static_cast<unsigned char*>(buffer), &delivered, nullptr);
    return result == LZO_E_OK && delivered == m_size;
}

bool QCLzoFile::Close()
{
    if (!m_file)
        return false;
    int result = std::fclose(m_file);
    m_file = nullptr;
    return result == 0;
}

long QCLzoFile::GetFileLength() const
{
    if (!m_file)
        return 0;
    long position = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    long length = std::ftell(m_file);
    std::fseek(m_file, position, SEEK_SET);
    return length;
}
