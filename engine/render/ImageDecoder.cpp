/*
 * Turns an image file or a block of memory into 32-bit pixels through SDL_image. Both entry points
 * check their input, wrap it in an SDL stream and pass it to Decode, which takes over the stream
 * and closes it whether or not decoding works. The output image is first written after decoding,
 * conversion and the size check have succeeded, so a false answer leaves its old contents in
 * place.
 */
#include "ImageDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// The extension after the last dot of a path, or null.
const char* Extension(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    // A dot before the last slash belongs to a directory: "set.1/logo" has no extension.
    if (dot == nullptr || (slash != nullptr && dot < slash))
        return nullptr;
    return dot + 1;
}

// Decodes from an open stream and closes it. Signed formats are found by their signature; TGA needs the hint.
bool Decode(SDL_RWops* stream, const char* typeHint, QEN::QS_IMAGE& image, std::string& reason)
{
    // The first attempt may move the read position, so the start is kept for the second. A stream
    // that cannot tell or restore its position gets no second attempt.
    const Sint64 start = SDL_RWtell(stream);
    // The 0 tells SDL_image not to close the stream, which the TGA attempt may still need.
    SDL_Surface* decoded = IMG_LoadTyped_RW(stream, 0, typeHint);
    if (decoded == nullptr && (typeHint == nullptr || SDL_strcasecmp(typeHint, "tga") != 0) && start >= 0 &&
        SDL_RWseek(stream, start, RW_SEEK_SET) == start)
    {
        // TGA has no signature: it is the last format to try.
        const std::string first = SDL_GetError();
        decoded = IMG_LoadTyped_RW(stream, 0, "TGA");
        // Puts back the first attempt's message, which the TGA attempt may have replaced.
        if (decoded == nullptr)
            SDL_SetError("%s", first.c_str());
    }
    SDL_RWclose(stream);
    if (decoded == nullptr)
    {
        reason = SDL_GetError();
        if (reason.empty())
            reason = "not a readable image";
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (argb == nullptr)
    {
        reason = SDL_GetError();
        return false;
    }
    if (argb->w <= 0 || argb->h <= 0)
    {
        SDL_FreeSurface(argb);
        reason = "empty image";
        return false;
    }
    image.width = argb->w;
    image.height = argb->h;
    image.pixels.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
    SDL_LockSurface(argb);
    const size_t rowBytes = static_cast<size_t>(argb->w) * sizeof(uint32_t);
    // Rows are copied one by one because the surface's pitch may include padding, while the pixel
    // vector is packed at width pixels per row.
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * argb->w],
                    static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch, rowBytes);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}
} // namespace

namespace QEN
{
bool DecodeImageFile(const char* path, QS_IMAGE& image, std::string& reason)
{
    if (path == nullptr)
    {
        reason = "no path";
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
    {
        reason = std::strerror(errno);
        return false;
    }
    // SDL_TRUE makes closing the stream close the file too; only when no stream was made must the
    // file be closed here.
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (stream == nullptr)
    {
        std::fclose(file);
        reason = SDL_GetError();
        return false;
    }
    return Decode(stream, Extension(path), image, reason);
}

bool DecodeImageMemory(const void* data, size_t size, const char* name, QS_IMAGE& image, std::string& reason)
{
    // The upper limit keeps the cast of size to int below from overflowing.
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX))
    {
        reason = "no image data";
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (stream == nullptr)
    {
        reason = SDL_GetError();
        return false;
    }
    return Decode(stream, Extension(name), image, reason);
}
} // namespace QEN
