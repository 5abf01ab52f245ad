/*
 * Turns a bitmap font description and its texture into glyphs, and formatted wide text into one
 * batch of textured quads. Init reads the page size, characters and kernings and sizes the
 * buffers; until then m_loaded keeps layout from running. LayoutV formats into m_text, walks a pen
 * over it and fills the front of m_vertices, and DrawFormattedV places and submits those quads.
 * Both buffers are reused, so a layout lasts only until the next one.
 */
#include "engine/scene/TextMesh.h"

#include "engine/platform/Globals.h"
#include "engine/platform/Text.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Font.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"

#include <pugixml.hpp>

#include <algorithm>

// The extra slot matches AllocateBuffers, which adds room for the terminator; DrawFormattedV
// submits the whole text in one call.
static_assert((QCTextMesh::kMaxLength + 1) * 4 <= QCRenderer::kVertexCapacity, "a text is one batch");

namespace
{
const wchar_t kLineBreak = 10;

// 0 left, 1 centre, 2 right; -1 for a code outside 0..8.
int32_t Column(int32_t code)
{
    return code >= 0 && code <= 8 ? code % 3 : -1;
}

// 0 top, 1 middle, 2 bottom: code 5 gives row 1 and column 2.
int32_t Row(int32_t code)
{
    return code >= 0 && code <= 8 ? code / 3 : -1;
}

// 0, minus half (whole pixels, so centred text stays on the pixel grid) or minus all of the extent.
float AlignmentOffset(int32_t part, uint32_t extent)
{
    switch (part)
    {
    case 1:
        // Halved as an integer but negated as a float: 101 gives -50, while negating the unsigned
        // value would wrap.
        return -static_cast<float>(extent / 2);
    case 2:
        return -static_cast<float>(extent);
    default:
        return 0.0f;
    }
}
} // namespace

void QCFontGlyph::BuildQuad(QS_VERTEX* out, float penX, float penY) const
{
    // The pen marks the top of the line, so a positive yOffset moves the glyph down. Colour is not
    // written here; LayoutV fills it in afterwards.
    const float left = penX + static_cast<float>(xOffset);
    const float top = penY + static_cast<float>(yOffset);
    const float right = left + static_cast<float>(width);
    const float bottom = top + static_cast<float>(height);
    out[0].SetPosition(left, top, 0.0f);
    out[1].SetPosition(right, top, 0.0f);
    out[2].SetPosition(right, bottom, 0.0f);
    out[3].SetPosition(left, bottom, 0.0f);
    out[0].SetTexCoords(u1, v1);
    out[1].SetTexCoords(u2, v1);
    out[2].SetTexCoords(u2, v2);
    out[3].SetTexCoords(u1, v2);
}

QCTextMesh::QCTextMesh() : m_renderState(QEN::kQuadRenderState) {}

QCTextMesh::~QCTextMesh() = default;

bool QCTextMesh::Init(const pugi::xml_document* document, QCTexture* texture, int32_t maxLength)
{
    if (document == nullptr || texture == nullptr)
        return false;
    Clear();
    m_texture = texture;
    const pugi::xml_node root = document->document_element();
    // The order matters: ReadChars needs the page size from ReadInfo and the texture set above,
    // and ReadKernings attaches only to glyphs that already exist.
    ReadInfo(root);
    ReadChars(root);
    ReadKernings(root);
    AllocateBuffers(maxLength);
    m_loaded = true;
    return true;
}

void QCTextMesh::Clear()
{
    // Before the first Init this returns early, so a colour set by then survives; a later Init
    // puts back white and HS_MID.
    if (!m_loaded)
        return;
    m_glyphs.clear();
    m_color = QS_COLOR(0xFFFFFFFFu);
    m_alignment = HS_MID;
    m_loaded = false;
}

void QCTextMesh::ReadInfo(const pugi::xml_node& root)
{
    m_face = root.child("info").attribute("face").value();
    const pugi::xml_node common = root.child("common");
    m_lineHeight = ReadFontUInt(common, "lineHeight");
    m_base = ReadFontUInt(common, "base");
    m_scaleWidth = ReadFontUInt(common, "scaleW");
    m_scaleHeight = ReadFontUInt(common, "scaleH");
}

