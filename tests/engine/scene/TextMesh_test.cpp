/*
 * Checks QCTextMesh, which reads glyphs and kernings from BMFont XML and turns formatted wide text
 * into textured quads, together with the font style element and the render state for glyphs. Tests
 * that lay out a fixture build a Font, which publishes a renderer, parses the XML and calls Init.
 * Layout then returns the number of quads, and their corners are read from the mesh's vertices.
 * Expected numbers come from the JSON of a second reader or from sums worked out in the tests.
 */
#include "TextTestSupport.h"

#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Font.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/TextMesh.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <string>

namespace
{
using texttest::Fixture;
using texttest::LoadXml;

// A renderer without a device: textures are records only and nothing is drawn.
struct Offscreen
{
    // Declared before the page because members are built in this order and the page is created by
    // the renderer.
    QCRenderer renderer;
    QCTexture* page;
    Offscreen() : page(renderer.CreateTexture(128, 64)) { QEN::gRenderer = &renderer; }
    ~Offscreen() { QEN::gRenderer = nullptr; }
};

// The member order matters: the page exists when Init needs it, and the mesh, declared last, is
// destroyed first, while its document, texture and renderer still exist.
struct Font
{
    Offscreen screen;
    std::unique_ptr<pugi::xml_document> document;
    QCTextMesh mesh;
    explicit Font(const char* name = "font_edge.xml", int32_t maxLength = 600) : document(LoadXml(Fixture(name)))
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // Init is recorded and the test goes on with an unloaded mesh.
        EXPECT_TRUE(mesh.Init(document.get(), screen.page, maxLength));
    }
};

struct Box
{
    float left, top, right, bottom;
};

// Each quad has four vertices, clockwise from the top left, so corners 0 and 2 give the whole box.
// The quad number must be below the count returned by the last Layout.
Box QuadAt(const QCTextMesh& mesh, int quad)
{
    const QS_VERTEX* v = mesh.GetVertices() + 4 * quad;
    return Box{v[0].x, v[0].y, v[2].x, v[2].y};
}

// What an independent BMFont reader made of a fixture: its glyphs and kernings in document order.
struct Reference
{
    // Pixel values as they stand in the font description. Only the offsets have a sign, because a
    // glyph may start left of the pen or above the line.
    struct Glyph
    {
        uint32_t x, y, width, height;
        int32_t xOffset, yOffset;
        uint32_t xAdvance;
    };
    std::string face;
    uint32_t lineHeight, base, scaleW, scaleH;
    std::map<uint32_t, Glyph> glyphs;
    // The outer key is the second character of a pair and the inner key the first, the same shape
    // as the kerning map of a glyph, so the two can be compared directly.
    std::map<uint32_t, std::map<uint32_t, int32_t>> kernings;

    explicit Reference(const std::string& json)
    {
        boost::property_tree::ptree tree;
        boost::property_tree::read_json(json, tree);
        face = tree.get<std::string>("info.face");
        lineHeight = tree.get<uint32_t>("common.lineHeight");
        base = tree.get<uint32_t>("common.base");
        scaleW = tree.get<uint32_t>("common.scaleW");
        scaleH = tree.get<uint32_t>("common.scaleH");
        // The reader keeps every entry; the first of a repeated id is the glyph.
        for (const auto& entry : tree.get_child("chars"))
        {
            const auto& c = entry.second;
            // emplace leaves an existing key alone, which makes the first entry win.
            glyphs.emplace(c.get<uint32_t>("id"),
                           Glyph{c.get<uint32_t>("x"), c.get<uint32_t>("y"), c.get<uint32_t>("width"),
                                 c.get<uint32_t>("height"), c.get<int32_t>("xoffset"), c.get<int32_t>("yoffset"),
                                 c.get<uint32_t>("xadvance")});
        }
        for (const auto& entry : tree.get_child("kernings"))
        {
            const auto& k = entry.second;
            const uint32_t second = k.get<uint32_t>("second");
            // A pair is dropped when its second character has no glyph to hold it, so the glyphs
            // must be read before the kernings. The first character is not checked.
            if (glyphs.count(second) != 0)
                kernings[second][k.get<uint32_t>("first")] = k.get<int32_t>("amount");
        }
    }
};
} // namespace

