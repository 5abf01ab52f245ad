// Key and mouse-button states frame by frame, the latest typed character and the mouse position; pumps events.
#pragma once

#include "engine/platform/Vector.h"

#include <cstdint>

class QCMainWindow;

class QCInput
{
public:
    // Key state values.
    static constexpr uint8_t kUp = 0;
    static constexpr uint8_t kPressed = 1;
    static constexpr uint8_t kReleased = 0xFF;
    // Slot 20 holds the upper-case flag (Caps Lock xor Shift), not a key state.
    static constexpr int32_t kCapsSlot = 20;

    // Stores itself as the current input and publishes the mouse position's address.
    QCInput();
    ~QCInput();
    QCInput(const QCInput&) = delete;
    QCInput& operator=(const QCInput&) = delete;

    // Per update tick, before the pump: released keys go up, held keys count on; clears the last key and character.
    int32_t AgeStates();
    // A key or button press: state, typed character, then the key-down slot.
    void OnKeyDown(int32_t code);
    // A key or button release: state (Caps Lock excepted), then the key-up slot.
    void OnKeyUp(int32_t code);
    // Upper-case flag of a key-down: exactly one of Shift and Caps Lock.
    void SetUpperCase(bool shift, bool capsLock);
    // A pointer move in client pixels; letter-box mapped through the window when it is given.
    void OnMouseMove(QS_POINT client, const QCMainWindow* window);

    // Drains the event queue: keys and buttons to the input, activation and close requests to the window.
    static int32_t PumpMessages(QCInput* input, QCMainWindow* window);

    bool IsKeyPressed(int32_t code) const { return GetKeyState(code) == kPressed; }
    bool IsKeyReleased(int32_t code) const { return GetKeyState(code) == kReleased; }
    uint8_t GetKeyState(int32_t code) const { return code >= 0 && code < 256 ? m_keyStates[code] : kUp; }
    // Keys that type no character: Backspace, Enter, Shift, Control, Caps Lock, Escape, End, Home, arrows,
    // Insert, Delete.
    static bool IsSpecialKey(int32_t code);

    int32_t GetLastKey() const { return m_lastKey; }
    // The translation of the latest press as zero-terminated UTF-16; empty after ageing.
    const char16_t* GetCharacters() const { return m_characters; }
    char16_t GetCharacter() const { return m_characters[0]; }
    const QS_POINT& GetMousePosition() const { return m_mousePosition; }
    const QS_POINT& GetPreviousMousePosition() const { return m_previousMousePosition; }

    // Virtual-key code of an SDL key code, 0 for keys the game does not use.
    static int32_t KeyCodeFromSdl(int32_t sdlKey);
    // 1 left, 2 right, 4 middle; 0 for other SDL buttons.
    static int32_t ButtonCodeFromSdl(int32_t sdlButton);

private:
    uint8_t m_keyStates[256] = {};
    char16_t m_characters[6] = {};
    int32_t m_lastKey = 0;
    QS_POINT m_mousePosition;
    QS_POINT m_previousMousePosition;
};
