// Debug-only check of OpenGL calls: names the call, its place and the error.
#pragma once

namespace QEN
{
// Reports every pending GL error on standard error, naming the call; answers true when there was none.
bool GlCheckError(const char* file, int line, const char* call);
} // namespace QEN

#ifdef NDEBUG
#define glCheck(call) (call)
#else
#define glCheck(call)                                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        call;                                                                                                          \
        QEN::GlCheckError(__FILE__, __LINE__, #call);                                                                  \
    } while (false)
#endif
