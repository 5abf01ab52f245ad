/*
 * Checks bitmap-font text by reading back the quad that draws the glyphs. A font document supplies
 * glyph boxes, offsets and advances. Drawing a glyph moves that one quad and returns the pen
 * advance, so after a longer text the quad's position tells where the last glyph landed, and the
 * tests deduce spacing, scaling and line breaks from it. Scale, too, is set on the quad's
 * transform and is read from there by both drawing and measuring.
 */
#include "TextTestSupport.h"

#include "engine/render/Renderer.h"
#include "engine/render/Transform.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"
#include "engine/scene/SimpleText.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace
{
using texttest::Fixture;
using texttest::LoadXml;

// The fixture font on a 128 x 64 page of a renderer without a device (nothing reaches a screen).
struct EdgeText
{
    // Members are built in the order declared here: the page comes from the renderer, and text
    // takes both page and document in its constructor, so text has to stay last.
    QCRenderer renderer;
    QCTexture* page;
    std::unique_ptr<pugi::xml_document> document;
    QCSimpleText text;
    explicit EdgeText(int32_t maxLength = 0)
        : page(renderer.CreateTexture(128, 64)), document(LoadXml(Fixture("font_edge.xml"))),
          text(document.get(), page, maxLength)
    {
    }

    // Where the quad drew the last glyph.
    QS_VECTOR2 Last() const { return text.GetQuad()->transform->GetPosition2D(); }
    void SetScale(float x, float y) { text.GetQuad()->transform->SetScale(x, y, 1.0f); }
};
} // namespace

TEST(SimpleText, LoadReadsEveryCharAndARepeatedIdReplacesTheEarlierOne)
{
    EdgeText t;
    EXPECT_EQ(t.text.GetGlyphCount(), 9);
    EXPECT_EQ(t.text.GetLineHeight(), 20);
    EXPECT_EQ(t.text.GetMaxLength(), 600);
    // The id that occurs twice resolves to the later box, 20 wide at (96, 32). Texture coordinates
    // are that box over the 128 x 64 page, so the right edge is (96 + 20) / 128 and the bottom (32
    // + 20) / 64.
    const QCSimpleText::Glyph* a = t.text.FindGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 20);
    EXPECT_EQ(a->xAdvance, 25);
    EXPECT_FLOAT_EQ(a->u1, 96.0f / 128);
    EXPECT_FLOAT_EQ(a->v1, 32.0f / 64);
    EXPECT_FLOAT_EQ(a->u2, 116.0f / 128);
    EXPECT_FLOAT_EQ(a->v2, 52.0f / 64);
    EXPECT_EQ(t.text.GetAdvance('j'), 4);
    // The advance lookup has no fallback: an unknown character gives 0 here, while DrawGlyph puts
    // '?' in its place and returns 9.
    EXPECT_EQ(t.text.GetAdvance('Z'), 0);
    EXPECT_EQ(t.text.GetQuad()->texture, t.page);
    EXPECT_TRUE(t.text.GetQuad()->OwnsTransform());
}

TEST(SimpleText, AFontWithoutCharsDrawsNothing)
{
    QCRenderer renderer;
    QCTexture* page = renderer.CreateTexture(8, 8);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<font><common lineHeight='12'/><chars count='0'/></font>"));
    QCSimpleText text(&document, page, 0);
    // A font with no char element is reported as -1, not as a count of 0. The object stays usable,
    // with advances and widths of 0.
    EXPECT_EQ(text.Load(&document, page), -1);
    EXPECT_EQ(text.DrawGlyph('A', 0, 0), 0);
    EXPECT_EQ(text.GetLineWidth(L"AAA"), 0);
    text.DrawText(5, 5, L"AAA");
    EXPECT_FLOAT_EQ(text.GetQuad()->transform->position.x, 0.0f) << "no glyph was drawn";
}

