// The real start-up on a display, the loop steps on a fake clock, the video mode, the resource release and the
// shutdown. The tests run in order on one started engine.
#include "tests/TestSupport.h"
#include "tests/engine/services/LoopTestSupport.h"

#include "engine/audio/SoundManager.h"
#include "engine/data/PropertyMap.h"
#include "engine/platform/Globals.h"
#include "engine/platform/Input.h"
#include "engine/platform/MainWindow.h"
#include "engine/platform/Thread.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceRepository.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
int gInitCalls = 0;
int gShutdownCalls = 0;

int32_t Init(intptr_t)
{
    ++gInitCalls;
    // An arbitrary value that the start-up test expects back from Initialize, which shows that the
    // slot's result is passed on.
    return 7;
}

int32_t CountShutdown(intptr_t)
{
    ++gShutdownCalls;
    return 1;
}

using testsupport::ThreadListed;

// The tests depend on each other: the first starts the engine and installs the fake clock, the
// last shuts it down. Filtering out the first or shuffling the order leaves the others without
// engine objects.
class Engine : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A base folder of our own with one folder group, for the resource tests.
        char pattern[] = "/tmp/qen-loop-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // is copied to sBase only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        sBase = pattern;
        std::filesystem::create_directories(sBase + "/Resources/data/loop");
        std::ofstream(sBase + "/Resources/data/loop/doc.xml") << "<doc/>";
        std::ofstream(sBase + "/Resources/data/loop/raw.bin") << "bytes";
        // The working folder is changed before the file system object is first touched here, so
        // that the group data/loop is looked up under this Resources folder.
        ASSERT_EQ(chdir(sBase.c_str()), 0);
        QCFileSystem::Instance();
    }
    static void TearDownTestSuite()
    {
        looptest::Uninstall();
        std::error_code ignored;
        // The error_code overload reports a failed removal through its argument instead of
        // throwing out of the tear-down.
        std::filesystem::remove_all(sBase, ignored);
    }
    static QCApplication& App() { return *QCApplication::Instance(); }

    static std::string sBase;
};
std::string Engine::sBase;

TEST_F(Engine, StartUpCreatesTheEngineObjectsThenRunsTheInitSlot)
{
    // Has to be set before Initialize, which calls it. The object stays allocated until the last
    // test deletes it.
    QCApplication::InitCallback = CreateCallback(&Init, nullptr, 0);
    EXPECT_EQ(App().Initialize("Loop Test"), 7);
    EXPECT_EQ(gInitCalls, 1);
    EXPECT_EQ(App().settings.title, "Loop Test");
    ASSERT_NE(QEN::gInput, nullptr);
    ASSERT_NE(QEN::gMainWindow, nullptr);
    EXPECT_NE(QEN::gMainWindow->GetHandle(), nullptr);
    EXPECT_EQ(QEN::gMainWindow->GetWidth(), 1024);
    EXPECT_EQ(QEN::gMainWindow->GetHeight(), 768);
    // These two checks need a display of 1920 x 1080; the window size above is separate from it.
    EXPECT_EQ(App().settings.desktopSize.x, 1920);
    EXPECT_EQ(App().settings.desktopSize.y, 1080);
    ASSERT_NE(QEN::gRenderer, nullptr);
    EXPECT_NE(QEN::gRenderer->GetDefaultTexture(), nullptr);
    ASSERT_NE(QEN::gFrameTimer, nullptr);
    // ALSOFT_DRIVERS=null: a device that plays into nothing.
    ASSERT_NE(QEN::gSoundManager, nullptr);
    EXPECT_NE(QEN::gRepository, nullptr);
    EXPECT_NE(QCApplication::RunFrameCallback, nullptr);
    EXPECT_NE(QCApplication::ReleaseResourceCallback, nullptr);

    QEN::gFrameTimer->Tick();
    EXPECT_EQ(QCApplication::FrameDelta, QEN::gFrameTimer->GetDelta());
    // Only now, so start-up itself ran on the real clock. From here on time moves only when a
    // test, the fake sleep or a counted render moves it.
    looptest::Install();
}

