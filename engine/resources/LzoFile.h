// Reader of the engine's data files: "qenlzo" LZO1X-compressed files, or plain files read unchanged.
#pragma once

#include <cstdint>
#include <cstdio>

class QCLzoFile
{
public:
    QCLzoFile() = default;
    ~QCLzoFile();
    QCLzoFile(const QCLzoFile&) = delete;
    QCLzoFile& operator=(const QCLzoFile&) = delete;

    bool Open(const char* path);
    // Bytes that Read delivers: the uncompressed size, or the file length of a plain file.
    uint32_t GetSize() const { return m_size; }
    bool IsCompressed() const { return m_compressed; }
    // Fills the buffer with exactly GetSize() bytes.
    bool Read(void* buffer);
    bool Close();
    // Length of the file in bytes; the read position stays where it was.
    long GetFileLength() const;

private:
    std::FILE* m_file = nullptr;
    uint32_t m_size = 0;
    bool m_compressed = false;
    bool m_lzoReady = false;
};