TEST(SimpleText, DrawGlyphPlacesTheQuadAndFallsBackToTheQuestionMark)
{
    EdgeText t;
    // The return value is the advance of 25, not the width of 20. The quad lands at (10 + 5, 20 +
    // 5), the pen position plus the glyph's offsets.
    EXPECT_EQ(t.text.DrawGlyph('A', 10, 20), 25);
    EXPECT_FLOAT_EQ(t.Last().x, 15.0f);
    EXPECT_FLOAT_EQ(t.Last().y, 25.0f);
    EXPECT_FLOAT_EQ(t.text.GetQuad()->GetWidth(), 20.0f);
    EXPECT_FLOAT_EQ(t.text.GetQuad()->GetHeight(), 20.0f);
    EXPECT_FLOAT_EQ(t.text.GetQuad()->vertices[0].u, 96.0f / 128);
    EXPECT_FLOAT_EQ(t.text.GetQuad()->vertices[2].v, 52.0f / 64);

    EXPECT_EQ(t.text.DrawGlyph('Z', 40, 0), 9) << "drawn as '?'";
    EXPECT_FLOAT_EQ(t.Last().x, 40.0f);
    EXPECT_FLOAT_EQ(t.Last().y, 4.0f);
    EXPECT_FLOAT_EQ(t.text.GetQuad()->GetWidth(), 8.0f);

    // The y offset follows the quad's y scale; the x offset is not scaled.
    t.SetScale(2.0f, 3.0f);
    // 'j' has the offsets -2 and -1. With y scale 3 the quad goes to (10 - 2, 20 - 3 * 1) = (8,
    // 17). The returned advance stays at 4, so a caller has to apply the x scale itself.
    EXPECT_EQ(t.text.DrawGlyph('j', 10, 20), 4);
    EXPECT_FLOAT_EQ(t.Last().x, 8.0f);
    EXPECT_FLOAT_EQ(t.Last().y, 17.0f);

    pugi::xml_document noQuestionMark;
    ASSERT_TRUE(noQuestionMark.load_string("<font><chars><char id='65' width='4' xadvance='5'/></chars></font>"));
    // Loading again discards the earlier glyphs. The old '?' is gone as well, so 'Z' has nothing
    // to fall back to and returns 0.
    ASSERT_EQ(t.text.Load(&noQuestionMark, t.page), 1);
    EXPECT_EQ(t.text.DrawGlyph('Z', 0, 0), 0);
    EXPECT_EQ(t.text.DrawGlyph('A', 0, 0), 5);
}

TEST(SimpleText, DrawTextAdvancesByGlyphSpacingAndScaleAndBreaksLines)
{
    // The last glyph drawn ('1': offsets 2, 4; '?': offsets 0, 4), from (100, 50).
    struct Case
    {
        const wchar_t* text;
        int32_t spacing, lineSpacing;
        float scale;
        float x, y;
    };
    // '1' advances by 10 and a line is 20 high. "11" with spacing 2 puts the second glyph at 100 +
    // 10 + 2 + 2 = 114. At scale 2, "1Z" ends at 100 + 20 and 50 + 4 * 2. The empty line still
    // takes its full 20 + 3. In the last row y grows by 3 at scale 1.5, where '?' would give 4 *
    // 1.5 = 6, so that character has a glyph of its own.
    const Case cases[] = {
        {L"1", 0, 0, 1, 102, 54},
        {L"11", 0, 0, 1, 112, 54},
        {L"11", 2, 0, 1, 114, 54},
        {L"1Z", 0, 0, 1, 110, 54},
        {L"1Z", 0, 0, 2, 120, 58},
        {L"1\n1", 0, 0, 1, 102, 74},
        {L"11\n\n1", 0, 3, 1, 102, 50 + 2 * 23 + 4},
        {L"1\x00E9", 1, 0, 1.5f, 116, 53},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.spacing << " " << c.lineSpacing << " " << c.scale);
        // A new text for each row keeps the scale and quad position of one case from reaching the
        // next.
        EdgeText t;
        t.text.SetSpacing(c.spacing);
        t.text.SetLineSpacing(c.lineSpacing);
        t.SetScale(c.scale, c.scale);
        t.text.DrawText(100, 50, c.text);
        EXPECT_FLOAT_EQ(t.Last().x, c.x);
        EXPECT_FLOAT_EQ(t.Last().y, c.y);
    }
}

