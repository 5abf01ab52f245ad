// A real window on the test's own X server, driven by real X input from xdotool.
#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/platform/Input.h"
#include "engine/platform/MainWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool, ...) clash with the headers above: it comes last.
#include "tests/XCloseRequest.h"

namespace
{
// One slot call together with the character and mouse position that the input object held at that
// moment. The copy is needed because later events change the input state before a test looks at
// it.
struct Event
{
    char kind; // d key-down, u key-up, m move, a activate, x deactivate, q quit
    intptr_t code;
    char16_t character;
    QS_POINT mouse;
};
// Slot calls in order since the last clear. Tests that need the focus clear it after Focus(), so
// that the activation itself is not counted.
std::vector<Event> gEvents;

void Log(char kind, intptr_t code)
{
    // Without a current input the event is still logged, with a zero character and a default
    // point.
    const QCInput* input = QEN::gCurrentInput;
    gEvents.push_back(
        {kind, code, input ? input->GetCharacter() : u'\0', input ? input->GetMousePosition() : QS_POINT()});
}
// A slot that logs its event; key slots keep the key code, the others log 0.
template <char Kind, bool WithCode = false> int32_t On(intptr_t code)
{
    Log(Kind, WithCode ? code : 0);
    return 1;
}

// A negative code matches every code: Count('u') gives all releases, Count('u', 17) only those of
// Ctrl.
int Count(char kind, intptr_t code = -1)
{
    int n = 0;
    for (const Event& e : gEvents)
        n += e.kind == kind && (code < 0 || e.code == code);
    return n;
}

// The output of a command, without the trailing line feed.
std::string RunCommand(const std::string& command)
{
    std::string out;
    // If popen fails the result is empty, just as for a command that prints nothing.
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        // fgets delivers at most 255 characters at a time, so a longer line is put together from
        // several pieces.
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

const char* kTitle = "Qenbrook Test \xC3\xA4\xC3\xB6\xC3\xBC"; // with umlauts in UTF-8

// One window, one input object and one extra X connection serve the whole suite. Tests that alter
// the window therefore change it back before they end: the title is restored and full screen is
// left again. sDisplay is a connection of the test's own, through which it acts like a foreign
// client that moves the focus or sends a close request.
class WindowTest : public testing::Test
{
protected:
    // Runs once for the suite. The slots and the two globals are filled before Create, so that
    // whatever the creation sets off already finds them in place.
    static void SetUpTestSuite()
    {
        QCApplication::KeyDownCallback = CreateCallback(&On<'d', true>, nullptr, 0);
        QCApplication::KeyUpCallback = CreateCallback(&On<'u', true>, nullptr, 0);
        QCApplication::MouseMoveCallback = CreateCallback(&On<'m'>, nullptr, 0);
        QCApplication::ActivateCallback = CreateCallback(&On<'a'>, nullptr, 0);
        QCApplication::DeactivateCallback = CreateCallback(&On<'x'>, nullptr, 0);
        QCApplication::QuitCallback = CreateCallback(&On<'q'>, nullptr, 0);
        sInput = new QCInput();
        QEN::gInput = sInput;
        sWindow = new QCMainWindow();
        QEN::gMainWindow = sWindow;
        sWindow->Create(kTitle);
        // The one window of class QENBROOK on this private server.
        sXid = std::strtoul(Xdotool("search --class QENBROOK").c_str(), nullptr, 10);
        sDisplay = XOpenDisplay(nullptr);
    }

    // Checks before each test what the suite set-up obtained: strtoul gives 0 when xdotool printed
    // no number, and XOpenDisplay gives null without a server. A fatal failure in SetUp keeps the
    // test body from running with such values.
    void SetUp() override
    {
        ASSERT_NE(sWindow->GetHandle(), nullptr);
        ASSERT_NE(sXid, 0u);
        ASSERT_NE(sDisplay, nullptr);
    }

    // Update ticks (ageing, then the pump) until the condition holds; false after the timeout.
    template <typename Predicate> static bool PumpUntil(Predicate done, int timeoutMs = 5000)
    {
        // The condition is tested after the pump and before the clock, so it is evaluated at least
        // once even with a timeout of zero, and an event that arrives in the last round still
        // counts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            sInput->AgeStates();
            QCInput::PumpMessages(sInput, sWindow);
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            SDL_Delay(5);
        }
    }
    // A condition that never holds turns the wait into a fixed span. Surplus events get time to
    // arrive, which gives a later check for exactly one event its meaning.
    static void PumpFor(int ms)
    {
        PumpUntil([]() { return false; }, ms);
    }

    // Blocks the calling thread until the command ends, so on the main thread no events are
    // handled meanwhile. A hanging command is ended after 20 seconds, and error output is merged
    // into the result so that it shows up in failed comparisons.
    static std::string Xdotool(const std::string& arguments)
    {
        return RunCommand("timeout 20 xdotool " + arguments + " 2>&1");
    }
    static std::string Id() { return std::to_string(sXid); }

    // Takes the focus away, then gives it to the window, so that the activation really happens.
    static void Focus()
    {
        XSetInputFocus(sDisplay, None, RevertToNone, CurrentTime);
        XFlush(sDisplay);
        // Lets the loss of focus, and any activation still under way, be logged before the count
        // is taken as the baseline.
        PumpFor(300);
        const int before = Count('a');
        Xdotool("windowfocus --sync " + Id());
        // Fatal assertions need a function returning void. A failure here leaves Focus() alone;
        // the calling test continues with the failure recorded.
        ASSERT_TRUE(PumpUntil([before]() { return Count('a') > before; })) << "no activation";
        PumpFor(100);
    }

    static QCInput* sInput;
    static QCMainWindow* sWindow;
    static unsigned long sXid;
    static Display* sDisplay;
};
QCInput* WindowTest::sInput = nullptr;
QCMainWindow* WindowTest::sWindow = nullptr;
unsigned long WindowTest::sXid = 0;
Display* WindowTest::sDisplay = nullptr;
} // namespace

