// The engine globals: one pointer per engine singleton, null until start-up fills it.
#pragma once

class QCApplication;
class QCInput;
class QCMainWindow;
class QCRenderer;
class QCFrameTimer;
class QCSoundManager;
class QCResourceRepository;
struct QS_POINT;

namespace QEN
{
extern QCApplication* gApplication;
extern QCInput* gInput;
extern QCInput* gCurrentInput;
extern QCMainWindow* gMainWindow;
extern QCRenderer* gRenderer;
extern QCFrameTimer* gFrameTimer;
extern QCSoundManager* gSoundManager;
extern QCResourceRepository* gRepository;
// Address of the input's mouse position, in logical screen pixels.
extern QS_POINT* gMousePosition;
// Desktop size, cached once by the main window's constructor.
extern int gDesktopWidth;
extern int gDesktopHeight;
} // namespace QEN