TEST(SimpleText, LineWidthCountsSpacingAndScaleUpToTheFirstLineBreak)
{
    struct Case
    {
        const wchar_t* text;
        int32_t spacing;
        float scale;
        int32_t width;
    };
    // Spacing is counted after the last character too: 3 * (10 + 2) = 36. The unknown 'Z' adds
    // nothing, so "1Z1" is 10 + 0 + 10. Fractions are dropped: 4 * 1.3 = 5.2 gives 5, and two of
    // them give 10.
    const Case cases[] = {
        {L"111", 2, 1, 36}, {L"111", 0, 1.5f, 45}, {L"1Z1", 0, 1, 20},   {L"11\n111", 0, 1, 20},
        {L"", 5, 1, 0},     {L"j", 0, 1.3f, 5},    {L"jj", 0, 1.3f, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.spacing << " " << c.scale);
        EdgeText t;
        t.text.SetSpacing(c.spacing);
        t.SetScale(c.scale, c.scale);
        EXPECT_EQ(t.text.GetLineWidth(c.text), c.width);
    }
}

TEST(SimpleText, LineOffsetFollowsTheAlignmentColumn)
{
    // "A" is 25 wide (the replacing glyph): half of it truncates to 12.
    struct Case
    {
        int32_t alignment;
        int32_t offset;
    };
    // The offset is negative because the line is shifted left from its anchor: by nothing in the
    // left column, half the width in the middle one and the full width in the right one. Values
    // outside the nine alignments, 9 and -3, act as left. The text has a longer second line to
    // show that the first line alone is measured.
    const Case cases[] = {{HS_UL, 0}, {HS_MU, -12}, {HS_UR, -25}, {HS_ML, 0}, {HS_MID, -12}, {HS_MR, -25},
                          {HS_DL, 0}, {HS_MD, -12}, {HS_DR, -25}, {9, 0},     {-3, 0}};
    EdgeText t;
    EXPECT_EQ(t.text.GetAlignment(), HS_UL);
    for (const Case& c : cases)
    {
        t.text.SetAlignment(c.alignment);
        EXPECT_EQ(t.text.GetLineOffset(L"A\nAAAA"), c.offset) << c.alignment;
    }
}

TEST(SimpleText, HasRoomForAtLeast600CharactersAndDrawsACutTextAsFarAsItGoes)
{
    EdgeText small(100);
    EXPECT_EQ(small.text.GetMaxLength(), 600);
    EdgeText large(1000);
    EXPECT_EQ(large.text.GetMaxLength(), 1000);

    // 599 characters plus the terminator fill the 600 exactly. The last '1' starts after 598
    // advances of 10, plus its offset of 2. The text of 1000 must end at the same place.
    small.text.DrawFormatted(0, 0, L"%s", std::wstring(599, L'1').c_str());
    EXPECT_FLOAT_EQ(small.Last().x, 598 * 10 + 2);
    small.text.DrawFormatted(0, 0, L"%s", std::wstring(1000, L'1').c_str());
    EXPECT_FLOAT_EQ(small.Last().x, 598 * 10 + 2) << "cut where the buffer ends";
    small.text.DrawFormatted(0, 0, L"%s%d", L"1", 1);
    EXPECT_FLOAT_EQ(small.Last().x, 12.0f);
    // The quad still holds the position of the previous call, so the old 12 shows that nothing was
    // drawn at x = 5.
    small.text.DrawFormatted(5, 0, L"");
    EXPECT_FLOAT_EQ(small.Last().x, 12.0f) << "an empty text draws nothing";
    // The argument is not expanded a second time: its "%s" is text. '1' advances by 10 and the '?'
    // for '%' by 9, so the '?' for 's' starts at 19.
    small.text.DrawFormatted(0, 0, L"%s", L"1%s");
    EXPECT_FLOAT_EQ(small.Last().x, 19.0f) << "'%' and 's' drawn as '?' after the 1";
}

TEST(SimpleText, ColourAndAlphaReachTheQuad)
{
    EdgeText t;
    t.text.SetColor(QS_COLOR(0xFF336699u));
    EXPECT_EQ(t.text.GetQuad()->GetColor().ToARGB(), 0xFF336699u);
    // Changing alpha leaves red, green and blue as SetColor put them. 0.5 * 255 = 127.5 comes out
    // as 0x80, on all four vertices.
    t.text.SetAlpha(0.5f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.text.GetQuad()->vertices[i].color.ToARGB(), 0x80336699u) << i;
}
