/*
 * Turns SDL events into key states, a typed character, a mouse position and callback calls. In
 * each update tick AgeStates comes first and PumpMessages second, so a new press reads as 1 and a
 * release as 0xFF until the next ageing. Keys and mouse buttons are translated to codes that index
 * one shared table of 256 bytes. Focus and close events go to the window instead.
 */
#include "engine/platform/Input.h"

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/platform/MainWindow.h"

#include <SDL.h>

namespace
{
// The character a key types on its own, upper-cased by the flag; 0 for keys that type nothing.
char16_t TranslateKey(int32_t code, bool upperCase)
{
    // Letter codes are upper-case ASCII, so lower case adds an offset: 'C' gives 67 - 65 + 97 =
    // 99, which is 'c'.
    if (code >= 'A' && code <= 'Z')
        return static_cast<char16_t>(upperCase ? code : code - 'A' + 'a');
    // Digits ignore the upper-case flag: Shift with 1 still types '1'.
    if ((code >= '0' && code <= '9') || code == ' ' || code == '\t')
        return static_cast<char16_t>(code);
    return 0;
}

// Alt combinations and F10 are system keys: they never reach the game.
bool IsSystemKey(const SDL_KeyboardEvent& key)
{
    return (key.keysym.mod & KMOD_ALT) != 0 || key.keysym.sym == SDLK_F10;
}
} // namespace

QCInput::QCInput()
{
    QEN::gCurrentInput = this;
    QEN::gMousePosition = &m_mousePosition;
}

QCInput::~QCInput()
{
    // Clears the globals only while they still point here; an input built later has replaced them
    // and must stay published.
    if (QEN::gCurrentInput == this)
        QEN::gCurrentInput = nullptr;
    if (QEN::gMousePosition == &m_mousePosition)
        QEN::gMousePosition = nullptr;
}

int32_t QCInput::AgeStates()
{
    m_lastKey = 0;
    // A zero in the first place is enough to make the zero-terminated text empty.
    m_characters[0] = 0;
    for (int code = 0; code < 256; ++code)
    {
        uint8_t& state = m_keyStates[code];
        if (state == kReleased)
            state = kUp;
        else if (code != kCapsSlot && state != kUp)
        {
            // A held key counts 1, 2, 3 up to 125 and then wraps to 2. It skips 1 on the wrap,
            // because 1 would read as a new press.
            ++state;
            if (static_cast<int8_t>(state) > 125)
                state = 2;
        }
    }
    return 0;
}

void QCInput::OnKeyDown(int32_t code)
{
    // The code indexes the 256-entry state table directly.
    if (code < 0 || code > 255)
        return;
    m_lastKey = code;
    if (code != kCapsSlot)
    {
        // A key that was up goes from 0 to 1. An auto-repeat adds another 1 to a held key, so the
        // value is not an exact count of ticks.
        uint8_t& state = m_keyStates[code];
        // A press while released in the same frame (0xFF) leaves 0.
        if (static_cast<int8_t>(state) > 120)
            state = 2;
        else
            ++state;
    }
    if (!IsSpecialKey(code))
    {
        // Function keys and mouse buttons translate to 0 and leave a character typed earlier in
        // the same tick in place.
        const char16_t c = TranslateKey(code, m_keyStates[kCapsSlot] != 0);
        if (c != 0)
        {
            m_characters[0] = c;
            m_characters[1] = 0;
        }
    }
    // Called last, so the callback already sees the new state, last key and character.
    QCCallback::Invoke(QCApplication::KeyDownCallback, code);
}

void QCInput::OnKeyUp(int32_t code)
{
    if (code < 0 || code > 255)
        return;
    // The Caps Lock slot holds the upper-case flag, which a release must not overwrite with 0xFF.
    if (code != kCapsSlot)
        m_keyStates[code] = kReleased;
    QCCallback::Invoke(QCApplication::KeyUpCallback, code);
}

