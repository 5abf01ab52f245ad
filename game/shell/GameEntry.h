// The game's entry and the application callbacks it plugs into the engine's slots.
#pragma once

#include <cstdint>
#include <string>

// Fills the slots, starts the engine and runs the loop: 100500, or -100500 when start-up failed.
int32_t GameEntry(intptr_t argument);

int32_t GameInit(intptr_t argument);
int32_t GameRender(intptr_t argument);
int32_t GameKeyDown(intptr_t key);
int32_t GameKeyUp(intptr_t key);
int32_t GameMouseMove(intptr_t argument);
int32_t GameActivate(intptr_t argument);
int32_t GameDeactivate(intptr_t argument);
int32_t GameQuit(intptr_t argument);
int32_t GameShutdown(intptr_t argument);

// The password of the data archives: a setting of the installation, read once at start-up.
const std::string& GetArchivePassword();
