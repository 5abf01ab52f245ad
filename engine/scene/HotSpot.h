// The nine anchor codes of a rectangle (also the alignment codes of text), their names and anchor points.
#pragma once

#include "engine/platform/Vector.h"

#include <cstdint>
#include <string>

enum QS_HOT_SPOT : int32_t
{
    HS_UL = 0,
    HS_MU = 1,
    HS_UR = 2,
    HS_ML = 3,
    HS_MID = 4,
    HS_MR = 5,
    HS_DL = 6,
    HS_MD = 7,
    HS_DR = 8,
};

// The code of one of the nine names, compared exactly; any other text, the empty one included, gives HS_MID.
QS_HOT_SPOT ParseHotSpot(const std::string& name);

// The anchor of a width x height rectangle whose top-left corner is at (0, 0): x is 0, width / 2 or width
// for the left, centre and right columns, y likewise by row. False, out unchanged, for a code outside 0..8.
bool GetHotSpotPoint(int32_t code, float width, float height, QS_VECTOR2& out);
