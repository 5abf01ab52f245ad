#include "engine/audio/AlCheck.h"

#include <AL/al.h>

#include <cstdio>

namespace
{
// The error a debug check has already read from OpenAL; only touched under the sound lock.
ALenum gPendingError = AL_NO_ERROR;

const char* AlErrorName(ALenum error)
{
    switch (error)
    {
    case AL_INVALID_NAME:
        return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
        return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
        return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
        return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
        return "AL_OUT_OF_MEMORY";
    default:
        return "unknown OpenAL error";
    }
}
} // namespace

namespace QEN
{
void AlReportError(const char* call, const char* file, int line)
{
    ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return;
    std::fprintf(stderr, "%s:%d: %s: %s (0x%X)\n", file, line, call, AlErrorName(error), static_cast<unsigned>(error));
    // OpenAL keeps the first error until it is read; so does the check.
    if (gPendingError == AL_NO_ERROR)
        gPendingError = error;
}

int AlTakeError()
{
    ALenum error = alGetError();
    if (gPendingError != AL_NO_ERROR)
    {
        error = gPendingError;
        gPendingError = AL_NO_ERROR;
    }
    return error;
}
} // namespace QEN
