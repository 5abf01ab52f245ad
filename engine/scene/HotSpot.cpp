/*
 * Maps anchor names to codes and codes to points by reading the nine codes as a three-by-three
 * grid, row by row.
 */
#include "HotSpot.h"

namespace
{
const char* const kNames[9] = {"HS_UL", "HS_MU", "HS_UR", "HS_ML", "HS_MID", "HS_MR", "HS_DL", "HS_MD", "HS_DR"};
}

QS_HOT_SPOT ParseHotSpot(const std::string& name)
{
    for (int32_t code = 0; code < 9; ++code)
        if (name == kNames[code])
            return static_cast<QS_HOT_SPOT>(code);
    return HS_MID;
}

bool GetHotSpotPoint(int32_t code, float width, float height, QS_VECTOR2& out)
{
    if (code < HS_UL || code > HS_DR)
        return false;
    // Code 5 gives column 2 and row 1: the right edge at half height.
    const int32_t column = code % 3;
    const int32_t row = code / 3;
    out.x = column == 0 ? 0.0f : column == 1 ? width / 2.0f : width;
    out.y = row == 0 ? 0.0f : row == 1 ? height / 2.0f : height;
    return true;
}
