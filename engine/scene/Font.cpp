/*
 * Turns the numeric attributes of font description elements into records and picks the sampling
 * state for drawing glyphs.
 */
#include "engine/scene/Font.h"

#include "engine/platform/Text.h"
#include "engine/render/Transform.h"

#include <pugixml.hpp>

int32_t ReadFontInt(const pugi::xml_node& element, const char* name)
{
    // For a missing attribute pugixml gives an empty string, not null, so the conversion gets a
    // valid text.
    return StringToInt(element.attribute(name).value());
}

uint32_t ReadFontUInt(const pugi::xml_node& element, const char* name)
{
    return StringToUInt(element.attribute(name).value());
}

QS_FONT_CHAR ReadFontChar(const pugi::xml_node& element)
{
    QS_FONT_CHAR c;
    c.id = ReadFontInt(element, "id");
    c.x = ReadFontInt(element, "x");
    c.y = ReadFontInt(element, "y");
    c.width = ReadFontInt(element, "width");
    c.height = ReadFontInt(element, "height");
    c.xOffset = ReadFontInt(element, "xoffset");
    c.yOffset = ReadFontInt(element, "yoffset");
    c.xAdvance = ReadFontInt(element, "xadvance");
    return c;
}

QS_RENDER_STATE GlyphRenderState(QS_RENDER_STATE state, const QS_TRANSFORM3& absolute)
{
    // The comparison is exact: a scale of 1.01 or the slightest turn keeps the given filter. The
    // position is not considered.
    const bool oneToOne = absolute.scale.x == 1.0f && absolute.scale.y == 1.0f && absolute.rotation.x == 0.0f &&
                          absolute.rotation.y == 0.0f && absolute.rotation.z == 0.0f;
    if (oneToOne)
        state.SetFilter(QS_RENDER_STATE::FILTER_POINT);
    return state;
}
