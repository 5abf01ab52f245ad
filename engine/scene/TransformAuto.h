// A transform whose position is given as fractions of a reference screen size shared by all of them.
#pragma once

#include "engine/platform/Vector.h"
#include "engine/render/Transform.h"

#include <cstdint>

namespace QEN
{
struct QS_TRANSFORM3_AUTO : public QS_TRANSFORM3
{
    QS_TRANSFORM3_AUTO() = default;

    // Position x, y := reference size x (fx, fy) now; z stays. A later reference change does not move it.
    void SetRelativePosition(float fx, float fy);
    QS_VECTOR2 GetRelativePosition() const { return relativePosition; }

    // 1024 x 768 until the display set-up changes it.
    static void SetReferenceSize(int32_t width, int32_t height);
    static QS_POINT GetReferenceSize();

    QS_VECTOR2 relativePosition;
};
} // namespace QEN
