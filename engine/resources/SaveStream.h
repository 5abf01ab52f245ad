// Binary read/write stream of the save files: little-endian 32-bit values, bytes, length-prefixed texts.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

class QCSaveStream
{
public:
    QCSaveStream() = default;
    ~QCSaveStream();
    QCSaveStream(const QCSaveStream&) = delete;
    QCSaveStream& operator=(const QCSaveStream&) = delete;

    // Opens an existing file without truncating it, or creates it.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_open; }
    // False once a read or write has failed (past the end, or a damaged length).
    bool IsGood() const;

    void WriteInt32(const int32_t* value);
    void WriteInt32(const uint32_t* value);
    void WriteInt32(const float* value);
    void WriteByte(const uint8_t* value);
    void WriteByte(const bool* value);
    void WriteString(const std::string& text);
    // A line feed, then a flush.
    void WriteEndLine();

    // A failed read leaves the target unchanged.
    void ReadInt32(int32_t* value);
    void ReadInt32(uint32_t* value);
    void ReadInt32(float* value);
    void ReadByte(uint8_t* value);
    void ReadByte(bool* value);
    void ReadString(std::string* text);
    void ReadBlock(void* buffer, uint32_t size);

private:
    bool ReadBytes(void* buffer, uint64_t size);
    void WriteBytes(const void* buffer, size_t size);
    uint64_t BytesLeft();

    bool m_open = false;
    std::fstream m_stream;
};
