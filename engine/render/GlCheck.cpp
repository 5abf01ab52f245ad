/*
 * Empties OpenGL's pending errors and prints one line for each; glGetError hands back and clears
 * one recorded error at a time, hence the loop, and an error left by an earlier unchecked call is
 * reported under this one.
 */
#include "GlCheck.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace
{
const char* ErrorName(GLenum error)
{
    switch (error)
    {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default:
        return "unknown GL error";
    }
}
} // namespace

namespace QEN
{
bool GlCheckError(const char* file, int line, const char* call)
{
    bool clean = true;
    // A lost context keeps answering errors; the bound stops the loop.
    for (int i = 0; i < 8; ++i)
    {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR)
            break;
        // Shortens "engine/render/Mesh.cpp" to "Mesh.cpp"; a path without a slash is printed
        // whole.
        const char* slash = std::strrchr(file, '/');
        std::fprintf(stderr, "%s:%d: %s: %s (0x%04X)\n", slash ? slash + 1 : file, line, call, ErrorName(error),
                     static_cast<unsigned>(error));
        clean = false;
    }
    return clean;
}
} // namespace QEN