TEST_F(WindowTest, TitleClassAndCentredPlacement)
{
    SDL_Window* window = static_cast<SDL_Window*>(sWindow->GetHandle());
    // The title is asked for on both sides: SDL repeats what it was given, while xdotool reads
    // what the X server holds.
    EXPECT_STREQ(SDL_GetWindowTitle(window), kTitle);
    EXPECT_EQ(Xdotool("getwindowname " + Id()), kTitle);
    EXPECT_NE(Xdotool("search --name 'Qenbrook Test'").find(Id()), std::string::npos);
    EXPECT_NE(Xdotool("search --class QENBROOK").find(Id()), std::string::npos);

    EXPECT_EQ(QEN::gDesktopWidth, 1920);
    EXPECT_EQ(QEN::gDesktopHeight, 1080);
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
    EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    // No window manager here, so no frame: the client area is centred.
    const std::string geometry = Xdotool("getwindowgeometry " + Id());
    // 1920 / 2 - 1024 / 2 = 448 and 1080 / 2 - 768 / 2 = 156.
    EXPECT_NE(geometry.find("Position: 448,156"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1024x768"), std::string::npos) << geometry;

    sWindow->SetTitle("Qenbrook Renamed");
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Qenbrook Renamed");
    // Gives the new title time to reach the server before xdotool asks over a connection of its
    // own.
    PumpFor(50);
    EXPECT_EQ(Xdotool("getwindowname " + Id()), "Qenbrook Renamed");
    sWindow->SetTitle(kTitle);
}

TEST_F(WindowTest, FocusActivatesAndDeactivates)
{
    Focus();
    gEvents.clear();
    XSetInputFocus(sDisplay, None, RevertToNone, CurrentTime);
    XFlush(sDisplay);
    EXPECT_TRUE(PumpUntil([]() { return Count('x') > 0; })) << "no deactivation";
    EXPECT_EQ(Count('a'), 0);
    Focus();
    // The log was cleared before the focus was lost, and the second Focus() starts with no focus
    // at all, so loss and return together must give a single activation.
    EXPECT_EQ(Count('a'), 1);
}

TEST_F(WindowTest, KeysReachTheSlotsAsVirtualKeys)
{
    Focus();
    gEvents.clear();
    Xdotool("key --delay 30 a shift+b alt+x F10 Return BackSpace space 5 F1 Left ctrl+c");
    // Ctrl is released only once, near the end of the sequence. The release of C comes after it,
    // hence the further 100 ms.
    ASSERT_TRUE(PumpUntil([]() { return Count('u', 17) > 0; })) << "keys did not arrive";
    PumpFor(100);

    std::vector<std::pair<char, intptr_t>> got;
    for (const Event& e : gEvents)
        if (e.kind == 'd' || e.kind == 'u')
            got.emplace_back(e.kind, e.code);
    // Alt+X and F10 never go down; xdotool lets modifiers go first, so X then goes up as a plain key.
    const std::vector<std::pair<char, intptr_t>> expected = {
        {'d', 0x41}, {'u', 0x41}, {'d', 16}, {'d', 0x42}, {'u', 16},   {'u', 0x42}, {'u', 0x58}, {'d', 13},
        {'u', 13},   {'d', 8},    {'u', 8},  {'d', 32},   {'u', 32},   {'d', 0x35}, {'u', 0x35}, {'d', 0x70},
        {'u', 0x70}, {'d', 37},   {'u', 37}, {'d', 17},   {'d', 0x43}, {'u', 17},   {'u', 0x43}};
    // Codes name the key and not the typed letter, so a plain a gives 0x41. For shift+b the order
    // is Shift down (16), B down (0x42), Shift up, B up, because xdotool releases the modifier
    // first.
    EXPECT_EQ(got, expected);

    // The typed character is in the buffer when the key-down slot runs.
    struct Typed
    {
        intptr_t code;
        char16_t character;
    };
    // Case shows up in the character only: 0x41 comes with a, 0x42 under Shift with B. Ctrl+C
    // keeps a plain c and does not turn into a control character.
    for (const Typed t : {Typed{0x41, u'a'}, Typed{0x42, u'B'}, Typed{32, u' '}, Typed{0x35, u'5'}, Typed{0x43, u'c'}})
    {
        for (const Event& e : gEvents)
        {
            if (e.kind == 'd' && e.code == t.code)
            {
                EXPECT_EQ(e.character, t.character) << t.code;
            }
        }
    }
}

// Events are pushed straight into SDL's queue, so neither the focus nor the timing of the X server
// plays a part, and one pump is enough to deliver them.
TEST_F(WindowTest, PumpRoutesRepeatsCapsAndQuit)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(sWindow->GetHandle()));
    key.key.keysym.sym = SDLK_k;
    // Caps Lock travels in the modifier field of the event. It alone makes the character a capital
    // K, with no Shift pressed, and it also sets the caps slot.
    key.key.keysym.mod = KMOD_CAPS;
    gEvents.clear();
    SDL_PushEvent(&key);
    // SDL_PushEvent copies the event, so the same structure can be changed and pushed again.
    key.key.repeat = 1;
    SDL_PushEvent(&key); // auto-repeat is a key-down too
    sInput->AgeStates();
    QCInput::PumpMessages(sInput, sWindow);
    ASSERT_EQ(Count('d', 0x4B), 2);
    EXPECT_EQ(gEvents[0].character, u'K');
    // Read straight after the pump, with no further AgeStates in between.
    EXPECT_EQ(sInput->GetKeyState(0x4B), 2);
    EXPECT_EQ(sInput->GetKeyState(QCInput::kCapsSlot), 1);

    key.type = SDL_KEYUP;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    QCInput::PumpMessages(sInput, sWindow);
    EXPECT_EQ(Count('u', 0x4B), 1);
    EXPECT_EQ(Count('q'), 1);
}

