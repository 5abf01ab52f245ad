/*
 * Holds the default settings, the storage of the callback slots and the way the process ends. A
 * QCEntryPoint fills the entry and quit slots, and the default quit handler leads to ExitProgram.
 * That function looks at the state of the listed threads to choose between a normal exit and an
 * immediate one.
 */
#include "engine/platform/Application.h"

#include "engine/platform/Thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

QS_APP_SETTINGS::QS_APP_SETTINGS()
    : fullScreen(0), desktopSizedBackBuffer(0), running(0), title("Qenbrook Game"), shortName("Qenbrook"),
      desktopSize(0, 0), screenSize(1024, 768), renderRateLimit(60), updateRateLimit(0)
{
}

QCCallback* QCApplication::EntryCallback = nullptr;
QCCallback* QCApplication::InitCallback = nullptr;
QCCallback* QCApplication::UpdateCallback = nullptr;
QCCallback* QCApplication::RenderCallback = nullptr;
QCCallback* QCApplication::KeyDownCallback = nullptr;
QCCallback* QCApplication::KeyUpCallback = nullptr;
QCCallback* QCApplication::MouseMoveCallback = nullptr;
QCCallback* QCApplication::ActivateCallback = nullptr;
QCCallback* QCApplication::DeactivateCallback = nullptr;
QCCallback* QCApplication::QuitCallback = nullptr;
QCCallback* QCApplication::ShutdownCallback = nullptr;
QCCallback* QCApplication::BeforeLoopCallback = nullptr;
QCCallback* QCApplication::RunFrameCallback = nullptr;
QCCallback* QCApplication::ReleaseResourceCallback = nullptr;
QCCallback* QCApplication::DeviceResetCallback = nullptr;
QCCallback* QCApplication::ErrorCallback = nullptr;

float QCApplication::FrameDelta = 0.0f;
QCPropertyMap* QCApplication::CommandLine = nullptr;

QCApplication* QCApplication::Instance()
{
    static QCApplication application;
    return &application;
}

// The slots are constant-initialised pointers, so this may run from any static initializer.
QCEntryPoint::QCEntryPoint(QCCallback::Function entry, const char*, const char*)
{
    QCApplication::EntryCallback = CreateCallback(entry, nullptr, 0);
    QCApplication::QuitCallback = CreateCallback(&DefaultQuit, nullptr, 0);
}

int32_t DefaultQuit(intptr_t)
{
    // ExitProgram does not return, so no result is needed here. Where the system keeps only the
    // low 8 bits of an exit code, -100500 shows up as 108.
    ExitProgram(-100500);
}

void ExitProgram(int32_t code)
{
    const std::vector<QCThread*>& threads = QCThread::List();
    // An empty list also counts as no running thread. Only then is std::exit used, because it runs
    // static destructors, which a live thread could still depend on.
    if (std::none_of(threads.begin(), threads.end(),
                     [](const QCThread* thread) { return thread->GetExitCode() == QCThread::kStillActive; }))
        std::exit(code);
    // std::_Exit need not write out buffered output, so the C++ streams and then all C streams are
    // flushed by hand first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}