TEST(TextMesh, GlyphAndKerningTablesMatchAnIndependentReader)
{
    for (const char* name : {"font_edge", "font_label"})
    {
        SCOPED_TRACE(name);
        const Reference reference(Fixture(std::string(name) + ".json"));
        Font font((std::string(name) + ".xml").c_str());
        const QCTextMesh& mesh = font.mesh;
        EXPECT_EQ(mesh.GetFace(), reference.face);
        EXPECT_EQ(mesh.GetLineHeight(), reference.lineHeight);
        EXPECT_EQ(mesh.GetBase(), reference.base);
        // Equal counts, together with finding each expected code below, prove that the mesh has no
        // extra glyph.
        ASSERT_EQ(mesh.GetGlyphs().size(), reference.glyphs.size());
        for (const auto& [code, expected] : reference.glyphs)
        {
            const QCFontGlyph* glyph = mesh.GetGlyph(code);
            ASSERT_NE(glyph, nullptr) << code;
            EXPECT_EQ(glyph->font, &mesh);
            EXPECT_EQ(glyph->width, expected.width) << code;
            EXPECT_EQ(glyph->height, expected.height) << code;
            EXPECT_EQ(glyph->xOffset, expected.xOffset) << code;
            EXPECT_EQ(glyph->yOffset, expected.yOffset) << code;
            EXPECT_EQ(glyph->xAdvance, expected.xAdvance) << code;
            // The cast comes before the division, since whole numbers would give 0 for a position
            // inside the page. The right and lower edges are added up in pixels first and then
            // divided.
            EXPECT_FLOAT_EQ(glyph->u1, float(expected.x) / reference.scaleW) << code;
            EXPECT_FLOAT_EQ(glyph->v1, float(expected.y) / reference.scaleH) << code;
            EXPECT_FLOAT_EQ(glyph->u2, float(expected.x + expected.width) / reference.scaleW) << code;
            EXPECT_FLOAT_EQ(glyph->v2, float(expected.y + expected.height) / reference.scaleH) << code;
            using Kerning = std::map<uint32_t, int32_t>;
            // A glyph without pairs is compared with an empty map, so a kerning that the mesh made
            // up fails as well.
            const auto kerning = reference.kernings.find(code);
            const Kerning expectedKerning = kerning == reference.kernings.end() ? Kerning() : kerning->second;
            EXPECT_EQ(glyph->kerning, expectedKerning) << code;
        }
    }
}

TEST(TextMesh, RepeatedIdsKeepTheFirstGlyphAndKerningsLiveOnTheSecondCharacter)
{
    Font font;
    const QCFontGlyph* a = font.mesh.GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 10u);
    EXPECT_EQ(a->xAdvance, 11u);
    // "V A -1" and "Z A 4" (Z has no glyph, A has); "A Z -3" has no glyph to live on.
    using Kerning = std::map<uint32_t, int32_t>;
    // The key is the character before A: after a V, the A is drawn 1 further left.
    EXPECT_EQ(a->kerning, (Kerning{{'V', -1}, {'Z', 4}}));
    EXPECT_EQ(font.mesh.GetGlyph('V')->kerning, (Kerning{{'A', -2}}));
    EXPECT_EQ(font.mesh.GetGlyph('Z'), nullptr);
    EXPECT_EQ(font.mesh.GetGlyph(0xE9)->xAdvance, 10u) << "non-ASCII ids are wide character codes";
}

