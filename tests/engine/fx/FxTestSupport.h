// Shared helpers of the animator tests: a fixed frame time, message shortcuts and counting callbacks.
#pragma once

#include "engine/platform/Application.h"
#include "engine/platform/Callback.h"
#include "engine/scene/Base.h"
#include "engine/scene/Message.h"

#include <gtest/gtest.h>

inline int32_t SendTick(QEN::QC_BASE& object)
{
    return object.HandleMessage(MSG_TICK, 0.0f, 0.0f, 0.0f, 0);
}

inline int32_t SendSkip(QEN::QC_BASE& object)
{
    return object.HandleMessage(MSG_SKIP, 0.0f, 0.0f, 0.0f, 0);
}

inline int32_t CountCall(intptr_t counter)
{
    ++*reinterpret_cast<int*>(counter);
    return 0;
}

// A callback record that counts its calls in n.
inline QCCallback Counter(int& n)
{
    return QCCallback(&CountCall, "count", reinterpret_cast<intptr_t>(&n));
}

inline void CountContext(void* counter)
{
    ++*static_cast<int*>(counter);
}

// Every test runs on a fixed frame time, set by the test.
class FixedFrame : public testing::Test
{
protected:
    void SetUp() override { QCApplication::FrameDelta = 0.25f; }
    void TearDown() override { QCApplication::FrameDelta = 0.0f; }
    static void SetFrame(float seconds) { QCApplication::FrameDelta = seconds; }
};
