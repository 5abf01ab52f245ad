// A bitmap-font text drawn glyph by glyph with one reusable quad, for per-character positions (caret, scrolling).
#pragma once

#include "engine/platform/Vector.h"

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QCQuad;
class QCTexture;

namespace pugi
{
class xml_document;
}

class QCSimpleText
{
public:
    struct Glyph
    {
        int32_t id = 0;
        float u1 = 0.0f;
        float v1 = 0.0f;
        float u2 = 0.0f;
        float v2 = 0.0f;
        int32_t width = 0;
        int32_t height = 0;
        int32_t xOffset = 0;
        int32_t yOffset = 0;
        int32_t xAdvance = 0;
    };

    // Room for max(600, requestedMaxLength) characters.
    QCSimpleText(const pugi::xml_document* document, QCTexture* texture, int32_t requestedMaxLength);
    ~QCSimpleText();
    QCSimpleText(const QCSimpleText&) = delete;
    QCSimpleText& operator=(const QCSimpleText&) = delete;

    // Reads the line height and the glyphs (a repeated id replaces the earlier one) and binds a new quad
    // to the texture. 1, or -1 when no glyph was read.
    int32_t Load(const pugi::xml_document* document, QCTexture* texture);

    // Formats with the wide formatter and draws the result; a text that did not fit is drawn as far as it
    // was written. A stored text is drawn literally with DrawText.
    void DrawFormatted(int32_t x, int32_t y, const wchar_t* format, ...);
    // Draws the text literally from (x, y), line by line.
    void DrawText(int32_t x, int32_t y, const wchar_t* text);
    // Draws one glyph ('?' for a missing one) with its top-left at (x, y) plus its offsets; its advance, or 0
    // when nothing was drawn.
    int32_t DrawGlyph(int32_t character, int32_t x, int32_t y);

    // Advances (plus spacing, times the quad's x scale) up to the first line break.
    int32_t GetLineWidth(const wchar_t* text) const;
    // The glyph's x advance, 0 without a glyph.
    int32_t GetAdvance(int32_t character) const;
    // 0, minus half or minus all of the line's width by the alignment's column.
    int32_t GetLineOffset(const wchar_t* text) const;

    void SetAlpha(float alpha);
    void SetColor(QS_COLOR color);
    void SetSpacing(int32_t spacing) { m_spacing = spacing; }
    int32_t GetSpacing() const { return m_spacing; }
    void SetLineSpacing(int32_t spacing) { m_lineSpacing = spacing; }
    int32_t GetLineSpacing() const { return m_lineSpacing; }
    void SetAlignment(int32_t code) { m_alignment = code; }
    int32_t GetAlignment() const { return m_alignment; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int32_t GetMaxLength() const { return m_maxLength; }
    int32_t GetGlyphCount() const { return m_glyphCount; }
    // Null for a character without a glyph of its own.
    const Glyph* FindGlyph(int32_t character) const;
    // The quad every glyph is drawn with; its transform's scale scales the text. Null before a Load.
    QCQuad* GetQuad() const { return m_quad.get(); }

private:
    std::unique_ptr<QCQuad> m_quad;
    int32_t m_glyphCount = 0;
    int32_t m_spacing = 0;
    int32_t m_lineSpacing = 0;
    int32_t m_lineHeight = 0;
    std::map<int32_t, Glyph> m_glyphs;
    std::vector<wchar_t> m_text;
    float m_textureWidth = 1.0f;
    float m_textureHeight = 1.0f;
    int32_t m_alignment = 0;
    int32_t m_maxLength = 600;
};