TEST_F(WindowTest, MouseMovesAndButtons)
{
    Focus();
    gEvents.clear();
    Xdotool("mousemove --window " + Id() + " 100 200");
    // Count is tested first because back() needs a log that is not empty. Several moves may arrive
    // on the way, so the wait goes on until the last event lies at the target.
    ASSERT_TRUE(PumpUntil([]() { return Count('m') > 0 && gEvents.back().mouse.x == 100; })) << "no move";
    EXPECT_EQ(sInput->GetMousePosition().y, 200);

    gEvents.clear();
    // X numbers the buttons left 1, middle 2, right 3, so this clicks left, right, middle.
    Xdotool("click 1 click 3 click 2");
    ASSERT_TRUE(PumpUntil([]() { return Count('u') >= 3; })) << "clicks did not arrive";
    std::vector<std::pair<char, intptr_t>> got;
    for (const Event& e : gEvents)
    {
        if (e.kind != 'd' && e.kind != 'u')
            continue;
        got.emplace_back(e.kind, e.code);
        // The log was cleared after the move, so the position must still be known when a button
        // event comes without a new move.
        EXPECT_EQ(e.mouse.x, 100);
        EXPECT_EQ(e.mouse.y, 200);
    }
    // Left, right, middle: 1, 2, 4.
    const std::vector<std::pair<char, intptr_t>> expected = {{'d', 1}, {'u', 1}, {'d', 2},
                                                             {'u', 2}, {'d', 4}, {'u', 4}};
    EXPECT_EQ(got, expected);
}

