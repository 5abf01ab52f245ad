#include "engine/scene/Font.h"

#include "engine/platform/Text.h"

#include <pugixml.hpp>

int32_t ReadFontInt(const pugi::xml_node& element, const char* name)
{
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
