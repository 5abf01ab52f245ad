// The character records of a BMFont XML description, read alike by the text mesh and the simple text.
#pragma once

#include "engine/render/Mesh.h"

#include <cstdint>

struct QS_TRANSFORM3;

namespace pugi
{
class xml_node;
}

// One "char" element: every attribute as a decimal number, 0 when absent.
struct QS_FONT_CHAR
{
    int32_t id = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t xAdvance = 0;
};

QS_FONT_CHAR ReadFontChar(const pugi::xml_node& element);
// A decimal attribute ("C" locale), 0 when absent or not a number.
int32_t ReadFontInt(const pugi::xml_node& element, const char* name);
uint32_t ReadFontUInt(const pugi::xml_node& element, const char* name);

// The state glyphs are drawn with: the given one, but with point sampling while the text is placed unturned and
// unscaled, one texel per pixel, where a filter could only blur it.
QS_RENDER_STATE GlyphRenderState(QS_RENDER_STATE state, const QS_TRANSFORM3& absolute);
