/*
 * Turns screen fractions into positions against one reference size shared by all transforms: (0.5,
 * 0.5) on 1024 x 768 gives (512, 384).
 */
#include "TransformAuto.h"

namespace QEN
{
namespace
{
QS_POINT gReferenceSize(1024, 768);
}

void QS_TRANSFORM3_AUTO::SetRelativePosition(float fx, float fy)
{
    relativePosition.Set(fx, fy);
    position.x = static_cast<float>(gReferenceSize.x) * fx;
    position.y = static_cast<float>(gReferenceSize.y) * fy;
}

void QS_TRANSFORM3_AUTO::SetReferenceSize(int32_t width, int32_t height)
{
    gReferenceSize = QS_POINT(width, height);
}

QS_POINT QS_TRANSFORM3_AUTO::GetReferenceSize()
{
    return gReferenceSize;
}
} // namespace QEN
