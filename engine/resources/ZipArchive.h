// Read access to a ZIP archive through minizip, with traditional PKWARE decryption of our own.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class QCZipArchive
{
public:
    // Results of ReadEntry.
    enum ReadResult
    {
        ReadDone = 1,
        ReadNotOpened = 0, // wrong or missing password, or a compression method we do not read
        ReadMissing = -1,  // archive or entry not there
        ReadFailed = -109, // damaged entry: short data, bad deflate stream or CRC mismatch
    };

    QCZipArchive() = default;
    ~QCZipArchive();
    QCZipArchive(const QCZipArchive&) = delete;
    QCZipArchive& operator=(const QCZipArchive&) = delete;

    bool Open(const std::string& path);
    void Close();
    // Appends every entry name in archive order.
    void ListEntries(std::deque<std::string>& names);
    // Finds the entry by its exact name and reads its uncompressed bytes; one zero byte follows them in
    // the buffer, so the buffer holds size + 1 bytes.
    ReadResult ReadEntry(const std::string& name, const std::string& password, std::vector<unsigned char>& bytes,
                         uint32_t& size);

private:
    void* m_zip = nullptr;
    std::string m_path;
    uint64_t m_fileSize = 0;
};

// Decrypts data in place with the traditional PKWARE cipher; data starts with the 12-byte encryption
// header. True when the header's last byte equals the check byte.
bool DecryptPkware(const std::string& password, unsigned char* data, size_t size, unsigned char checkByte);