void QCTextMesh::ReadChars(const pugi::xml_node& root)
{
    // A description without a page size is mapped onto the texture's own size.
    float width = static_cast<float>(m_scaleWidth != 0 ? m_scaleWidth : uint32_t(std::max(m_texture->GetWidth(), 1)));
    float height =
        static_cast<float>(m_scaleHeight != 0 ? m_scaleHeight : uint32_t(std::max(m_texture->GetHeight(), 1)));
    for (const pugi::xml_node& element : root.child("chars").children())
    {
        if (element.type() != pugi::node_element)
            continue;
        const QS_FONT_CHAR c = ReadFontChar(element);
        const uint32_t code = static_cast<uint32_t>(c.id);
        // The first entry of a repeated id wins.
        if (m_glyphs.count(code) != 0)
            continue;
        auto glyph = std::make_unique<QCFontGlyph>();
        glyph->font = this;
        glyph->width = static_cast<uint32_t>(c.width);
        glyph->height = static_cast<uint32_t>(c.height);
        glyph->xOffset = c.xOffset;
        glyph->yOffset = c.yOffset;
        glyph->xAdvance = static_cast<uint32_t>(c.xAdvance);
        const float x = static_cast<float>(static_cast<uint32_t>(c.x));
        const float y = static_cast<float>(static_cast<uint32_t>(c.y));
        // On a 256-wide page, x 32 and width 16 give u from 0.125 to 0.1875.
        glyph->u1 = x / width;
        glyph->v1 = y / height;
        glyph->u2 = (x + static_cast<float>(glyph->width)) / width;
        glyph->v2 = (y + static_cast<float>(glyph->height)) / height;
        m_glyphs.emplace(code, std::move(glyph));
    }
}

void QCTextMesh::ReadKernings(const pugi::xml_node& root)
{
    for (const pugi::xml_node& element : root.child("kernings").children())
    {
        if (element.type() != pugi::node_element)
            continue;
        auto second = m_glyphs.find(ReadFontUInt(element, "second"));
        if (second == m_glyphs.end())
            continue;
        // Stored at the right-hand glyph under the code of its left neighbour, the way LayoutV
        // looks it up. A repeated pair keeps the last amount.
        second->second->kerning[ReadFontUInt(element, "first")] = ReadFontInt(element, "amount");
    }
}

void QCTextMesh::AllocateBuffers(int32_t maxLength)
{
    // A length of 100 gives 101 slots, 404 vertices and 606 indices; zero or less still leaves one
    // slot for the terminator. Indices are 16-bit, so a kMaxLength above 16383 would wrap them.
    m_maxLength = std::clamp(maxLength, 0, kMaxLength);
    const size_t slots = static_cast<size_t>(m_maxLength) + 1;
    m_vertices.assign(slots * 4, QS_VERTEX());
    m_indices.resize(slots * 6);
    const uint16_t* quad = QEN::GetQuadIndices();
    // Entries 6 to 11 repeat the pattern shifted by 4, so quad 1 uses vertices 4 to 7.
    for (size_t i = 0; i < m_indices.size(); ++i)
        m_indices[i] = static_cast<uint16_t>(4 * (i / 6) + quad[i % 6]);
    m_text.assign(slots, L'\0');
}

const QCFontGlyph* QCTextMesh::GetGlyph(uint32_t code) const
{
    auto it = m_glyphs.find(code);
    return it == m_glyphs.end() ? nullptr : it->second.get();
}

uint32_t QCTextMesh::GetLineWidth(const wchar_t* text) const
{
    if (!m_loaded || text == nullptr)
        return 0;
    // Characters without a glyph add nothing, as LayoutV skips them too; kerning is not counted.
    uint32_t width = 0;
    for (; *text != L'\0' && *text != kLineBreak; ++text)
        if (const QCFontGlyph* glyph = GetGlyph(static_cast<uint32_t>(*text)))
            width += glyph->xAdvance;
    return width;
}

float QCTextMesh::GetHorizontalOffset(const wchar_t* text) const
{
    return AlignmentOffset(Column(m_alignment), GetLineWidth(text));
}

