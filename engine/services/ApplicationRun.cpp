/*
 * Builds the engine's global objects, drives the main loop and tears the objects down again.
 * Initialize creates them and hands over to InitCallback. Run starts the sound thread, then
 * alternates UpdateTick with RenderFrame until settings.running is cleared; a tick measures the
 * frame time that the next render step adds to its own limiter. Run ends with ShutdownCallback and
 * does not call Shutdown itself, so the callback has to.
 */
#include "engine/services/ApplicationRun.h"

#include "engine/audio/SoundManager.h"
#include "engine/data/PropertyMap.h"
#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/platform/Input.h"
#include "engine/platform/MainWindow.h"
#include "engine/platform/Thread.h"
#include "engine/render/Renderer.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceRepository.h"

#include <pugixml.hpp>

#include <string>

namespace
{
const char kNoSoundDevice[] = "No sound device has been detected. The game will continue without audio.";
const char kNoWindow[] = "The game window could not be created.";
const char kNoRenderer[] = "The graphics device could not be initialised.";

QCLoopSleep sLoopSleep = &SleepMs;

// Set by an update tick, taken by the next render step: a pass whose tick was held back adds no frame time.
bool sFrameTimeUnrendered = false;

// The global still points at the object while its destructor runs and is null afterwards, which
// the null tests elsewhere rely on.
template <typename T> void DeleteGlobal(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

int32_t RunOneFrameSlot(intptr_t)
{
    return QCApplication::Instance()->RunOneFrame();
}
} // namespace

// Looks one argument ahead: the next one becomes the value unless it starts with a dash. For "game
// -w 800 -full", game is skipped, w gets the text 800, full is stored as true and the answer is 2.
// A negative number therefore reads as a new key.
int32_t ReadCommandLine(QCPropertyMap& map, int argc, const char* const* argv)
{
    auto text = [argv](int i) { return argv[i] ? argv[i] : ""; };
    int32_t stored = 0;
    for (int i = 0; i < argc; ++i)
    {
        const char* argument = text(i);
        if (argument[0] != '-')
            continue;
        if (i + 1 < argc && text(i + 1)[0] != '-')
            map.AddStringProperty(argument + 1, text(++i));
        else
            map.AddBoolProperty(argument + 1, true);
        ++stored;
    }
    return stored;
}

void SetLoopSleep(QCLoopSleep sleep)
{
    sLoopSleep = sleep ? sleep : &SleepMs;
}

// Looks the manager up on each pass, so a null global just idles. The stop request is polled
// between passes, so a join may wait for one update plus the sleep.
int32_t SoundThreadProc(void*)
{
    while (!QCThread::StopRequested())
    {
        if (QCSoundManager* manager = QEN::gSoundManager)
            manager->Update();
        SleepMs(10);
    }
    return 0;
}

// Answers -1 after calling Shutdown when the window or the renderer fails; a missing sound device
// only brings a warning. Otherwise the result is InitCallback's own, invoked last so that it finds
// the objects created here.
int32_t QCApplication::Initialize(const std::string& title)
{
    settings.title = title;
    QEN::gInput = new QCInput();

    QEN::gMainWindow = new QCMainWindow();
    QEN::gMainWindow->SetSize(settings.screenSize.x, settings.screenSize.y);
    QEN::gMainWindow->Create(settings.title);
    settings.desktopSize = GetDesktopSize();
    if (!QEN::gMainWindow->GetHandle())
    {
        QCMainWindow::ShowMessageBox("Error", kNoWindow);
        Shutdown();
        return -1;
    }

    QEN::gRenderer = new QCRenderer();
    if (QEN::gRenderer->Init(QEN::gMainWindow->GetHandle(), 0.0f) != 1)
    {
        QCMainWindow::ShowMessageBox("Error", kNoRenderer);
        Shutdown();
        return -1;
    }
    QEN::gRenderer->SetDisplayMode(settings.screenSize.x, settings.screenSize.y, settings.fullScreen != 0,
                                   settings.desktopSizedBackBuffer != 0);

    QEN::gFrameTimer = new QCFrameTimer();
    QEN::gFrameTimer->SetPublishedDelta(&FrameDelta);

    QEN::gSoundManager = new QCSoundManager();
    if (QEN::gSoundManager->Init() != 1)
        QCMainWindow::ShowMessageBox("Warning", kNoSoundDevice);

    QEN::gRepository = new QCResourceRepository();

    ReleaseResourceCallback = CreateCallback(&QCApplication::ReleaseResource, nullptr, 0);
    RunFrameCallback = CreateCallback(&RunOneFrameSlot, nullptr, 0);
    return QCCallback::Invoke(InitCallback, 0);
}

void QCApplication::Run()
{
    if (!QEN::gInput || !QEN::gRenderer)
        return;
    m_soundThread = QCThread::Create(&SoundThreadProc, nullptr);
    // Set before BeforeLoopCallback, so that callback can clear it again and keep the loop from
    // starting.
    settings.running = 1;
    QCCallback::Invoke(BeforeLoopCallback, 0);
    while (settings.running)
    {
        UpdateTick();
        if (settings.running)
            RenderFrame();
    }
    QCCallback::Invoke(ShutdownCallback, 0);
}

void QCApplication::UpdateTick()
{
    if (!LimitUpdateRate())
        return;
    ++m_updateCount;
    if (m_updateTime >= 1.0f)
    {
        m_updateTime = 0.0f;
        m_updateCount = 0;
    }
    if (QEN::gFrameTimer)
        QEN::gFrameTimer->Tick();
    sFrameTimeUnrendered = true;
    QCCallback::Invoke(UpdateCallback, 0);
    // Comes after the update callback and before the pump, so ageing applies to the states this
    // tick saw, not to those about to arrive.
    if (QEN::gInput)
        QEN::gInput->AgeStates();
    QCInput::PumpMessages(QEN::gInput, QEN::gMainWindow);
}

bool QCApplication::LimitUpdateRate()
{
    m_updateTime += m_limiterClock.Tick();
    if (settings.updateRateLimit == 0)
        return true;
    // The moment the next tick is due, in seconds since the counters were last reset. With a limit
    // of 60 and 29 ticks counted it is 30/60 = 0.5 s; at 0.49 s the pass sleeps about 10 ms and is
    // held back, and a later pass checks again.
    const float due = static_cast<float>(m_updateCount + 1) * (1.0f / static_cast<float>(settings.updateRateLimit));
    if (due > m_updateTime)
    {
        sLoopSleep(static_cast<uint32_t>((due - m_updateTime) * 1000.0f));
        return false;
    }
    return true;
}

void QCApplication::RenderFrame()
{
    if (sFrameTimeUnrendered)
    {
        m_renderTime += FrameDelta;
        sFrameTimeUnrendered = false;
    }
    if (settings.renderRateLimit != 0 &&
        static_cast<float>(m_renderCount + 1) * (1.0f / static_cast<float>(settings.renderRateLimit)) > m_renderTime)
        return;
    // A frame that cannot begin is not counted and gets no EndFrame.
    if (!QEN::gRenderer || QEN::gRenderer->BeginFrame() != 1)
        return;
    ++m_renderCount;
    if (m_renderTime >= 1.0f)
    {
        m_renderTime = 0.0f;
        m_renderCount = 0;
    }
    QCCallback::Invoke(RenderCallback, 0);
    QEN::gRenderer->EndFrame();
}

int32_t QCApplication::RunOneFrame()
{
    if (!settings.running)
        return -109;
    UpdateTick();
    if (!settings.running)
        return -109;
    RenderFrame();
    return 1;
}

// Stores the mode even without a window or renderer, so a call before Initialize decides what that
// creates. An unchanged mode returns early and leaves both untouched.
void QCApplication::SetVideoMode(int32_t width, int32_t height, bool fullScreen, bool desktopSized)
{
    if (settings.screenSize.x == width && settings.screenSize.y == height && (settings.fullScreen != 0) == fullScreen &&
        (settings.desktopSizedBackBuffer != 0) == desktopSized)
        return;
    settings.screenSize = QS_POINT(width, height);
    settings.fullScreen = fullScreen ? 1 : 0;
    settings.desktopSizedBackBuffer = desktopSized ? 1 : 0;
    if (QEN::gMainWindow)
        QEN::gMainWindow->ApplyMode(width, height, fullScreen, desktopSized);
    if (QEN::gRenderer)
        QEN::gRenderer->SetDisplayMode(width, height, fullScreen, desktopSized);
}

int32_t QCApplication::Shutdown()
{
    // Cooperative stop and join: the sound thread must not run while the objects it uses are deleted. A loader
    // joins its own thread when it is deleted.
    if (m_soundThread)
    {
        m_soundThread->Terminate();
        m_soundThread = nullptr;
    }

    DeleteGlobal(QEN::gInput);
    // Initialised with the window's handle, so it goes before the window.
    DeleteGlobal(QEN::gRenderer);
    DeleteGlobal(QEN::gMainWindow);
    DeleteGlobal(QEN::gFrameTimer);
    DeleteGlobal(QEN::gSoundManager);
    DeleteGlobal(QEN::gRepository);
    DeleteGlobal(CommandLine);

    FreeCallback(RunFrameCallback);
    FreeCallback(ReleaseResourceCallback);
    return 1;
}

// The argument is a pointer carried as an integer: the loaded object, not its QCResource. The
// answer is 0 whether or not a resource was found.
int32_t QCApplication::ReleaseResource(intptr_t loadedObject)
{
    if (!QEN::gRepository)
        return 0;
    const void* object = reinterpret_cast<const void*>(loadedObject);
    QCResource* resource = QEN::gRepository->FindByObject(object);
    if (!resource)
        return 0;
    switch (resource->kind)
    {
    case QCResource::KindTexture:
        QEN::gRepository->ReleaseTexture(static_cast<QCTexture*>(resource->data));
        break;
    case QCResource::KindXmlDocument:
        QEN::gRepository->ReleaseXmlDocument(static_cast<pugi::xml_document*>(resource->data));
        break;
    case QCResource::KindRawData:
        resource->Release();
        break;
    default:
        break;
    }
    return 0;
}