TEST(TextMesh, PenPositionsOfALeftAlignedLine)
{
    Font font;
    // With HS_UL both alignment offsets are 0, so the boxes below are plain pen positions plus
    // glyph offsets.
    font.mesh.SetAlignment(HS_UL);
    font.mesh.SetColor(QS_COLOR(0xFF112233u));
    // Worked by hand from the fixture: A, V kerned -2 after A, A kerned -1 after V, space, 1, a missing Z,
    // 1 kerned -1 after the 1 before the Z, j with negative offsets.
    ASSERT_EQ(font.mesh.Layout(L"%s", L"AVA 1Z1j"), 7);
    // The pen starts at 0 and A, offset by 1, covers 1 to 11. Its advance of 11 and the kerning of
    // -2 put the pen at 9, and V, offset by -1, covers 8 to 20. An advance of 10 and a kerning of
    // -1 give 18, so the next A starts at 19. The space makes an empty quad but the missing Z
    // makes none, so eight characters give seven quads.
    const Box expected[] = {{1, 4, 11, 16},  {8, 4, 20, 16},  {19, 4, 29, 16}, {29, 16, 29, 16},
                            {36, 4, 42, 16}, {45, 4, 51, 16}, {51, -1, 56, 16}};
    for (int q = 0; q < 7; ++q)
    {
        const Box b = QuadAt(font.mesh, q);
        EXPECT_FLOAT_EQ(b.left, expected[q].left) << q;
        EXPECT_FLOAT_EQ(b.top, expected[q].top) << q;
        EXPECT_FLOAT_EQ(b.right, expected[q].right) << q;
        EXPECT_FLOAT_EQ(b.bottom, expected[q].bottom) << q;
    }
    const QS_VERTEX* v = font.mesh.GetVertices();
    // The first quad is the A, which lies at the page's origin and is 10 x 12 pixels on a page of
    // 128 x 64.
    const float uv[4][2] = {{0, 0}, {10.0f / 128, 0}, {10.0f / 128, 12.0f / 64}, {0, 12.0f / 64}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].u, uv[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].v, uv[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.0f);
    }
    // Seven quads of four vertices: the colour set before Layout reaches each of them.
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(v[i].color.ToARGB(), 0xFF112233u) << i;

    // The drawing point goes into the mesh's transform, where it stays after the call.
    font.mesh.DrawFormatted(7.0f, 9.0f, L"%s", L"AV");
    EXPECT_FLOAT_EQ(font.mesh.GetTransform()->position.x, 7.0f);
    EXPECT_FLOAT_EQ(font.mesh.GetTransform()->position.y, 9.0f);
}

TEST(TextMesh, AlignmentOffsetsOfATwoLineText)
{
    // "AV" is 21 wide (advances, no kerning), "A" 11; two lines of 20 are 40 high. The line break keeps the
    // previous character, so the second line's A is kerned -1 after the V.
    struct Case
    {
        // The first two values are the horizontal offsets of each line; the last is the vertical
        // offset of the whole block.
        int32_t code;
        float line1, line2, top;
    };
    // Halves are cut to whole pixels: 21 / 2 gives 10 and 11 / 2 gives 5. The codes 9 and -1 name
    // no anchor and act like HS_UL.
    const Case cases[] = {
        {HS_UL, 0, 0, 0},       {HS_MU, -10, -5, 0},    {HS_UR, -21, -11, 0}, {HS_ML, 0, 0, -20},
        {HS_MID, -10, -5, -20}, {HS_MR, -21, -11, -20}, {HS_DL, 0, 0, -40},   {HS_MD, -10, -5, -40},
        {HS_DR, -21, -11, -40}, {9, 0, 0, 0},           {-1, 0, 0, 0},
    };
    Font font;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        font.mesh.SetAlignment(c.code);
        // Only the text up to the first line break is measured, so the second line has to be asked
        // for by itself.
        EXPECT_FLOAT_EQ(font.mesh.GetHorizontalOffset(L"AV\nA"), c.line1);
        EXPECT_FLOAT_EQ(font.mesh.GetHorizontalOffset(L"A"), c.line2);
        EXPECT_FLOAT_EQ(font.mesh.GetVerticalOffset(L"AV\nA"), c.top);
        // The line break moves the pen but makes no quad.
        ASSERT_EQ(font.mesh.Layout(L"AV\nA"), 3);
        EXPECT_FLOAT_EQ(QuadAt(font.mesh, 0).left, c.line1 + 1);
        EXPECT_FLOAT_EQ(QuadAt(font.mesh, 0).top, c.top + 4);
        // V starts after the advance of 11, the kerning of -2 and its own offset of -1.
        EXPECT_FLOAT_EQ(QuadAt(font.mesh, 1).left, c.line1 + 11 - 2 - 1);
        // The kerning of -1 and the A's offset of 1 cancel out, so the glyph starts at the line's
        // own offset.
        EXPECT_FLOAT_EQ(QuadAt(font.mesh, 2).left, c.line2 - 1 + 1);
        EXPECT_FLOAT_EQ(QuadAt(font.mesh, 2).top, c.top + 20 + 4);
    }
}

