/*
 * Feeds key, button and mouse events straight into QCInput and checks its key states, its typed
 * characters and the callbacks it makes. A key state is a small counter: 0 is up, 1 is just
 * pressed, and AgeStates, called once per simulated frame, counts a held key upwards. The fixture
 * installs recording callbacks in the application's global slots, and these append to gEvents in
 * the order they are called. Constructing a QCInput also publishes it through the globals
 * gCurrentInput and gMousePosition, so the latest instance is the current one. The last tests
 * cover the mapping from SDL codes and the message pump.
 */
#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/platform/Input.h"
#include "engine/platform/MainWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// One recorded callback. Only key-down events carry a character; the others store 0.
struct Event
{
    char kind; // 'd' key-down, 'u' key-up, 'm' move
    intptr_t code;
    char16_t character;
    bool operator==(const Event& o) const { return kind == o.kind && code == o.code && character == o.character; }
};
std::vector<Event> gEvents;

int32_t RecordDown(intptr_t code)
{
    // Reads the character during the callback, because the tests check that it is already in place
    // by then. The '?' marks a call made while no input is published.
    gEvents.push_back({'d', code, QEN::gCurrentInput ? QEN::gCurrentInput->GetCharacter() : u'?'});
    return 1;
}
int32_t RecordUp(intptr_t code)
{
    gEvents.push_back({'u', code, 0});
    return 1;
}
int32_t RecordMove(intptr_t bound)
{
    gEvents.push_back({'m', bound, 0});
    return 1;
}

// Installs recording key and mouse slots for one test.
class InputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gEvents.clear();
        QCApplication::KeyDownCallback = CreateCallback(&RecordDown, "down", 0);
        QCApplication::KeyUpCallback = CreateCallback(&RecordUp, "up", 0);
        // Bound to 77 so that a move event shows the bound argument arriving. The key slots are
        // bound to 0 and receive the key code instead.
        QCApplication::MouseMoveCallback = CreateCallback(&RecordMove, "move", 77);
    }
    void TearDown() override
    {
        for (QCCallback** slot :
             {&QCApplication::KeyDownCallback, &QCApplication::KeyUpCallback, &QCApplication::MouseMoveCallback})
        {
            // The records come from CreateCallback and belong to the test. The slots are global,
            // so each is also set to null; otherwise the next test would find a dangling pointer
            // there.
            delete *slot;
            *slot = nullptr;
        }
    }
    QCInput input;
};
} // namespace

TEST_F(InputTest, ConstructorPublishesItself)
{
    EXPECT_EQ(QEN::gCurrentInput, &input);
    EXPECT_EQ(QEN::gMousePosition, &input.GetMousePosition());
    {
        QCInput other;
        EXPECT_EQ(QEN::gCurrentInput, &other);
    }
    // Destroying the newer input clears both globals. It does not bring back the fixture's input,
    // although that one is still alive.
    EXPECT_EQ(QEN::gCurrentInput, nullptr);
    EXPECT_EQ(QEN::gMousePosition, nullptr);
}

TEST_F(InputTest, HeldKeyCountsAndWrapsToTwo)
{
    input.OnKeyDown('A');
    EXPECT_TRUE(input.IsKeyPressed('A'));
    EXPECT_EQ(input.GetLastKey(), 'A');
    // The press itself is state 1, so each ageing adds one until 125. The next step goes back to 2
    // and not to 1, because 1 would make a held key look freshly pressed.
    for (int expected = 2; expected <= 125; ++expected)
    {
        input.AgeStates();
        ASSERT_EQ(input.GetKeyState('A'), expected);
    }
    input.AgeStates();
    EXPECT_EQ(input.GetKeyState('A'), 2);
    EXPECT_FALSE(input.IsKeyPressed('A'));
    EXPECT_EQ(input.GetLastKey(), 0);
}

TEST_F(InputTest, RepeatedKeyDownRules)
{
    struct Case
    {
        uint8_t ageingsBefore; // ageings after the first press
        uint8_t expected;      // state after one more key-down
    };
    // 1 + n ageings gives state n + 1; a repeat adds 1 up to 120 and falls back to 2 above it.
    const Case cases[] = {{0, 2}, {5, 7}, {119, 121}, {120, 2}, {124, 2}};
    for (const Case& c : cases)
    {
        QCInput fresh;
        fresh.OnKeyDown('B');
        for (int i = 0; i < c.ageingsBefore; ++i)
            fresh.AgeStates();
        fresh.OnKeyDown('B');
        // The cast makes the message show a number; a uint8_t would be streamed as a character.
        EXPECT_EQ(fresh.GetKeyState('B'), c.expected) << int(c.ageingsBefore);
    }
}