TEST_F(Engine, RenderLimitDrawsAtMostSixtyFramesASecond)
{
    struct Case
    {
        int32_t updateLimit;
        int32_t renderLimit;
        uint32_t passCost;
        // Bounds on the frames drawn in 2000 ms. A limit of 60 gives about 120 and a limit of 30
        // about 60. Without limits there is one frame per pass, so a cost of 4 ms gives 500.
        int minimum;
        int maximum;
    };
    // Over two seconds. Passes held back by the update limiter add no frame time.
    const Case cases[] = {
        {0, 60, 1, 118, 121}, {0, 60, 7, 110, 121}, {60, 60, 1, 116, 121}, {0, 0, 4, 450, 501}, {0, 30, 1, 59, 61},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.updateLimit << "/" << c.renderLimit << " cost " << c.passCost);
        looptest::ResetLoop();
        App().settings.updateRateLimit = c.updateLimit;
        App().settings.renderRateLimit = c.renderLimit;
        App().settings.running = 1;
        // Taken after ResetLoop, which itself moves the fake clock on by a second.
        const uint32_t end = looptest::gNow + 2000;
        while (looptest::gNow < end)
        {
            EXPECT_EQ(App().RunOneFrame(), 1);
            // The fake clock does not run by itself. If a pass cost nothing and no limiter slept,
            // this loop would never end.
            looptest::gNow += c.passCost;
        }
        EXPECT_GE(looptest::gRenders, c.minimum);
        EXPECT_LE(looptest::gRenders, c.maximum);
    }
    // Later tests count on no update limit and 60 frames a second, because the settings live in
    // the shared application object.
    App().settings.updateRateLimit = 0;
    App().settings.renderRateLimit = 60;
}

TEST_F(Engine, AFailedBeginFrameDrawsNothingAndUsesNoSlot)
{
    looptest::ResetLoop();
    App().settings.running = 1;
    // A slot at 60 frames a second lasts 16.67 ms, so 20 ms is past the end of the first slot and
    // before the end of the second at 33.33 ms.
    looptest::gNow += 20;
    // A frame already open: the render step's begin-frame fails.
    ASSERT_EQ(QEN::gRenderer->BeginFrame(), 1);
    // The failed begin-frame is not an error of the pass: it still returns 1 and only the drawing
    // is left out.
    EXPECT_EQ(App().RunOneFrame(), 1);
    EXPECT_EQ(looptest::gRenders, 0);
    EXPECT_EQ(QEN::gRenderer->EndFrame(), 0) << "the render step ended a frame it did not begin";

    // 20 ms cover the first slot only: it is still free.
    EXPECT_EQ(App().RunOneFrame(), 1);
    // The clock has not moved since the failed pass, so this frame can only come from the slot
    // that pass left unused. The next pass finds none due and the count stays at 1.
    EXPECT_EQ(looptest::gRenders, 1);
    EXPECT_EQ(App().RunOneFrame(), 1);
    EXPECT_EQ(looptest::gRenders, 1);
}

TEST_F(Engine, AQuitDuringTheUpdateTickSkipsThatPassRender)
{
    looptest::ResetLoop();
    App().settings.running = 0;
    // With running already 0 the pass returns the quit code before it reaches the update slot.
    EXPECT_EQ(App().RunOneFrame(), -109);
    EXPECT_EQ(looptest::gUpdates, 0);

    App().settings.running = 1;
    // Without a render limit each pass would draw, so a missing frame can only be the result of
    // the quit.
    App().settings.renderRateLimit = 0;
    looptest::gQuitOnUpdate = 1;
    looptest::gNow += 20;
    EXPECT_EQ(App().RunOneFrame(), -109);
    EXPECT_EQ(looptest::gUpdates, 1);
    EXPECT_EQ(looptest::gRenders, 0);

    // The loop itself: three updates, two frames, then the shutdown slot.
    looptest::ResetLoop();
    // Updates one and two are each followed by a frame; the third clears running, and its pass
    // ends before the render step.
    looptest::gQuitOnUpdate = 3;
    looptest::gRenderCost = 1;
    QCApplication::ShutdownCallback = CreateCallback(&CountShutdown, nullptr, 0);
    // The quit above left running at 0 and ResetLoop puts that value back, so Run has to set it
    // itself to get as far as three updates.
    App().Run();
    EXPECT_EQ(App().settings.running, 0);
    EXPECT_EQ(looptest::gUpdates, 3);
    EXPECT_EQ(looptest::gRenders, 2);
    EXPECT_EQ(gShutdownCalls, 1);
    App().settings.renderRateLimit = 60;
}

