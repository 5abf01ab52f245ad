// Test main of the platform tests: records the callback slots as static initialisation left them.
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

bool gEntrySetBeforeMain = false;
bool gOtherSlotsEmptyBeforeMain = false;

int main(int argc, char** argv)
{
    gEntrySetBeforeMain = QCApplication::EntryCallback != nullptr && QCApplication::QuitCallback != nullptr;
    const QCCallback* others[] = {
        QCApplication::InitCallback,        QCApplication::UpdateCallback,     QCApplication::RenderCallback,
        QCApplication::KeyDownCallback,     QCApplication::KeyUpCallback,      QCApplication::MouseMoveCallback,
        QCApplication::ActivateCallback,    QCApplication::DeactivateCallback, QCApplication::ShutdownCallback,
        QCApplication::BeforeLoopCallback,  QCApplication::RunFrameCallback,   QCApplication::ReleaseResourceCallback,
        QCApplication::DeviceResetCallback, QCApplication::ErrorCallback};
    gOtherSlotsEmptyBeforeMain = true;
    for (const QCCallback* slot : others)
        gOtherSlotsEmptyBeforeMain = gOtherSlotsEmptyBeforeMain && slot == nullptr;
    // The window object's constructor starts SDL video; these tests need no display.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