TEST_F(InputTest, PressAndReleaseInOneFrame)
{
    input.OnKeyDown('C');
    // The release is kept as a state of its own for the rest of the frame, so a key tapped within
    // one frame is still seen. The next ageing turns it into 0.
    input.OnKeyUp('C');
    EXPECT_TRUE(input.IsKeyReleased('C'));
    EXPECT_EQ(gEvents, (std::vector<Event>{{'d', 'C', u'c'}, {'u', 'C', 0}}));
    // A press while the release is still pending leaves the key up until the next press.
    input.OnKeyDown('C');
    EXPECT_EQ(input.GetKeyState('C'), 0);
    input.OnKeyDown('C');
    EXPECT_EQ(input.GetKeyState('C'), 1);
    input.OnKeyUp('C');
    input.AgeStates();
    EXPECT_EQ(input.GetKeyState('C'), 0);
    input.AgeStates();
    EXPECT_EQ(input.GetKeyState('C'), 0);
}

// Shift and Caps Lock cancel each other out: either one alone gives 'G', both together give 'g'.
TEST_F(InputTest, UpperCaseFlagIsShiftXorCaps)
{
    struct Case
    {
        bool shift;
        bool caps;
        uint8_t flag;
        char16_t typed;
    };
    const Case cases[] = {
        {false, false, 0, u'g'}, {true, false, 1, u'G'}, {false, true, 1, u'G'}, {true, true, 0, u'g'}};
    for (const Case& c : cases)
    {
        gEvents.clear();
        input.SetUpperCase(c.shift, c.caps);
        EXPECT_EQ(input.GetKeyState(QCInput::kCapsSlot), c.flag);
        input.OnKeyDown('G');
        // The character is in place when the key-down slot runs.
        ASSERT_EQ(gEvents.size(), 1u);
        EXPECT_EQ(gEvents[0].character, c.typed);
        EXPECT_EQ(input.GetCharacters()[1], 0);
        // Ageing, and Caps Lock going down or up, leave the flag alone.
        input.AgeStates();
        input.OnKeyDown(20);
        input.OnKeyUp(20);
        input.AgeStates();
        EXPECT_EQ(input.GetKeyState(QCInput::kCapsSlot), c.flag);
        // Releases and ages the key so that the next case starts with G up.
        input.OnKeyUp('G');
        input.AgeStates();
    }
}

TEST_F(InputTest, TranslationOfKeys)
{
    struct Case
    {
        int32_t code;
        char16_t typed; // 0: the buffer keeps the earlier character
    };
    const Case cases[] = {{'7', u'7'}, {' ', u' '}, {9, u'\t'}, {8, 0},  {13, 0}, {27, 0},   {37, 0},
                          {38, 0},     {39, 0},     {40, 0},    {46, 0}, {16, 0}, {0x70, 0}, {1, 0}};
    for (const Case& c : cases)
    {
        input.AgeStates();
        input.SetUpperCase(false, false);
        // Q puts a known 'q' into the buffer first. A key without a character must leave it there,
        // while Tab, for example, replaces it with '\t'.
        input.OnKeyDown('Q');
        input.OnKeyDown(c.code);
        EXPECT_EQ(input.GetCharacter(), c.typed ? c.typed : u'q') << c.code;
        EXPECT_EQ(input.GetLastKey(), c.code);
    }
    // Ageing also empties the character buffer, so a typed character lasts for one frame only.
    input.AgeStates();
    EXPECT_EQ(input.GetCharacter(), 0);
}

TEST_F(InputTest, SpecialKeys)
{
    // Tries every code from 0 to 255, so a code wrongly added to the set fails just like a missing
    // one.
    const int32_t special[] = {8, 13, 16, 17, 20, 27, 35, 36, 37, 38, 39, 40, 45, 46};
    for (int32_t code = 0; code < 256; ++code)
    {
        const bool expected = std::find(std::begin(special), std::end(special), code) != std::end(special);
        EXPECT_EQ(QCInput::IsSpecialKey(code), expected) << code;
    }
}

TEST_F(InputTest, ButtonsAreKeys)
{
    // Mouse buttons share the key table under codes 1 and 4 and go through the same key callbacks,
    // but type no character.
    input.OnKeyDown(1);
    input.OnKeyDown(4);
    input.OnKeyUp(1);
    EXPECT_TRUE(input.IsKeyReleased(1));
    EXPECT_TRUE(input.IsKeyPressed(4));
    EXPECT_EQ(gEvents, (std::vector<Event>{{'d', 1, 0}, {'d', 4, 0}, {'u', 1, 0}}));
    // Codes outside the table are ignored.
    input.OnKeyDown(300);
    input.OnKeyUp(-1);
    EXPECT_EQ(gEvents.size(), 3u);
    EXPECT_FALSE(input.IsKeyPressed(300));
}