TEST(TextMesh, LineWidthSumsAdvancesUpToTheFirstLineBreak)
{
    Font font;
    EXPECT_EQ(font.mesh.GetLineWidth(L""), 0u);
    // The advances 11 and 10 are added without the kerning of -2, so this width is larger than
    // what Layout uses.
    EXPECT_EQ(font.mesh.GetLineWidth(L"AV"), 21u);
    EXPECT_EQ(font.mesh.GetLineWidth(L"AZV"), 21u) << "a missing character adds nothing";
    EXPECT_EQ(font.mesh.GetLineWidth(L"A\nVVVV"), 11u);
    // The accented letter advances 10 and the space 5. The space also ends the hexadecimal escape
    // in the literal.
    EXPECT_EQ(font.mesh.GetLineWidth(L"\x00E9 "), 15u);
    QCTextMesh unloaded;
    // Measuring must work before Init too: without glyphs the width is 0, and two lines have no
    // height to align.
    EXPECT_EQ(unloaded.GetLineWidth(L"AV"), 0u);
    EXPECT_FLOAT_EQ(unloaded.GetVerticalOffset(L"A\nA"), 0.0f);
}

TEST(TextMesh, TextsUpToTheMaximumLengthDrawAndLongerOnesDrawNothing)
{
    Font font("font_edge.xml", 600);
    EXPECT_EQ(font.mesh.GetMaxLength(), 600);
    const std::wstring fits(600, L'A');
    const std::wstring over(601, L'A');
    // The limit itself is allowed. One character more gives 0 quads; the text is not cut to fit.
    EXPECT_EQ(font.mesh.Layout(L"%s", fits.c_str()), 600);
    EXPECT_EQ(font.mesh.Layout(L"%s", over.c_str()), 0);
    EXPECT_EQ(font.mesh.Layout(L"%s%d", std::wstring(599, L'A').c_str(), 1), 600) << "600 after formatting";
    EXPECT_EQ(font.mesh.Layout(L"%s%d", fits.c_str(), 1), 0);
    EXPECT_EQ(font.mesh.Layout(L""), 0) << "an empty text draws nothing";
    // The text is not empty, but Z has no glyph and the line break makes no quad, so 0 does not
    // always mean that the text was too long.
    EXPECT_EQ(font.mesh.Layout(L"%s", L"ZZ\n"), 0) << "nothing with a glyph";
    EXPECT_EQ(font.mesh.Layout(nullptr), 0);
}

TEST(TextMesh, StoredTextsAreDrawnLiterally)
{
    // The count of 9 below relies on this font having a glyph for each of the nine characters, the
    // percent signs and the space included.
    Font font("font_label.xml");
    // Directives inside the argument are characters, never read as conversions.
    EXPECT_EQ(font.mesh.Layout(L"%s", L"100% %s%d"), 9);
    // In the format itself conversions do apply: the text becomes "42%", which is three
    // characters.
    EXPECT_EQ(font.mesh.Layout(L"%d%%", 42), 3);
}

TEST(TextMesh, InitNeedsADocumentAndATextureAndClearForgetsTheFont)
{
    Offscreen screen;
    auto document = LoadXml(Fixture("font_edge.xml"));
    QCTextMesh mesh;
    // Init refuses when either pointer is null and leaves the mesh unloaded, and Layout on such a
    // mesh returns 0.
    EXPECT_FALSE(mesh.Init(nullptr, screen.page, 600));
    EXPECT_FALSE(mesh.Init(document.get(), nullptr, 600));
    EXPECT_FALSE(mesh.IsLoaded());
    EXPECT_EQ(mesh.Layout(L"A"), 0);

    ASSERT_TRUE(mesh.Init(document.get(), screen.page, 600));
    EXPECT_EQ(mesh.GetTexture(), screen.page);
    // Colour and alignment are moved away from white and HS_MID first; otherwise the checks after
    // Clear would pass even if it reset nothing.
    mesh.SetColor(QS_COLOR(0xFF00FF00u));
    mesh.SetAlignment(HS_DR);
    mesh.Clear();
    EXPECT_FALSE(mesh.IsLoaded());
    EXPECT_TRUE(mesh.GetGlyphs().empty());
    EXPECT_EQ(mesh.GetColor().ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(mesh.GetAlignment(), HS_MID);

    QEN::QS_COLORf half(0x80FF0000u);
    mesh.SetColorf(half);
    // Compared with the float colour's own conversion, so both sides go through the same rounding.
    EXPECT_EQ(mesh.GetColor().ToARGB(), half.ToARGB());
}

TEST(TextMesh, APageWithoutSizeMapsOntoTheTexture)
{
    Offscreen screen;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<font><common lineHeight='8'/><chars>"
                                     "<char id='65' x='32' y='16' width='32' height='16' xadvance='9'/>"
                                     "<char id='66' x='-1' width='3'/></chars></font>"));
    QCTextMesh mesh;
    ASSERT_TRUE(mesh.Init(&document, screen.page, 10));
    const QCFontGlyph* a = mesh.GetGlyph('A');
    // The common element gives no page size, so the texture's 128 x 64 is used: 32 / 128 is 0.25,
    // and the lower edge is (16 + 16) / 64, or 0.5.
    EXPECT_FLOAT_EQ(a->u1, 0.25f);
    EXPECT_FLOAT_EQ(a->v2, 0.5f);
    // B has a negative x and neither height nor advance, yet it still counts as a quad.
    EXPECT_EQ(mesh.Layout(L"AB"), 2) << "damaged numbers give odd quads, never a failure";
}

