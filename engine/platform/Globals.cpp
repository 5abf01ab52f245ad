/*
 * Defines the engine-wide pointers and the desktop size; the constant initialisers take effect
 * before any constructor can store into them.
 */
#include "engine/platform/Globals.h"

namespace QEN
{
QCApplication* gApplication = nullptr;
QCInput* gInput = nullptr;
QCInput* gCurrentInput = nullptr;
QCMainWindow* gMainWindow = nullptr;
QCRenderer* gRenderer = nullptr;
QCFrameTimer* gFrameTimer = nullptr;
QCSoundManager* gSoundManager = nullptr;
QCResourceRepository* gRepository = nullptr;
QS_POINT* gMousePosition = nullptr;
int gDesktopWidth = 0;
int gDesktopHeight = 0;
} // namespace QEN
