// Decodes PNG, JPEG, BMP and TGA images into 32-bit 0xAARRGGBB pixels at the image's own size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace QEN
{
struct QS_IMAGE
{
    int width = 0;
    int height = 0;
    // Rows from the top, width pixels each.
    std::vector<uint32_t> pixels;
};

// A file; the extension names formats that carry no signature (TGA). False with a reason on failure.
bool DecodeImageFile(const char* path, QS_IMAGE& image, std::string& reason);
// Bytes in memory; the extension of name (a path, or null) hints as above.
bool DecodeImageMemory(const void* data, size_t size, const char* name, QS_IMAGE& image, std::string& reason);
} // namespace QEN