TEST(FontStyle, LoadReadsNameColourAndHotSpot)
{
    struct Case
    {
        const char* element;
        const char* name;
        uint32_t color;
        int32_t alignment;
    };
    // Colours are hexadecimal with alpha first. Anchor names are case-sensitive, so "hs_dr" falls
    // back to HS_MID. With an empty or absent name the other attributes are ignored and the
    // defaults stay.
    const Case cases[] = {
        {"<e fntName='x' fntColor='FF00FF00'/>", "x", 0xFF00FF00u, HS_MID},
        {"<e fntName='x' fntHotSpot='HS_DR'/>", "x", 0xFFFFFFFFu, HS_DR},
        {"<e fntName='x' fntHotSpot='hs_dr'/>", "x", 0xFFFFFFFFu, HS_MID},
        {"<e fntName='' fntColor='FF00FF00' fntHotSpot='HS_UL'/>", "", 0xFFFFFFFFu, HS_MID},
        {"<e fntColor='FF00FF00'/>", "", 0xFFFFFFFFu, HS_MID},
    };
    // Two different cases: with a null registry Load changes nothing, while with an empty one the
    // attributes are read but the style is not valid, because the named font is not found.
    QCFontRegistry* registry = nullptr;
    QCFontRegistry empty;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.element));
        QS_FONT_STYLE style;
        style.Load(document.document_element(), &empty);
        EXPECT_EQ(style.fontName, c.name);
        EXPECT_EQ(style.color.ToARGB(), c.color);
        EXPECT_EQ(style.alignment, c.alignment);
        EXPECT_FALSE(style.IsValid()) << "no such font";

        QS_FONT_STYLE untouched;
        // The same element that filled the first style leaves this one with an empty name.
        untouched.Load(document.document_element(), registry);
        EXPECT_EQ(untouched.fontName, "");
    }
}

TEST(TextMesh, GlyphsAreSampledTexelForPixelOnlyWhenUnscaledAndUnturned)
{
    struct Case
    {
        const char* name;
        float scale, angle, parentScale;
        uint32_t filter;
    };
    const Case cases[] = {
        {"one to one", 1, 0, 1, QS_RENDER_STATE::FILTER_POINT},
        {"scaled", 1.5f, 0, 1, QS_RENDER_STATE::FILTER_ANISOTROPIC},
        {"turned", 1, 0.3f, 1, QS_RENDER_STATE::FILTER_ANISOTROPIC},
        {"scaled by its parent", 1, 0, 2, QS_RENDER_STATE::FILTER_ANISOTROPIC},
        {"scaled back by its parent", 2, 0, 0.5f, QS_RENDER_STATE::FILTER_POINT},
    };
    for (const Case& c : cases)
    {
        QS_TRANSFORM3 parent;
        parent.SetScale(c.parentScale, c.parentScale, 1);
        QS_TRANSFORM3 text;
        text.SetScale(c.scale, c.scale, 1);
        text.SetAngle(c.angle);
        text.parent = &parent;
        // The absolute transform is passed, so the parent's scale counts: 2 * 0.5 is 1 and gives
        // point filtering, although neither scale is 1 by itself.
        const QS_RENDER_STATE state = GlyphRenderState(QS_RENDER_STATE(0x2432), text.GetAbsolute());
        EXPECT_EQ(state.GetFilter(), c.filter) << c.name;
        // Only the filter bits may change; the rest of 0x2432, which is 0x2402, has to come
        // through untouched.
        EXPECT_EQ(state.value & ~QS_RENDER_STATE::FILTER_MASK, 0x2402u) << c.name;
    }
}
