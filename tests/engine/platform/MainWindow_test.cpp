/*
 * Exercises the arithmetic and message dispatch of QCMainWindow without creating a real window,
 * along with the message box text and the small platform services. The desktop size comes from the
 * globals gDesktopWidth and gDesktopHeight, which the fixture resets before each of its tests. For
 * the dispatch, QCApplication slots are pointed at Record, which appends its bound text to gCalls
 * so that a test can compare the order of calls. Slots, globals and environment variables are
 * process-wide, so what a test changes stays until something sets it again.
 */
#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/platform/MainWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
std::vector<std::string> gCalls;

// The bound integer is really the address of a string literal, so one function can serve several
// slots and still tell them apart.
int32_t Record(intptr_t bound)
{
    gCalls.push_back(reinterpret_cast<const char*>(bound));
    return 1;
}

class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gCalls.clear();
        // Other tests overwrite these two, and the expected 512,384 further down holds only for a
        // 1920x1080 desktop.
        QEN::gDesktopWidth = 1920;
        QEN::gDesktopHeight = 1080;
    }
    // No Create: the window has no handle and only computes.
    QCMainWindow window;
};
} // namespace

// The scale is the smaller of the two ratios desktop / size, and the rest of the other axis is
// split into equal bars. For 1024x768 on 1920x1080 that is min(1.875, 1.40625) = 1.40625; the
// picture is then 1440 wide, which leaves (1920 - 1440) / 2 = 240 on each side.
TEST_F(MainWindowTest, Letterbox)
{
    struct Case
    {
        QS_POINT desktop;
        QS_POINT size;
        float scale;
        float offsetX;
        float offsetY;
    };
    const Case cases[] = {
        {{1920, 1080}, {1024, 768}, 1.40625f, 240.0f, 0.0f},
        {{1920, 1080}, {1920, 1080}, 1.0f, 0.0f, 0.0f},
        {{1024, 1280}, {1024, 768}, 1.0f, 0.0f, 256.0f},
        {{800, 600}, {1024, 768}, 0.78125f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        QEN::gDesktopWidth = c.desktop.x;
        QEN::gDesktopHeight = c.desktop.y;
        QCMainWindow w;
        w.ApplyMode(c.size.x, c.size.y, true, true);
        EXPECT_FLOAT_EQ(w.GetLetterboxScale(), c.scale) << c.desktop.x << "x" << c.desktop.y;
        EXPECT_FLOAT_EQ(w.GetLetterboxOffsetX(), c.offsetX) << c.desktop.x << "x" << c.desktop.y;
        EXPECT_FLOAT_EQ(w.GetLetterboxOffsetY(), c.offsetY) << c.desktop.x << "x" << c.desktop.y;
    }
}

// In windowed mode a client point is already logical and passes unchanged. In full screen the same
// point goes through the letterbox: (960 - 240) / 1.40625 = 512 and 540 / 1.40625 = 384.
TEST_F(MainWindowTest, WindowedKeepsPositionsAndDefaults)
{
    EXPECT_EQ(window.GetWidth(), 1024);
    EXPECT_EQ(window.GetHeight(), 768);
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_EQ(window.GetHandle(), nullptr);
    window.ApplyMode(1024, 768, false, true);
    EXPECT_FLOAT_EQ(window.GetLetterboxScale(), 1.0f);
    const QS_POINT p = window.ClientToLogical(QS_POINT(960, 540));
    EXPECT_EQ(p.x, 960);
    EXPECT_EQ(p.y, 540);
    window.ApplyMode(1024, 768, true, true);
    const QS_POINT q = window.ClientToLogical(QS_POINT(960, 540));
    EXPECT_EQ(q.x, 512);
    EXPECT_EQ(q.y, 384);
}

// Each extent is halved as an integer before the subtraction, which differs from halving the
// difference: 1920 and 1025 give 960 - 512 = 448, not 895 / 2 = 447. A window larger than the
// desktop gets a negative corner, without clamping: 400 - 515 = -115.
TEST(MainWindowPlacement, CentredWithIntegerHalves)
{
    struct Case
    {
        QS_POINT desktop;
        QS_POINT outer;
        QS_POINT corner;
    };
    const Case cases[] = {
        {{1920, 1080}, {1024, 768}, {448, 156}}, {{1921, 1081}, {1024, 768}, {448, 156}}, // odd desktop: 960 - 512
        {{1920, 1080}, {1025, 769}, {448, 156}},                                          // odd window: 960 - 512
        {{1023, 767}, {1024, 768}, {-1, -1}},                                             // 511 - 512
        {{800, 600}, {1030, 798}, {-115, -99}},
    };
    for (const Case& c : cases)
    {
        const QS_POINT corner = QCMainWindow::CentredPosition(c.desktop, c.outer);
        EXPECT_EQ(corner.x, c.corner.x) << c.desktop.x << " " << c.outer.x;
        EXPECT_EQ(corner.y, c.corner.y) << c.desktop.y << " " << c.outer.y;
    }
}

TEST_F(MainWindowTest, CloseRequestReachesOnlyTheQuitSlot)
{
    // Without a quit slot a close request does nothing.
    QCCallback* registeredQuit = QCApplication::QuitCallback;
    // The slot's earlier object is set aside and put back at the end, because the loop below
    // deletes whatever the slots hold by then.
    QCApplication::QuitCallback = nullptr;
    window.WindowProc(QCMainWindow::Message::Close);
    EXPECT_TRUE(gCalls.empty());

    QCApplication::QuitCallback = CreateCallback(&Record, nullptr, reinterpret_cast<intptr_t>("quit"));
    QCApplication::ActivateCallback = CreateCallback(&Record, nullptr, reinterpret_cast<intptr_t>("activate"));
    QCApplication::DeactivateCallback = CreateCallback(&Record, nullptr, reinterpret_cast<intptr_t>("deactivate"));
    window.WindowProc(QCMainWindow::Message::Close);
    window.WindowProc(QCMainWindow::Message::Activate);
    window.WindowProc(QCMainWindow::Message::Deactivate);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"quit", "activate", "deactivate"}));

    // A slot without a function is skipped.
    QCApplication::QuitCallback->function = nullptr;
    window.WindowProc(QCMainWindow::Message::Close);
    EXPECT_EQ(gCalls.size(), 3u);
    // The slots are static, so they must be nulled as well as freed, or later tests would call
    // through dangling pointers.
    for (QCCallback** slot :
         {&QCApplication::QuitCallback, &QCApplication::ActivateCallback, &QCApplication::DeactivateCallback})
    {
        delete *slot;
        *slot = nullptr;
    }
    QCApplication::QuitCallback = registeredQuit;
}

