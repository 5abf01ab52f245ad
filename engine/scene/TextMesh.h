// Wide text drawn with a BMFont description and one texture page: one quad per character, one batch per text.
#pragma once

#include "engine/platform/Vector.h"
#include "engine/render/Mesh.h"
#include "engine/render/Transform.h"

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCFontRegistry;
class QCTextMesh;
class QCTexture;

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

class QCFontGlyph
{
public:
    // Four vertices: the glyph's rectangle with its top-left corner at (penX + x offset, penY + y offset).
    void BuildQuad(QS_VERTEX* out, float penX, float penY) const;

    QCTextMesh* font = nullptr;
    uint32_t width = 10;
    uint32_t height = 10;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    uint32_t xAdvance = 0;
    float u1 = 0.0f;
    float v1 = 0.0f;
    float u2 = 1.0f;
    float v2 = 1.0f;
    // Previous character -> amount added to the pen before this glyph.
    std::map<uint32_t, int32_t> kerning;
};

class QCTextMesh
{
public:
    QCTextMesh();
    ~QCTextMesh();
    QCTextMesh(const QCTextMesh&) = delete;
    QCTextMesh& operator=(const QCTextMesh&) = delete;

    // False for a null document or texture. Reads the glyphs and kernings and sizes the buffers for
    // maxLength characters (at most kMaxLength).
    bool Init(const pugi::xml_document* document, QCTexture* texture, int32_t maxLength);
    // Drops the glyphs; colour white, alignment HS_MID, not loaded.
    void Clear();
    bool IsLoaded() const { return m_loaded; }

    // Formats with the wide formatter and draws at (x, y) as one batch. Nothing for an empty text or one
    // longer than the maximum length. A stored text is drawn literally as the argument of L"%s".
    void DrawFormatted(float x, float y, const wchar_t* format, ...);
    void DrawFormattedV(float x, float y, const wchar_t* format, va_list args);
    // Formats and lays the text out into the vertex buffer without drawing; the number of quads built
    // (0 when nothing would be drawn).
    int32_t Layout(const wchar_t* format, ...);
    int32_t LayoutV(const wchar_t* format, va_list args);
    // The quads of the last layout: four vertices each.
    const QS_VERTEX* GetVertices() const { return m_vertices.data(); }

    // Sum of the advances up to the first line break; 0 when not loaded.
    uint32_t GetLineWidth(const wchar_t* text) const;
    // Offset of the line starting at text by the alignment's column: 0, -W/2 or -W.
    float GetHorizontalOffset(const wchar_t* text) const;
    // Offset of the whole text by the alignment's row: 0, -H/2 or -H with H = line height x lines.
    float GetVerticalOffset(const wchar_t* text) const;

    void SetColor(QS_COLOR color) { m_color = color; }
    void SetColorf(const QEN::QS_COLORf& color);
    QS_COLOR GetColor() const { return m_color; }
    void SetAlignment(int32_t code) { m_alignment = code; }
    int32_t GetAlignment() const { return m_alignment; }
    void SetTexture(QCTexture* texture) { m_texture = texture; }
    QCTexture* GetTexture() const { return m_texture; }
    QS_TRANSFORM3* GetTransform() { return &m_transform; }
    void SetParentTransform(const QS_TRANSFORM3* parent) { m_transform.parent = parent; }

    const std::string& GetFace() const { return m_face; }
    uint32_t GetLineHeight() const { return m_lineHeight; }
    uint32_t GetBase() const { return m_base; }
    uint32_t GetScaleWidth() const { return m_scaleWidth; }
    uint32_t GetScaleHeight() const { return m_scaleHeight; }
    int32_t GetMaxLength() const { return m_maxLength; }
    // Null for a character without a glyph.
    const QCFontGlyph* GetGlyph(uint32_t code) const;
    const std::map<uint32_t, std::unique_ptr<QCFontGlyph>>& GetGlyphs() const { return m_glyphs; }

    // The longest text one batch of the renderer holds (four vertices a character, one slot spare).
    static constexpr int32_t kMaxLength = 2047;

private:
    void ReadInfo(const pugi::xml_node& root);
    void ReadChars(const pugi::xml_node& root);
    void ReadKernings(const pugi::xml_node& root);
    void AllocateBuffers(int32_t maxLength);

    std::string m_face;
    uint32_t m_lineHeight = 0;
    uint32_t m_base = 0;
    uint32_t m_scaleWidth = 0;
    uint32_t m_scaleHeight = 0;
    QCTexture* m_texture = nullptr;
    std::map<uint32_t, std::unique_ptr<QCFontGlyph>> m_glyphs;
    bool m_loaded = false;
    QS_COLOR m_color;
    int32_t m_alignment = 4;
    QS_RENDER_STATE m_renderState;
    QS_TRANSFORM3 m_transform;
    int32_t m_maxLength = 0;
    std::vector<QS_VERTEX> m_vertices;
    std::vector<uint16_t> m_indices;
    std::vector<wchar_t> m_text;
};

// How a description names a font, its colour and its alignment.
struct QS_FONT_STYLE
{
    QCTextMesh* font = nullptr;
    std::string fontName;
    QS_COLOR color;
    // Centred unless the description gives fntHotSpot.
    int32_t alignment = 4;

    // Reads fntName, fntColor (hexadecimal AARRGGBB) and fntHotSpot, then looks the font up. Nothing for an
    // empty element, a null registry or an absent or empty fntName.
    void Load(const pugi::xml_node& element, QCFontRegistry* registry);
    bool IsValid() const { return font != nullptr; }
};
