/*
 * Reads glyph rectangles and advances from a font description and draws text by moving one quad
 * from glyph to glyph. Formatted text goes through a reusable member buffer, then is walked
 * character by character while a pen adds up scaled advances. Nothing shows until a texture has
 * been loaded, because binding it is what gives the quad its transform. Drawing does not apply the
 * alignment: a caller that wants it adds the line offset to x.
 */
#include "engine/scene/SimpleText.h"

#include "engine/platform/Text.h"
#include "engine/render/Texture.h"
#include "engine/render/Transform.h"
#include "engine/scene/Font.h"
#include "engine/scene/Quad.h"

#include <pugixml.hpp>

#include <algorithm>

namespace
{
const wchar_t kLineBreak = 10;
const int32_t kQuestionMark = 63;
const int32_t kMinMaxLength = 600;
} // namespace

QCSimpleText::QCSimpleText(const pugi::xml_document* document, QCTexture* texture, int32_t requestedMaxLength)
    : m_maxLength(std::max(kMinMaxLength, requestedMaxLength))
{
    m_text.assign(static_cast<size_t>(m_maxLength), L'\0');
    Load(document, texture);
}

// Defined here because deleting the quad needs its complete type.
QCSimpleText::~QCSimpleText() = default;

int32_t QCSimpleText::Load(const pugi::xml_document* document, QCTexture* texture)
{
    m_glyphs.clear();
    m_glyphCount = 0;
    m_quad = std::make_unique<QCQuad>();
    // With a texture, the new quad is white and covers all of it, so the glyph coordinates
    // computed below serve directly as its region fractions.
    m_quad->SetTexture(texture, nullptr);
    if (texture != nullptr)
    {
        m_textureWidth = static_cast<float>(std::max(texture->GetWidth(), 1));
        m_textureHeight = static_cast<float>(std::max(texture->GetHeight(), 1));
    }
    if (document == nullptr)
        return -1;
    const pugi::xml_node root = document->document_element();
    m_lineHeight = ReadFontInt(root.child("common"), "lineHeight");
    for (const pugi::xml_node& element : root.child("chars").children("char"))
    {
        const QS_FONT_CHAR c = ReadFontChar(element);
        Glyph& glyph = m_glyphs[c.id];
        glyph.id = c.id;
        glyph.u1 = static_cast<float>(c.x) / m_textureWidth;
        glyph.v1 = static_cast<float>(c.y) / m_textureHeight;
        glyph.u2 = static_cast<float>(c.x + c.width) / m_textureWidth;
        glyph.v2 = static_cast<float>(c.y + c.height) / m_textureHeight;
        glyph.width = c.width;
        glyph.height = c.height;
        glyph.xOffset = c.xOffset;
        glyph.yOffset = c.yOffset;
        glyph.xAdvance = c.xAdvance;
        // Counts elements, so a repeated id raises it although the map keeps one entry.
        ++m_glyphCount;
    }
    return m_glyphCount == 0 ? -1 : 1;
}

void QCSimpleText::DrawFormatted(int32_t x, int32_t y, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = FormatWideV(m_text.data(), m_text.size(), format, args);
    va_end(args);
    // -1: cut at the end of the buffer, and drawn as far as it goes.
    if (length != 0 && m_text[0] != L'\0')
        DrawText(x, y, m_text.data());
}

void QCSimpleText::DrawText(int32_t x, int32_t y, const wchar_t* text)
{
    if (text == nullptr)
        return;
    const float scaleX = m_quad && m_quad->transform ? m_quad->transform->scale.x : 1.0f;
    // A float, so that scaled fractions add up: at scale 0.5, spacing 1 and advance 10, pens of 0,
    // 5.5 and 11 put glyphs at x + 0, 5 and 11.
    float pen = 0.0f;
    int32_t line = 0;
    for (; *text != L'\0'; ++text)
    {
        if (*text == kLineBreak)
        {
            ++line;
            pen = 0.0f;
            continue;
        }
        const int32_t advance =
            DrawGlyph(static_cast<int32_t>(*text), static_cast<int32_t>(static_cast<float>(x) + pen),
                      (m_lineHeight + m_lineSpacing) * line + y);
        if (advance != 0)
            pen += static_cast<float>(m_spacing + advance) * scaleX;
    }
}

const QCSimpleText::Glyph* QCSimpleText::FindGlyph(int32_t character) const
{
    auto it = m_glyphs.find(character);
    return it == m_glyphs.end() ? nullptr : &it->second;
}

int32_t QCSimpleText::DrawGlyph(int32_t character, int32_t x, int32_t y)
{
    if (m_glyphs.empty())
        return 0;
    const Glyph* glyph = FindGlyph(character);
    if (glyph == nullptr)
        glyph = FindGlyph(kQuestionMark);
    if (glyph == nullptr)
        return 0;
    if (m_quad && m_quad->transform)
    {
        const float scaleY = m_quad->transform->scale.y;
        // The state is swapped for this glyph alone and put back, so the next glyph again derives
        // from the quad's own state.
        const QS_RENDER_STATE own = m_quad->renderState;
        m_quad->renderState = GlyphRenderState(own, m_quad->transform->GetAbsolute());
        m_quad->DrawRegion(static_cast<float>(x + glyph->xOffset), static_cast<float>(y) + glyph->yOffset * scaleY,
                           glyph->u1, glyph->v1, glyph->u2, glyph->v2, static_cast<float>(glyph->width),
                           static_cast<float>(glyph->height));
        m_quad->renderState = own;
    }
    // The advance is returned unscaled, even when there is no transform and nothing was submitted;
    // DrawText applies the scale.
    return glyph->xAdvance;
}

int32_t QCSimpleText::GetLineWidth(const wchar_t* text) const
{
    if (m_glyphs.empty() || text == nullptr)
        return 0;
    const float scaleX = m_quad && m_quad->transform ? m_quad->transform->scale.x : 1.0f;
    int32_t width = 0;
    for (; *text != L'\0' && *text != kLineBreak; ++text)
    {
        const Glyph* glyph = FindGlyph(static_cast<int32_t>(*text));
        // The sum is truncated after each glyph: two glyphs of 11 at scale 0.5 give 5, then 10.5
        // cut to 10.
        if (glyph != nullptr && glyph->xAdvance > 0)
            width = static_cast<int32_t>(static_cast<float>(width) +
                                         static_cast<float>(m_spacing + glyph->xAdvance) * scaleX);
    }
    return width;
}

int32_t QCSimpleText::GetAdvance(int32_t character) const
{
    const Glyph* glyph = FindGlyph(character);
    return glyph == nullptr ? 0 : glyph->xAdvance;
}

int32_t QCSimpleText::GetLineOffset(const wchar_t* text) const
{
    if (m_alignment < 0 || m_alignment > 8)
        return 0;
    switch (m_alignment % 3)
    {
    case 1:
        return -(GetLineWidth(text) / 2);
    case 2:
        return -GetLineWidth(text);
    default:
        return 0;
    }
}

void QCSimpleText::SetAlpha(float alpha)
{
    // Alpha is kept in the quad's vertices, so it holds for later glyphs until Load builds a new
    // quad.
    if (m_quad)
        m_quad->SetAlpha(alpha);
}

void QCSimpleText::SetColor(QS_COLOR color)
{
    if (m_quad)
        m_quad->SetColor(color);
}