float QCTextMesh::GetVerticalOffset(const wchar_t* text) const
{
    if (!m_loaded || text == nullptr)
        return 0.0f;
    // With line height 20, two breaks make a height of 60, so middle alignment starts at -30. A
    // trailing break counts as well.
    uint32_t lines = 1;
    for (; *text != L'\0'; ++text)
        if (*text == kLineBreak)
            ++lines;
    return AlignmentOffset(Row(m_alignment), m_lineHeight * lines);
}

void QCTextMesh::SetColorf(const QEN::QS_COLORf& color)
{
    m_color = QS_COLOR(color.ToARGB());
}

int32_t QCTextMesh::Layout(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int32_t quads = LayoutV(format, args);
    va_end(args);
    return quads;
}

// Formatting consumes args, so a caller must not read from them again afterwards.
int32_t QCTextMesh::LayoutV(const wchar_t* format, va_list args)
{
    if (!m_loaded || format == nullptr)
        return 0;
    // -1: the text is longer than the buffer and is not drawn at all.
    const int length = FormatWideV(m_text.data(), m_text.size(), format, args);
    if (length <= 0)
        return 0;
    const wchar_t* text = m_text.data();
    float penX = GetHorizontalOffset(text);
    float penY = GetVerticalOffset(text);
    uint32_t previous = 0;
    int32_t quads = 0;
    for (int i = 0; i < length; ++i)
    {
        const uint32_t code = static_cast<uint32_t>(text[i]);
        if (code == static_cast<uint32_t>(kLineBreak))
        {
            penY += static_cast<float>(m_lineHeight);
            // Each line is aligned by its own width, measured from the character after the break.
            penX = GetHorizontalOffset(text + i + 1);
            continue;
        }
        const QCFontGlyph* glyph = GetGlyph(code);
        if (glyph == nullptr)
            continue;
        // With an advance of 10 and a kerning of -1, the second glyph of a pair starts at 9. A
        // character without a glyph does not change previous, so its neighbours still kern as a
        // pair.
        auto kerning = glyph->kerning.find(previous);
        if (kerning != glyph->kerning.end())
            penX += static_cast<float>(kerning->second);
        // quads falls behind i when a break or missing glyph is skipped, which keeps the filled
        // vertices contiguous for the draw call.
        glyph->BuildQuad(&m_vertices[static_cast<size_t>(quads) * 4], penX, penY);
        ++quads;
        previous = code;
        penX += static_cast<float>(glyph->xAdvance);
    }
    for (size_t v = 0; v < static_cast<size_t>(quads) * 4; ++v)
        m_vertices[v].color = m_color;
    return quads;
}

void QCTextMesh::DrawFormatted(float x, float y, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    DrawFormattedV(x, y, format, args);
    va_end(args);
}

void QCTextMesh::DrawFormattedV(float x, float y, const wchar_t* format, va_list args)
{
    const int32_t quads = LayoutV(format, args);
    // With nothing laid out the transform stays where it was; otherwise the position is stored
    // even when there is no renderer.
    if (quads == 0)
        return;
    m_transform.SetPosition(x, y, 0.0f);
    if (QEN::gRenderer == nullptr)
        return;
    const QS_TRANSFORM3 absolute = m_transform.GetAbsolute();
    QEN::gRenderer->SetWorldTransform(absolute);
    QEN::gRenderer->DrawPrimitives(m_vertices.data(), m_texture, GlyphRenderState(m_renderState, absolute), quads * 4,
                                   m_indices.data(), quads * 6);
}

void QS_FONT_STYLE::Load(const pugi::xml_node& element, QCFontRegistry* registry)
{
    if (element.empty() || registry == nullptr)
        return;
    const char* name = element.attribute("fntName").value();
    // An absent name leaves the whole style unchanged. Past this point, a missing colour or hot
    // spot keeps its former value.
    if (name[0] == '\0')
        return;
    fontName = name;
    if (pugi::xml_attribute colorText = element.attribute("fntColor"))
        color = ParseHexColor(colorText.value());
    if (pugi::xml_attribute hotSpot = element.attribute("fntHotSpot"))
        alignment = ParseHotSpot(hotSpot.value());
    font = registry->Find(fontName);
}