// The flag is a plain value and not a counter: two hides are undone by a single show.
TEST_F(MainWindowTest, CursorFlagKeepsTheLastValue)
{
    EXPECT_TRUE(window.IsCursorVisible());
    window.SetCursorVisible(false);
    window.SetCursorVisible(false);
    EXPECT_FALSE(window.IsCursorVisible());
    window.SetCursorVisible(true);
    EXPECT_TRUE(window.IsCursorVisible());
}

TEST(MessageBox, WithoutBoxesOnlyStandardError)
{
    // With QEN_NO_MESSAGE_BOX the text goes to standard error at once, from any thread.
    setenv("QEN_NO_MESSAGE_BOX", "1", 1);
    QCMainWindow window; // makes this thread the main thread
    testing::internal::CaptureStderr();
    QCMainWindow::ShowMessageBox("Error", "Cannot open \"x.xml\"");
    // A null text prints as an empty one. The join makes sure the line is written before the
    // capture ends.
    std::thread other([]() { QCMainWindow::ShowMessageBox("Warning", nullptr); });
    other.join();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "Error: Cannot open \"x.xml\"\nWarning: \n");
}

TEST(PlatformServices, FixedDesktopAnswers)
{
    EXPECT_EQ(GetPlatformId(), 0);
    EXPECT_FALSE(IsHostedPlatform());
    EXPECT_EQ(GetDeviceLocale(), "no locale");
    EXPECT_EQ(GetFileDigest("players.save"), "");
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Two seconds of slack cover a clock tick between the two readings.
    EXPECT_LE(std::llabs(GetTimeSeconds() - now), 2);
    EXPECT_FALSE(ShellOpen(nullptr));
    EXPECT_FALSE(ShellOpen(""));
    QEN::gDesktopWidth = 1280;
    QEN::gDesktopHeight = 720;
    QS_POINT size;
    GetDesktopSize(&size);
    EXPECT_EQ(size.x, 1280);
    EXPECT_EQ(GetDesktopSize().y, 720);
}

TEST(PlatformServices, ShellOpenPassesThePathAsOneArgument)
{
    // A stand-in xdg-open that records its arguments, first on the search path.
    char folder[] = "/tmp/qen-shellopen-XXXXXX";
    // mkdtemp fills in the six X in place, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string log = dir + "/arguments";
    {
        std::ofstream script(dir + "/xdg-open");
        // The script prints the argument count and then each argument, all followed by a bar. It
        // writes to a temporary name and renames it, so the polling loop sees either no log or a
        // complete one.
        script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << log << ".tmp' && mv '" << log << ".tmp' '" << log
               << "'\n";
    }
    chmod((dir + "/xdg-open").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);

    const char* tricky = "/data/My Game; rm -rf $HOME `id` \"q\".txt";
    EXPECT_TRUE(ShellOpen(tricky));
    setenv("PATH", oldPath.c_str(), 1);

    std::string recorded;
    // The opener may still be running when ShellOpen returns; 500 tries of 10 ms allow it about
    // five seconds.
    for (int i = 0; i < 500 && recorded.empty(); ++i)
    {
        std::ifstream in(log);
        std::getline(in, recorded, '\0');
        if (recorded.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(recorded, std::string("1|") + tricky + "|");
    std::remove(log.c_str());
    std::remove((dir + "/xdg-open").c_str());
    rmdir(dir.c_str());
}