TEST_F(Engine, SetVideoModeAppliesOnlyAChange)
{
    QS_APP_SETTINGS& settings = App().settings;
    ASSERT_EQ(settings.screenSize.x, 1024);
    // Marks the window: a mode that is applied overwrites its size.
    QEN::gMainWindow->SetSize(5, 5);
    // Size and flags equal the current ones, so nothing is applied and the marker width of 5
    // survives.
    App().SetVideoMode(1024, 768, false, false);
    EXPECT_EQ(QEN::gMainWindow->GetWidth(), 5);

    App().SetVideoMode(800, 600, false, false);
    EXPECT_EQ(settings.screenSize.x, 800);
    EXPECT_EQ(settings.screenSize.y, 600);
    EXPECT_EQ(QEN::gMainWindow->GetWidth(), 800);
    EXPECT_EQ(QEN::gMainWindow->GetHeight(), 600);

    QEN::gMainWindow->SetSize(5, 5);
    // The size is the same as before and only the last flag differs; that alone counts as a
    // change, so the marker is overwritten with 800.
    App().SetVideoMode(800, 600, false, true);
    EXPECT_EQ(settings.desktopSizedBackBuffer, 1);
    EXPECT_EQ(QEN::gMainWindow->GetWidth(), 800);
    // Puts back the size the suite started with.
    App().SetVideoMode(1024, 768, false, false);
    EXPECT_EQ(QEN::gMainWindow->GetWidth(), 1024);
}

TEST_F(Engine, ReleaseResourceGivesBackOneReferenceByLoadedObject)
{
    QCResourceRepository& repository = *QEN::gRepository;
    ASSERT_EQ(repository.AddGroup("data/loop", ""), 1);
    pugi::xml_document* document = repository.GetXmlDocument("data/loop doc.xml");
    ASSERT_NE(document, nullptr);
    // Fetched a second time only to raise the count to two, so that giving back one reference can
    // be told from giving back all of them. The raw data is treated the same way.
    repository.GetXmlDocument("data/loop doc.xml");
    void* raw = repository.GetRawData("data/loop raw.bin");
    ASSERT_NE(raw, nullptr);
    repository.GetRawData("data/loop raw.bin");
    QCResource* xmlResource = repository.FindResource("data/loop doc.xml");
    QCResource* rawResource = repository.FindResource("data/loop raw.bin");
    ASSERT_EQ(xmlResource->referenceCount, 2);
    ASSERT_EQ(rawResource->referenceCount, 2);

    const QCCallback* slot = QCApplication::ReleaseResourceCallback;
    // Once through the installed slot and once by a direct call below; both take the address of
    // the loaded object, not of its QCResource.
    EXPECT_EQ(QCCallback::Invoke(slot, reinterpret_cast<intptr_t>(document)), 0);
    EXPECT_EQ(xmlResource->referenceCount, 1);
    EXPECT_EQ(QCApplication::ReleaseResource(reinterpret_cast<intptr_t>(raw)), 0);
    EXPECT_EQ(rawResource->referenceCount, 1);
    // Something the repository did not hand out.
    int unknown = 0;
    // An unknown address gives the same result of 0, so the return value does not tell whether
    // anything was released. Only the counts show it.
    EXPECT_EQ(QCApplication::ReleaseResource(reinterpret_cast<intptr_t>(&unknown)), 0);
    EXPECT_EQ(xmlResource->referenceCount, 1);
    EXPECT_EQ(rawResource->referenceCount, 1);
}

TEST_F(Engine, ShutdownStopsTheSoundThreadAndDeletesTheEngineObjects)
{
    // The loop above started the sound thread; it is still running.
    const auto& list = QCThread::List();
    auto running = std::find_if(list.begin(), list.end(),
                                [](const QCThread* t) { return t->GetExitCode() == QCThread::kStillActive; });
    // Without a running thread the check after the shutdown would pass without proving anything.
    ASSERT_NE(running, list.end());
    const QCThread* soundThread = *running;

    // Gives Shutdown a property map to delete. It takes ownership, and the pointer is expected to
    // be null afterwards.
    QCApplication::CommandLine = new QCPropertyMap();
    EXPECT_EQ(App().Shutdown(), 1);
    EXPECT_FALSE(ThreadListed(soundThread));
    looptest::ExpectNoEngineObjects();
    EXPECT_EQ(QEN::gCurrentInput, nullptr);
    EXPECT_EQ(QEN::gFrameTimer, nullptr);
    EXPECT_EQ(QCSoundManager::GetInstance(), nullptr);
    EXPECT_EQ(QCApplication::CommandLine, nullptr);
    EXPECT_EQ(QCApplication::ReleaseResourceCallback, nullptr);
    // Nothing is left to delete a second time.
    EXPECT_EQ(App().Shutdown(), 1);

    // Shutdown leaves these two slots alone. The suite created them, so it deletes them after the
    // last call that could use them.
    delete QCApplication::InitCallback;
    delete QCApplication::ShutdownCallback;
    QCApplication::InitCallback = QCApplication::ShutdownCallback = nullptr;
}
} // namespace
