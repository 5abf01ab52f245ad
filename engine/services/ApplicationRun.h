// The command-line reader of main, the sound thread, and the sleep the update rate limiter uses.
#pragma once

#include <cstdint>

class QCPropertyMap;

// Dash-prefixed keys with the following argument as text value; a key without a value is stored as 1.
// Arguments before the first key are ignored. Answers the number of keys stored.
int32_t ReadCommandLine(QCPropertyMap& map, int argc, const char* const* argv);

// The sound thread: services the sound manager every 10 ms until it is asked to stop.
int32_t SoundThreadProc(void* argument);

// The sleep of the update rate limiter; null restores the system sleep. For tests with a fake clock.
using QCLoopSleep = void (*)(uint32_t milliseconds);
void SetLoopSleep(QCLoopSleep sleep);
