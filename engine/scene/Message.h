// The engine messages sent to scheduled objects and the answers that steer the list passes.
#pragma once

#include <cstdint>

enum QCMessageId : int32_t
{
    MSG_TICK = 1,
    MSG_DRAW = 2,
    // a = x, b = y.
    MSG_SET_POSITION = 12,
    MSG_GET_WIDTH = 23,
    MSG_GET_HEIGHT = 24,
    // param = QS_TRANSFORM3*.
    MSG_SET_PARENT = 32,
    // param = QCCallback*.
    MSG_SET_COMPLETION_EVENT = 38,
    MSG_SKIP = 45,
    // param = mouse button.
    MSG_MOUSE_DOWN = 47,
    MSG_MOUSE_UP = 48,
    MSG_MOUSE_MOVE = 49,
    MSG_LOAD_RESOURCES = 50,
    MSG_UNLOAD_RESOURCES = 51,
    MSG_REFRESH = 56,
};

enum QCMessageResult : int32_t
{
    MSG_CONTINUE = 0,
    // The tick and draw passes stop at this object.
    MSG_HANDLED = -109,
    // The object is done: the tick pass deletes it.
    MSG_FINISHED = -113,
};