void QCInput::SetUpperCase(bool shift, bool capsLock)
{
    // Comparing two bools for inequality is an exclusive or: Shift with Caps Lock on types lower
    // case again.
    m_keyStates[kCapsSlot] = shift != capsLock ? 1 : 0;
}

void QCInput::OnMouseMove(QS_POINT client, const QCMainWindow* window)
{
    const QS_POINT logical = window ? window->ClientToLogical(client) : client;
    // The previous position is that of the last move event, not of the last tick; several moves in
    // one pump each shift it.
    m_previousMousePosition = m_mousePosition;
    m_mousePosition = logical;
    // With an argument of 0, Invoke passes the callback's bound argument.
    QCCallback::Invoke(QCApplication::MouseMoveCallback, 0);
}

bool QCInput::IsSpecialKey(int32_t code)
{
    switch (code)
    {
    case 8:
    case 13:
    case 16:
    case 17:
    case 20:
    case 27:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 40:
    case 45:
    case 46:
        return true;
    default:
        return false;
    }
}

int32_t QCInput::KeyCodeFromSdl(int32_t sdlKey)
{
    // SDL letter keys are lower-case ASCII in one run, so SDLK_c becomes 65 + 2 = 67, 'C'.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return '0' + (sdlKey - SDLK_0);
    // F1 to F12 are consecutive in both numberings: F5 gives 0x70 + 4 = 0x74.
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return 0x70 + (sdlKey - SDLK_F1);
    switch (sdlKey)
    {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    // Left and right keys share one code, so the game cannot tell them apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 17;
    case SDLK_CAPSLOCK:
        return 20;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_SPACE:
        return 32;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_END:
        return 35;
    case SDLK_HOME:
        return 36;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    case SDLK_INSERT:
        return 45;
    case SDLK_DELETE:
        return 46;
    default:
        return 0;
    }
}

int32_t QCInput::ButtonCodeFromSdl(int32_t sdlButton)
{
    // Buttons share the state table with the keys; 1, 2 and 4 do not collide, as the smallest code
    // KeyCodeFromSdl gives a key is 8.
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

int32_t QCInput::PumpMessages(QCInput* input, QCMainWindow* window)
{
    // Done before the SDL check, so queued boxes are handled even when the event system is not up.
    QCMainWindow::ShowQueuedMessageBoxes();
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return 0;
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        {
            const int32_t code = KeyCodeFromSdl(event.key.keysym.sym);
            // Code 0 means an unmapped key. It has to stop here, since 0 is a valid table index
            // and Invoke would replace it with the bound argument.
            if (!input || code == 0 || IsSystemKey(event.key))
                break;
            if (event.type == SDL_KEYUP)
            {
                input->OnKeyUp(code);
                break;
            }
            // Auto-repeat is a key-down as well.
            const Uint16 mod = event.key.keysym.mod;
            // The flag has to be stored first, because OnKeyDown reads it to choose the letter's
            // case.
            input->SetUpperCase((mod & KMOD_SHIFT) != 0, (mod & KMOD_CAPS) != 0);
            input->OnKeyDown(code);
            break;
        }
        case SDL_MOUSEMOTION:
            if (input)
                input->OnMouseMove(QS_POINT(event.motion.x, event.motion.y), window);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            // A click acts at the position of the latest move.
            const int32_t code = ButtonCodeFromSdl(event.button.button);
            if (!input || code == 0)
                break;
            if (event.type == SDL_MOUSEBUTTONDOWN)
                input->OnKeyDown(code);
            else
                input->OnKeyUp(code);
            break;
        }
        case SDL_WINDOWEVENT:
            if (!window)
                break;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                window->WindowProc(QCMainWindow::Message::Activate);
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                window->WindowProc(QCMainWindow::Message::Deactivate);
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                window->WindowProc(QCMainWindow::Message::Close);
            break;
        // SDL normally sends this after the last window's close event too, so one click on the
        // close button can deliver Close twice.
        case SDL_QUIT:
            // Also what SIGINT and SIGTERM become.
            if (window)
                window->WindowProc(QCMainWindow::Message::Close);
            break;
        default:
            break;
        }
    }
    return 0;
}
