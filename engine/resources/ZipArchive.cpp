/*
 * Reads whole entries of a ZIP archive into memory, using minizip to find them and fetch their
 * stored bytes. Open must succeed first; ReadEntry then checks the entry's sizes, reads it raw,
 * decrypts it in place if needed, copies or inflates it and compares the CRC. The caller's buffer
 * and size change only after all these steps have passed. The file size taken in Open is the upper
 * bound for an entry's compressed size.
 */
#include "engine/resources/ZipArchive.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <cstdio>
#include <sys/stat.h>

namespace
{
const int kNameCapacity = 260;
const size_t kEncryptionHeader = 12;
// Deflate cannot expand one input byte into more than 1032 output bytes.
const uint64_t kMaxDeflateRatio = 1032;

// Key state of the cipher. Decrypting a byte depends on all bytes before it, so data must be fed
// in order from the first header byte.
class PkwareKeys
{
public:
    explicit PkwareKeys(const std::string& password)
    {
        for (unsigned char c : password)
            Update(c);
    }
    unsigned char Decrypt(unsigned char c)
    {
        // Cut to 16 bits, so the product below stays within 32 bits.
        uint32_t t = (m_keys[2] | 2) & 0xFFFF;
        c ^= static_cast<unsigned char>((t * (t ^ 1)) >> 8);
        // The keys advance with the decrypted byte, so this must follow the XOR.
        Update(c);
        return c;
    }

private:
    static uint32_t Crc(uint32_t crc, unsigned char c) { return (crc >> 8) ^ get_crc_table()[(crc ^ c) & 0xFF]; }
    void Update(unsigned char c)
    {
        // The order matters: the second and third keys are each computed from the new value of the
        // one before.
        m_keys[0] = Crc(m_keys[0], c);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
        m_keys[2] = Crc(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
    }
    uint32_t m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

bool Inflate(const unsigned char* input, size_t inputSize, unsigned char* output, size_t outputSize)
{
    z_stream stream{};
    // Negative window bits select raw deflate without a zlib header, which is how ZIP entries
    // store it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<unsigned char*>(input);
    stream.avail_in = static_cast<uInt>(inputSize);
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(outputSize);
    int result = inflate(&stream, Z_FINISH);
    // The stream must end and fill the output exactly; one that is shorter or longer than the
    // recorded size fails.
    bool done = result == Z_STREAM_END && stream.total_out == outputSize;
    inflateEnd(&stream);
    return done;
}
} // namespace

bool DecryptPkware(const std::string& password, unsigned char* data, size_t size, unsigned char checkByte)
{
    if (size < kEncryptionHeader)
        return false;
    PkwareKeys keys(password);
    for (size_t i = 0; i < size; ++i)
        data[i] = keys.Decrypt(data[i]);
    // One byte can match by chance, for about one wrong password in 256; ReadEntry then relies on
    // the inflate and CRC checks, which answer ReadFailed.
    return data[kEncryptionHeader - 1] == checkByte;
}

QCZipArchive::~QCZipArchive()
{
    Close();
}

bool QCZipArchive::Open(const std::string& path)
{
    Close();
    m_zip = unzOpen64(path.c_str());
    m_path = path;
    struct stat status
    {
    };
    m_fileSize = stat(path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
    return m_zip != nullptr;
}

void QCZipArchive::Close()
{
    if (m_zip)
        unzClose(m_zip);
    m_zip = nullptr;
}

void QCZipArchive::ListEntries(std::deque<std::string>& names)
{
    if (!m_zip)
        return;
    for (int result = unzGoToFirstFile(m_zip); result == UNZ_OK; result = unzGoToNextFile(m_zip))
    {
        // One byte longer than the capacity and zeroed, so a name of 260 bytes or more is cut but
        // still terminated.
        char name[kNameCapacity + 1] = {};
        if (unzGetCurrentFileInfo64(m_zip, nullptr, name, kNameCapacity, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.push_back(name);
    }
}

QCZipArchive::ReadResult QCZipArchive::ReadEntry(const std::string& name, const std::string& password,
                                                 std::vector<unsigned char>& bytes, uint32_t& size)
{
    const std::string where = m_path + ": " + name + ": ";
    if (!m_zip || unzGoToFirstFile(m_zip) != UNZ_OK)
        return ReadMissing;
    if (unzLocateFile(m_zip, name.c_str(), 1) != UNZ_OK)
        return ReadMissing;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ReadFailed;
    const bool encrypted = (info.flag & 1) != 0;
    if (encrypted && password.empty())
    {
        std::fprintf(stderr, "%sencrypted entry and no archive password\n", where.c_str());
        return ReadNotOpened;
    }
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
    {
        std::fprintf(stderr, "%sunsupported compression method %lu\n", where.c_str(), info.compression_method);
        return ReadNotOpened;
    }
    const uint64_t header = encrypted ? kEncryptionHeader : 0;
    // The most bytes the data can yield: an encrypted deflated entry of 62 bytes has 50 of data
    // and may give 50 * 1032 = 51600. If the compressed size is below the header, the subtraction
    // wraps around, and the first test below rejects the entry.
    const uint64_t plainLimit = info.compression_method == 0 ? info.compressed_size - header
                                                             : (info.compressed_size - header) * kMaxDeflateRatio;
    // These limits bound both buffers before they are allocated and keep the copy of a stored
    // entry inside the raw data. Excluding UINT32_MAX leaves room for the extra zero byte.
    if (info.compressed_size < header || info.compressed_size > m_fileSize || info.uncompressed_size > plainLimit ||
        info.uncompressed_size >= UINT32_MAX)
    {
        std::fprintf(stderr, "%sdamaged entry sizes\n", where.c_str());
        return ReadFailed;
    }

    // Raw bytes, as stored in the archive; decryption and inflation are ours.
    int method = 0;
    int level = 0;
    if (unzOpenCurrentFile2(m_zip, &method, &level, 1) != UNZ_OK)
    {
        std::fprintf(stderr, "%sthe entry cannot be opened\n", where.c_str());
        return ReadNotOpened;
    }
    std::vector<unsigned char> raw(static_cast<size_t>(info.compressed_size));
    size_t got = 0;
    // A read may deliver less than asked for, so it repeats until the buffer is full; 0 or an
    // error ends it.
    while (got < raw.size())
    {
        int n = unzReadCurrentFile(m_zip, raw.data() + got, static_cast<unsigned>(raw.size() - got));
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // Closed before the length check, so a short read leaves no entry open.
    unzCloseCurrentFile(m_zip);
    if (got != raw.size())
    {
        std::fprintf(stderr, "%sshort read\n", where.c_str());
        return ReadFailed;
    }
    if (encrypted)
    {
        // With a data descriptor (flag bit 3) the check byte is the high byte of the file time.
        unsigned char check = (info.flag & 8) ? static_cast<unsigned char>(info.dosDate >> 8)
                                              : static_cast<unsigned char>(info.crc >> 24);
        if (!DecryptPkware(password, raw.data(), raw.size(), check))
        {
            std::fprintf(stderr, "%swrong archive password\n", where.c_str());
            return ReadNotOpened;
        }
    }
    const unsigned char* data = raw.data() + header;
    const size_t dataSize = raw.size() - static_cast<size_t>(header);
    std::vector<unsigned char> plain(static_cast<size_t>(info.uncompressed_size) + 1, 0);
    bool unpacked = true;
    if (info.compression_method == 0)
        std::copy(data, data + info.uncompressed_size, plain.begin());
    else
        unpacked = Inflate(data, dataSize, plain.data(), static_cast<size_t>(info.uncompressed_size));
    if (!unpacked)
    {
        std::fprintf(stderr, "%sdamaged compressed data\n", where.c_str());
        return ReadFailed;
    }
    uLong crc = crc32(0L, plain.data(), static_cast<uInt>(info.uncompressed_size));
    if (crc != info.crc)
    {
        std::fprintf(stderr, "%sCRC mismatch\n", where.c_str());
        return ReadFailed;
    }
    bytes.swap(plain);
    size = static_cast<uint32_t>(info.uncompressed_size);
    return ReadDone;
}