TEST_F(WindowTest, CloseRequestsReachOnlyTheQuitSlot)
{
    Focus();
    // Drains what the focus change left behind; the check on gEvents.size() below allows one
    // single event of any kind.
    PumpFor(100);
    gEvents.clear();

    // The window manager's close: WM_DELETE_WINDOW through the X server.
    SendCloseRequest(sDisplay, sXid);
    XFlush(sDisplay);
    ASSERT_TRUE(PumpUntil([]() { return Count('q') > 0; })) << "no quit";
    // Keeps pumping after the first quit, so that a duplicate or an unwanted deactivation would be
    // seen.
    PumpFor(200);
    EXPECT_EQ(Count('q'), 1);
    EXPECT_EQ(gEvents.size(), 1u);

    // SIGTERM arrives as a quit request as well.
    gEvents.clear();
    // The signal has to be caught, since its default action would end the test process right here.
    // The quit request then appears in a later pump.
    std::raise(SIGTERM);
    ASSERT_TRUE(PumpUntil([]() { return Count('q') > 0; })) << "no quit after SIGTERM";
    PumpFor(200);
    EXPECT_EQ(gEvents.size(), 1u);

    // The window is still there and shown.
    EXPECT_NE(Xdotool("search --onlyvisible --class QENBROOK").find(Id()), std::string::npos);
    EXPECT_FALSE(SDL_GetWindowFlags(static_cast<SDL_Window*>(sWindow->GetHandle())) & SDL_WINDOW_HIDDEN);
}

TEST_F(WindowTest, FullScreenLetterboxesTheMouse)
{
    sWindow->ApplyMode(1024, 768, true, true);
    // The change of size and position takes effect in the X server with some delay, so the
    // geometry is read only after pumping for a while.
    PumpFor(200);
    const std::string geometry = Xdotool("getwindowgeometry " + Id());
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1920x1080"), std::string::npos) << geometry;
    EXPECT_FLOAT_EQ(sWindow->GetLetterboxScale(), 1.40625f);
    EXPECT_FLOAT_EQ(sWindow->GetLetterboxOffsetX(), 240.0f);
    Focus();

    struct Case
    {
        QS_POINT screen;
        QS_POINT logical;
    };
    // Logical = (screen - offset) / scale, with the fraction cut off. The second and third cases
    // are the corners of the picture: 240 - 240 = 0, and (1679 - 240) / 1.40625 = 1023.29 becomes
    // 1023, while 1079 / 1.40625 = 767.29 becomes 767.
    const Case cases[] = {{{960, 540}, {512, 384}}, {{240, 0}, {0, 0}}, {{1679, 1079}, {1023, 767}}};
    for (const Case& c : cases)
    {
        gEvents.clear();
        // Without --window the coordinates are those of the screen, which the full-screen window
        // covers from 0,0.
        Xdotool("mousemove " + std::to_string(c.screen.x) + " " + std::to_string(c.screen.y));
        EXPECT_TRUE(PumpUntil(
            [&c]()
            { return sInput->GetMousePosition().x == c.logical.x && sInput->GetMousePosition().y == c.logical.y; }))
            << c.screen.x << "," << c.screen.y << " gave " << sInput->GetMousePosition().x << ","
            << sInput->GetMousePosition().y;
    }

    sWindow->ApplyMode(1024, 768, false, true);
    PumpFor(200);
    const std::string windowed = Xdotool("getwindowgeometry " + Id());
    EXPECT_NE(windowed.find("Position: 448,156"), std::string::npos) << windowed;
    EXPECT_NE(windowed.find("Geometry: 1024x768"), std::string::npos) << windowed;
}

