// Debug-only checking of OpenAL calls: a failed call is named on standard error with its error.
#pragma once

namespace QEN
{
// Reads the OpenAL error after a call and, when there is one, reports it and keeps it for AlTakeError.
void AlReportError(const char* call, const char* file, int line);
// The first OpenAL error since the last take (AL_NO_ERROR when none); clears the error state.
int AlTakeError();
} // namespace QEN

#ifdef NDEBUG
#define alCheck(call) (call)
#else
#define alCheck(call)                                                                                                  \
    do                                                                                                                 \
    {                                                                                                                  \
        call;                                                                                                          \
        QEN::AlReportError(#call, __FILE__, __LINE__);                                                                 \
    } while (false)
#endif