TEST_F(InputTest, MouseMoveMapsThroughTheWindow)
{
    QCMainWindow window;
    QEN::gDesktopWidth = 1920;
    QEN::gDesktopHeight = 1080;

    // No mode has been applied to the window yet, so the position comes through unscaled.
    input.OnMouseMove(QS_POINT(960, 540), &window);
    EXPECT_EQ(input.GetMousePosition().x, 960);
    EXPECT_EQ(input.GetMousePosition().y, 540);

    window.ApplyMode(1024, 768, true, true);
    struct Case
    {
        QS_POINT client;
        QS_POINT logical;
    };
    // The 768 lines fill the 1080 of the desktop at a scale of 1.40625. The picture is then 1440
    // wide, with a bar of 240 on each side. Client x 960 becomes (960 - 240) / 1.40625 = 512.
    // Inside the left bar, x 100 gives -99.56, which is cut towards zero to -99 and not clamped to
    // the picture.
    const Case cases[] = {
        {{960, 540}, {512, 384}}, {{240, 0}, {0, 0}}, {{1679, 1079}, {1023, 767}}, {{100, 10}, {-99, 7}}};
    for (const Case& c : cases)
    {
        // The earlier position is saved first, because each move must hand it on as the previous
        // one.
        const QS_POINT before = input.GetMousePosition();
        gEvents.clear();
        input.OnMouseMove(c.client, &window);
        EXPECT_EQ(input.GetMousePosition().x, c.logical.x) << c.client.x;
        EXPECT_EQ(input.GetMousePosition().y, c.logical.y) << c.client.y;
        EXPECT_EQ(input.GetPreviousMousePosition().x, before.x);
        EXPECT_EQ(input.GetPreviousMousePosition().y, before.y);
        EXPECT_EQ(gEvents, (std::vector<Event>{{'m', 77, 0}}));
    }
    // Full screen without the desktop-sized back buffer passes positions through.
    window.ApplyMode(1024, 768, true, false);
    input.OnMouseMove(QS_POINT(960, 540), &window);
    EXPECT_EQ(input.GetMousePosition().x, 960);
}

TEST(InputMapping, SdlKeysToVirtualKeys)
{
    struct Case
    {
        int32_t sdl;
        int32_t vk;
    };
    // SDL's letter codes are lower case, while virtual keys use the upper case value: SDLK_a is
    // 0x61 and maps to 0x41. Left and right Shift share one code, as do the two Ctrl keys and the
    // two Enter keys. Keys without a mapping give 0.
    const Case cases[] = {
        {SDLK_a, 0x41},      {SDLK_z, 0x5A},    {SDLK_m, 0x4D},      {SDLK_0, 0x30},      {SDLK_9, 0x39},
        {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},     {SDLK_RETURN, 13},   {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16},   {SDLK_LCTRL, 17},  {SDLK_RCTRL, 17},    {SDLK_CAPSLOCK, 20}, {SDLK_ESCAPE, 27},
        {SDLK_SPACE, 32},    {SDLK_PAGEUP, 33}, {SDLK_PAGEDOWN, 34}, {SDLK_END, 35},      {SDLK_HOME, 36},
        {SDLK_LEFT, 37},     {SDLK_UP, 38},     {SDLK_RIGHT, 39},    {SDLK_DOWN, 40},     {SDLK_INSERT, 45},
        {SDLK_DELETE, 46},   {SDLK_F1, 0x70},   {SDLK_F10, 0x79},    {SDLK_F12, 0x7B},    {SDLK_LALT, 0},
        {SDLK_MINUS, 0},     {SDLK_KP_1, 0},    {SDLK_F13, 0},       {SDLK_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QCInput::KeyCodeFromSdl(c.sdl), c.vk) << c.sdl;

    EXPECT_EQ(QCInput::ButtonCodeFromSdl(SDL_BUTTON_LEFT), 1);
    // SDL numbers the middle button 2 and the right one 3, so the codes cannot simply be passed
    // through.
    EXPECT_EQ(QCInput::ButtonCodeFromSdl(SDL_BUTTON_MIDDLE), 4);
    EXPECT_EQ(QCInput::ButtonCodeFromSdl(SDL_BUTTON_RIGHT), 2);
    EXPECT_EQ(QCInput::ButtonCodeFromSdl(SDL_BUTTON_X1), 0);
}

TEST_F(InputTest, PumpWithoutEventsIsHarmless)
{
    EXPECT_EQ(QCInput::PumpMessages(&input, nullptr), 0);
    // The pump must also cope with having no input object to deliver to.
    EXPECT_EQ(QCInput::PumpMessages(nullptr, nullptr), 0);
    EXPECT_TRUE(gEvents.empty());
}
