/*
 * Reads and writes a binary save file as a plain sequence of values. Nothing in the file tells
 * what a value is, so reads must follow the order and types of the writes. Writes end in
 * WriteBytes and reads in ReadBytes, which checks the bytes left first. A failed read leaves its
 * target unchanged and makes all later reads fail, so a caller can read a run of values and ask
 * IsGood once at the end.
 */
#include "engine/resources/SaveStream.h"

#include "engine/resources/LittleEndian.h"

#include <cstring>

QCSaveStream::~QCSaveStream()
{
    Close();
}

bool QCSaveStream::Open(const std::string& path)
{
    Close();
    m_stream.clear();
    // This mode keeps an existing file's bytes and starts at 0, but cannot create a file. Only
    // when it fails does the second attempt, with trunc, create one.
    m_stream.open(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!m_stream.is_open())
    {
        m_stream.clear();
        m_stream.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    }
    m_open = m_stream.is_open();
    return m_open;
}

void QCSaveStream::Close()
{
    if (m_open)
        m_stream.close();
    m_open = false;
}

bool QCSaveStream::IsGood() const
{
    return m_open && !m_stream.fail();
}

void QCSaveStream::WriteBytes(const void* buffer, size_t size)
{
    if (m_open)
        m_stream.write(static_cast<const char*>(buffer), static_cast<std::streamsize>(size));
}

void QCSaveStream::WriteInt32(const uint32_t* value)
{
    unsigned char bytes[4];
    EncodeLittleEndian(*value, bytes);
    WriteBytes(bytes, sizeof(bytes));
}

void QCSaveStream::WriteInt32(const int32_t* value)
{
    uint32_t bits = static_cast<uint32_t>(*value);
    WriteInt32(&bits);
}

void QCSaveStream::WriteInt32(const float* value)
{
    uint32_t bits;
    // Copies the bit pattern without converting the number: 1.0f is 0x3F800000 and is stored as 00
    // 00 80 3F.
    std::memcpy(&bits, value, sizeof(bits));
    WriteInt32(&bits);
}

void QCSaveStream::WriteByte(const uint8_t* value)
{
    WriteBytes(value, 1);
}

void QCSaveStream::WriteByte(const bool* value)
{
    uint8_t byte = *value ? 1 : 0;
    WriteBytes(&byte, 1);
}

void QCSaveStream::WriteString(const std::string& text)
{
    // The length comes first and no zero byte follows: "abc" takes 7 bytes, 03 00 00 00 61 62 63.
    uint32_t length = static_cast<uint32_t>(text.size());
    WriteInt32(&length);
    WriteBytes(text.data(), text.size());
}

void QCSaveStream::WriteEndLine()
{
    if (!m_open)
        return;
    // The newline is a byte of the file like any other, so a reader has to consume it.
    m_stream.put('\n');
    m_stream.flush();
}

uint64_t QCSaveStream::BytesLeft()
{
    // A failed stream reports -1 here and counts as having nothing left. Otherwise the position is
    // put back after measuring, so the next read continues where it was.
    std::streampos position = m_stream.tellg();
    if (position < 0)
        return 0;
    m_stream.seekg(0, std::ios::end);
    std::streampos end = m_stream.tellg();
    m_stream.seekg(position);
    return end > position ? static_cast<uint64_t>(end - position) : 0;
}

// Every read goes through here: a read beyond the bytes left fails the stream and reads nothing.
bool QCSaveStream::ReadBytes(void* buffer, uint64_t size)
{
    if (!m_open || m_stream.fail())
        return false;
    // With 3 bytes left, a request for 4 fails before anything is copied, so the buffer never
    // holds half a value.
    if (size > BytesLeft())
    {
        m_stream.setstate(std::ios::failbit);
        return false;
    }
    m_stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return !m_stream.fail();
}

void QCSaveStream::ReadInt32(uint32_t* value)
{
    unsigned char bytes[4];
    if (ReadBytes(bytes, sizeof(bytes)))
        *value = DecodeLittleEndian(bytes);
}

void QCSaveStream::ReadInt32(int32_t* value)
{
    // Starts from the current value, so that a failed read writes the same value back.
    uint32_t bits = static_cast<uint32_t>(*value);
    ReadInt32(&bits);
    *value = static_cast<int32_t>(bits);
}

void QCSaveStream::ReadInt32(float* value)
{
    uint32_t bits;
    std::memcpy(&bits, value, sizeof(bits));
    ReadInt32(&bits);
    std::memcpy(value, &bits, sizeof(bits));
}

void QCSaveStream::ReadByte(uint8_t* value)
{
    uint8_t byte;
    if (ReadBytes(&byte, 1))
        *value = byte;
}

void QCSaveStream::ReadByte(bool* value)
{
    uint8_t byte;
    if (ReadBytes(&byte, 1))
        *value = byte != 0;
}

void QCSaveStream::ReadString(std::string* text)
{
    if (!m_open || m_stream.fail())
        return;
    uint32_t length = 0;
    ReadInt32(&length);
    // A damaged length is a read error, not an allocation of up to 4 GB.
    if (m_stream.fail() || length > BytesLeft())
    {
        m_stream.setstate(std::ios::failbit);
        return;
    }
    // Filled apart from the target, so the caller's string changes only when all bytes have
    // arrived. A length of 0 gives an empty string.
    std::string result(length, '\0');
    if (ReadBytes(result.data(), length))
        *text = std::move(result);
}

void QCSaveStream::ReadBlock(void* buffer, uint32_t size)
{
    // No length is stored with a block, so the caller must know the size that was written.
    ReadBytes(buffer, size);
}