// A top-level window whose _NET_WM_NAME is the text, or 0.
Window FindByName(Display* display, const std::string& name)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // Only direct children of the root are listed. They are the top-level windows, as no window
    // manager puts frames around them here.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        // The length is in units of 32 bits, so up to 1024 bytes of title are read. Xlib puts a
        // zero byte behind the data, which allows the comparison as a C string; a window without
        // the property yields no value.
        if (XGetWindowProperty(display, children[i], netName, 0, 256, False, utf8, &type, &format, &items, &after,
                               &value) == Success &&
            value)
        {
            if (name == reinterpret_cast<const char*>(value))
                found = children[i];
            XFree(value);
        }
    }
    XFree(children);
    return found;
}

// Three threads work together: the caller asks for a box and has to block, the test's own thread
// shows it from within PumpUntil, and the dismisser closes it with Return. Joining the caller
// before pumping would wait forever, because the box needs the pump to appear.
TEST_F(WindowTest, BoxFromAnotherThreadIsShownByThePump)
{
    // Removed so that a real box appears. It is set again only after both threads are joined,
    // since changing the environment while another thread reads it is undefined.
    unsetenv("QEN_NO_MESSAGE_BOX");
    std::atomic<bool> returned{false};
    // -1 means that no box was found, 0 that the caller was still waiting when it appeared, 1 that
    // the caller had already returned.
    std::atomic<int> returnedWhenShown{-1};
    std::atomic<bool> dismissed{false};
    // Finds the box, notes whether its caller still waits, and presses Return on it; as a last resort it
    // drops the box's X connection, so the test fails instead of hanging.
    std::thread dismisser(
        [&]()
        {
            // A connection of its own, so that this thread does not share sDisplay with the main
            // thread.
            Display* display = XOpenDisplay(nullptr);
            if (!display)
                return;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            Window box = 0;
            // Gives up early once the caller has returned, because no box can be expected after
            // that.
            while (!box && !returned.load() && std::chrono::steady_clock::now() < deadline)
            {
                box = FindByName(display, "Queued Caption");
                if (!box)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (box)
            {
                returnedWhenShown.store(returned.load() ? 1 : 0);
                // Focus and key press form one command, so Return goes to the box; without a
                // window manager nothing else hands it the focus.
                Xdotool("windowfocus --sync " + std::to_string(box) + " key Return");
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!returned.load() && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                dismissed.store(returned.load());
                if (!returned.load())
                {
                    XKillClient(display, box);
                    XFlush(display);
                }
            }
            XCloseDisplay(display);
        });
    std::thread caller(
        [&returned]()
        {
            QCMainWindow::ShowMessageBox("Queued Caption", "shown by the main thread");
            returned.store(true);
        });
    // 30 seconds leave room for the dismisser's two waits of 15 and 10 seconds.
    EXPECT_TRUE(PumpUntil([&returned]() { return returned.load(); }, 30000));
    caller.join();
    dismisser.join();
    setenv("QEN_NO_MESSAGE_BOX", "1", 1);
    EXPECT_EQ(returnedWhenShown.load(), 0) << "the caller must wait while the box is up";
    EXPECT_TRUE(dismissed.load());
}
