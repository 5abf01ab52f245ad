// The bundled fonts and the cursor drawn on a real screen and read back.
#include "TextTestSupport.h"
#include "tests/engine/render/RenderTestScreen.h"

#include "engine/platform/Globals.h"
#include "engine/platform/Input.h"
#include "engine/platform/MainWindow.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/scene/Cursor.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/SimpleText.h"
#include "engine/scene/TextMesh.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const gBaseFolder = ::testing::AddGlobalTestEnvironment(new texttest::BaseFolder);

// Read() and the pixel lookups below use these as row stride and bounds, so they have to stay the
// size the screen is created with.
const int kWidth = 1024;
const int kHeight = 768;
// Mixes plain letters, accented letters, a kerning candidate and digits. The space after \x00C9 is
// needed: a hex escape takes as many hex digits as follow, so a directly following A would become
// part of it.
const wchar_t* const kSample = L"Hg 1/2 \x00E0\x00FF\x00C9 AV 0123456789";

// A screen with the renderer and a repository published as the engine's.
struct Stage
{
    // Members are destroyed in reverse order, so the repository goes first, while the screen and
    // its renderer still exist. Swapping the two declarations would turn that round.
    RenderTestScreen screen{kWidth, kHeight};
    QCResourceRepository repository;
    Stage()
    {
        QEN::gRenderer = &screen.Renderer();
        QEN::gRepository = &repository;
        // Opaque black, so a pixel nobody drew on reads back as 0 once Read() has masked off the
        // alpha. The tests count non-zero pixels as drawn.
        screen.Renderer().SetClearColor(0xFF000000u);
    }
    ~Stage()
    {
        // The destructor body runs before the members are destroyed, so the globals are cleared
        // while both objects are still alive.
        QEN::gRepository = nullptr;
        QEN::gRenderer = nullptr;
    }

    // The back buffer after the pending batch, rows from the top, 0x00RRGGBB.
    std::vector<uint32_t> Read()
    {
        // Quads still waiting in the renderer's batch are not in the back buffer yet; without this
        // flush the last text or cursor would be missing from the pixels. Callers read between
        // BeginFrame and EndFrame.
        screen.Renderer().Flush();
        glFinish();
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        glReadBuffer(GL_BACK);
        // BGRA with the reversed 8-8-8-8 type gives each pixel as one uint32_t of the form
        // 0xAARRGGBB, whatever the byte order of the machine.
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        std::vector<uint32_t> rows(pixels.size());
        // OpenGL returns the bottom row first. Row 0 of the result is therefore taken from row 767
        // of the pixels read, and the mask drops the alpha byte so that colours compare as
        // 0x00RRGGBB.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                rows[static_cast<size_t>(y) * kWidth + x] =
                    pixels[static_cast<size_t>(kHeight - 1 - y) * kWidth + x] & 0xFFFFFFu;
        return rows;
    }
};

// The coverage (alpha) of a font page, as the generator wrote it.
struct Page
{
    // A failed load leaves both sizes 0 and alpha empty, and At() does no range check. The font
    // test compares the width with the font's before its first lookup.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    explicit Page(const std::string& path)
    {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        EXPECT_NE(loaded, nullptr) << path << ": " << IMG_GetError();
        if (loaded == nullptr)
            return;
        // Converting to ARGB8888 puts the alpha into the top byte whatever pixel format the file
        // was loaded with, so the shift by 24 below holds for each page.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        width = s->w;
        height = s->h;
        alpha.resize(static_cast<size_t>(width) * height);
        // The pitch is counted in bytes and can be larger than width * 4, so the row address is
        // computed on a byte pointer before it is read as 32-bit pixels. The stored copy has no
        // padding.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                alpha[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x] >> 24);
        SDL_FreeSurface(s);
    }
    uint8_t At(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};

std::string GeneratedFont(const std::string& file)
{
    return std::string(QEN_GENERATED_FONTS) + "/" + file;
}

// The bundled font list and the generated fonts in the group "data/share/font", loaded into the registry.
void LoadBundledFonts(Stage& stage, QCFontRegistry& registry)
{
    texttest::CopyInto(std::string(QEN_SOURCE_DIR) + "/data/data/share/font/fonts.xml", "data/share/font/fonts.xml");
    for (const auto& entry : std::filesystem::directory_iterator(QEN_GENERATED_FONTS))
        texttest::CopyInto(entry.path().string(), "data/share/font/" + entry.path().filename().string());
    // A failing ASSERT here leaves only this helper, not the test that called it. The callers
    // therefore check the font count or the font they look up before they go on.
    ASSERT_EQ(stage.repository.AddGroup("data/share/font", ""), 1);
    pugi::xml_document* list = stage.repository.GetXmlDocument("data/share/font fonts.xml");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(registry.Load(list->child("fonts")));
    // Gives back the reference taken by GetXmlDocument, after the registry has read the list.
    stage.repository.ReleaseXmlDocument(list);
}

struct Rect
{
    // Right and bottom are exclusive: a box from 40 to 50 contains column 49 but not 50, so boxes
    // that merely touch do not count as overlapping.
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};
} // namespace

TEST(TextWindow, EveryBundledFontDrawsVisibleAndCrispAtOneToOne)
{
    Stage stage;
    QCFontRegistry registry;
    LoadBundledFonts(stage, registry);
    ASSERT_GE(registry.GetCount(), 2u);
    // The list is parsed a second time straight from the source tree, so the names to look up do
    // not depend on what the registry made of it.
    pugi::xml_document fontList;
    ASSERT_TRUE(fontList.load_file((std::string(QEN_SOURCE_DIR) + "/data/data/share/font/fonts.xml").c_str()));

    for (const pugi::xml_node& entry : fontList.child("fonts").children("font"))
    {
        const std::string name = entry.attribute("name").value();
        SCOPED_TRACE(name);
        QCTextMesh* font = registry.Find(name);
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->IsLoaded());
        const std::string xml = entry.attribute("xml").value();
        const std::string pageName = std::string(entry.attribute("texture").value());
        // The texture attribute has the form "group file", and the part after the first space is
        // the file name. With no space, find returns npos, npos + 1 wraps to 0 and the whole
        // string is used.
        const Page page(GeneratedFont(pageName.substr(pageName.find(' ') + 1)));
        // The texture coordinates are scaled by the font's width further down to get page columns,
        // which works only if the page really has that width.
        ASSERT_EQ(page.width, static_cast<int>(font->GetScaleWidth()));
        for (const wchar_t* c = kSample; *c != L'\0'; ++c)
            EXPECT_NE(font->GetGlyph(static_cast<uint32_t>(*c)), nullptr) << "character " << int(*c);

        QCRenderer& renderer = stage.screen.Renderer();
        ASSERT_EQ(renderer.BeginFrame(), 1);
        font->SetAlignment(HS_UL);
        font->SetColor(QS_COLOR(0xFFFFFFFFu));
        const int x = 40;
        const int y = 100;
        // Draws whatever is still pending before the count is taken, so that the difference after
        // Read(), which flushes again, belongs to this text alone.
        renderer.Flush();
        const int callsBefore = renderer.GetDrawCallCount();
        font->DrawFormatted(static_cast<float>(x), static_cast<float>(y), L"%s", kSample);
        const std::vector<uint32_t> screen = stage.Read();
        EXPECT_EQ(renderer.GetDrawCallCount() - callsBefore, 1) << "one batch per text";

        // Each glyph's quad on the screen against its rectangle of the page: where no other glyph overlaps,
        // every screen pixel is the page's coverage exactly; fully covered texels are fully lit everywhere.
        const int quads = static_cast<int>(std::wcslen(kSample));
        // One box per character of the sample, spaces included, four vertices each. The vertices
        // are relative to the draw position, so x and y are added to get screen pixels.
        std::vector<Rect> boxes;
        const QS_VERTEX* v = font->GetVertices();
        for (int q = 0; q < quads; ++q)
        {
            const QS_VERTEX* corner = v + 4 * q;
            // Corner 0 is the upper left and corner 2 the lower right of the quad. The casts lose
            // nothing as long as the corners lie on whole pixels, which is checked for the left
            // edge below.
            boxes.push_back(Rect{x + static_cast<int>(corner[0].x), y + static_cast<int>(corner[0].y),
                                 x + static_cast<int>(corner[2].x), y + static_cast<int>(corner[2].y)});
            EXPECT_FLOAT_EQ(corner[0].x, static_cast<float>(static_cast<int>(corner[0].x))) << "whole pixels";
        }
        int lit = 0;
        int mismatches = 0;
        for (int q = 0; q < quads; ++q)
        {
            const QS_VERTEX* corner = v + 4 * q;
            // A texel position stored as a fraction can come back slightly low, such as 36.9999
            // for column 37. Adding 0.5 before the cast rounds it instead of cutting it to 36.
            const int tx = static_cast<int>(corner[0].u * font->GetScaleWidth() + 0.5f);
            const int ty = static_cast<int>(corner[0].v * font->GetScaleHeight() + 0.5f);
            const Rect& box = boxes[q];
            for (int sy = box.top; sy < box.bottom; ++sy)
                for (int sx = box.left; sx < box.right; ++sx)
                {
                    // At one to one, a step of one screen pixel inside the box is a step of one
                    // texel on the page, counted from the glyph's upper left corner.
                    const uint8_t coverage = page.At(tx + sx - box.left, ty + sy - box.top);
                    const uint32_t pixel = screen[static_cast<size_t>(sy) * kWidth + sx];
                    // Where two boxes overlap, the pixel is a blend of both glyphs and cannot be
                    // predicted from one coverage value alone.
                    bool shared = false;
                    for (int o = 0; o < quads; ++o)
                        shared = shared || (o != q && boxes[o].Contains(sx, sy));
                    if (coverage == 255)
                    {
                        // Full coverage gives white whatever lies beneath, and a further white
                        // glyph on top leaves it white, so these pixels are compared even where
                        // boxes overlap.
                        ++lit;
                        mismatches += pixel == 0xFFFFFFu ? 0 : 1;
                    }
                    else if (!shared)
                    {
                        // White blended over black leaves the coverage in each colour channel; the
                        // multiplication builds that grey, for example 0x80 becomes 0x808080.
                        mismatches += NearColor(pixel, 0x010101u * coverage, 1) ? 0 : 1;
                    }
                }
        }
        // Without this, a page of empty glyphs on a black screen would pass with no mismatch at
        // all.
        EXPECT_GT(lit, 100) << "the text is visible";
        EXPECT_EQ(mismatches, 0) << "the glyphs are the page's pixels, unfiltered";

        // Nothing beyond the text's boxes: the rest of the row band stays clear.
        int stray = 0;
        for (int sy = 0; sy < kHeight; ++sy)
            for (int sx = 0; sx < kWidth; ++sx)
            {
                bool inside = false;
                for (const Rect& box : boxes)
                    inside = inside || box.Contains(sx, sy);
                stray += !inside && screen[static_cast<size_t>(sy) * kWidth + sx] != 0 ? 1 : 0;
            }
        EXPECT_EQ(stray, 0);
        // The frame has to be closed before the next font's turn, since BeginFrame is expected to
        // succeed again there.
        renderer.EndFrame();
    }
}

TEST(TextWindow, SimpleTextDrawsTheSameGlyphsAsTheTextMesh)
{
    Stage stage;
    QCFontRegistry registry;
    LoadBundledFonts(stage, registry);
    QCTextMesh* mesh = registry.Find("label");
    ASSERT_NE(mesh, nullptr);
    pugi::xml_document* description = stage.repository.GetXmlDocument("data/share/font label.xml");
    ASSERT_NE(description, nullptr);
    // Both objects draw from the same texture, so a difference in the pixels points at the layout
    // or the drawing and not at the page.
    QCSimpleText simple(description, mesh->GetTexture(), 0);
    stage.repository.ReleaseXmlDocument(description);

    // No kerning pair among these, so both lay them out alike.
    const wchar_t* text = L"HHH\nIII";
    QCRenderer& renderer = stage.screen.Renderer();
    ASSERT_EQ(renderer.BeginFrame(), 1);
    mesh->SetAlignment(HS_UL);
    mesh->DrawFormatted(100.0f, 100.0f, L"%s", text);
    // Same x as the mesh but 200 rows lower, which is the offset the comparison below adds to y.
    simple.DrawText(100, 300, text);
    const std::vector<uint32_t> screen = stage.Read();
    int lit = 0;
    int differences = 0;
    // The window starts 10 pixels left of and above the text's origin, so pixels that spill out on
    // those sides are compared as well. Rows 90 to 159 are matched with 290 to 359, which do not
    // overlap them.
    for (int y = 90; y < 160; ++y)
        for (int x = 90; x < 200; ++x)
        {
            const uint32_t top = screen[static_cast<size_t>(y) * kWidth + x];
            lit += top == 0xFFFFFFu ? 1 : 0;
            differences += top == screen[static_cast<size_t>(y + 200) * kWidth + x] ? 0 : 1;
        }
    // Two blank areas would also be equal; the lit pixels prove that there was text to compare.
    EXPECT_GT(lit, 50);
    EXPECT_EQ(differences, 0);
    renderer.EndFrame();
}

TEST(TextWindow, ReleasedFontsDrawWithTheDefaultTexture)
{
    Stage stage;
    QCFontRegistry registry;
    LoadBundledFonts(stage, registry);
    EXPECT_GE(registry.ReleaseTextures(), 1);
    QCTextMesh* font = registry.Find("label");
    ASSERT_NE(font, nullptr);
    // The font stays registered after the release and points at the renderer's default texture
    // instead of its own page.
    EXPECT_EQ(font->GetTexture(), stage.screen.Renderer().GetDefaultTexture());
    ASSERT_EQ(stage.screen.Renderer().BeginFrame(), 1);
    font->DrawFormatted(10.0f, 10.0f, L"%s", L"still safe");
    // The pixels are thrown away. The call is here for its flush, which makes the renderer really
    // draw the batch with the default texture.
    stage.Read();
    stage.screen.Renderer().EndFrame();
}

TEST(TextWindow, TheCursorTipIsAtTheMousePosition)
{
    Stage stage;
    const std::string group = "data/cursor_window";
    testfiles::WriteFile(texttest::Resources() + group + "/gCursor.xml",
                         "<cursor><file>" + group + " arrow.bmp</file></cursor>");
    // Red marks the tip and green the rest, so a shifted image shows up as the wrong colour.
    // Unequal sides make swapped width and height visible too.
    texttest::WriteImage(group + "/arrow.bmp", 16, 24, 0xFF00FF00u, 0xFFFF0000u);
    ASSERT_EQ(stage.repository.AddGroup(group.c_str(), ""), 1);
    QCInput input;
    QCMainWindow window;
    // The cursor is not handed the window; SetEnabled changes the system pointer's visibility on
    // the published one, which the checks read back.
    QEN::gMainWindow = &window;

    QCCursor cursor;
    ASSERT_TRUE(cursor.Load(group + " gCursor.xml"));
    cursor.ReloadTexture();
    cursor.SetEnabled(true);
    EXPECT_FALSE(window.IsCursorVisible()) << "the system pointer hides behind ours";

    struct Case
    {
        QS_POINT mouse;
        bool enabled;
    };
    // At 1000,700 the 16 x 24 image ends at 1016,724 and still fits on the screen. The disabled
    // case comes before an enabled one, so drawing has to come back after being switched off.
    const Case cases[] = {
        {{300, 200}, true}, {{0, 0}, true}, {{1000, 700}, true}, {{300, 200}, false}, {{512, 384}, true}};
    QCRenderer& renderer = stage.screen.Renderer();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.mouse.x << "," << c.mouse.y << " enabled " << c.enabled);
        cursor.SetEnabled(c.enabled);
        EXPECT_EQ(window.IsCursorVisible(), !c.enabled);
        input.OnMouseMove(c.mouse, nullptr);
        ASSERT_EQ(renderer.BeginFrame(), 1);
        cursor.Draw();
        const std::vector<uint32_t> screen = stage.Read();
        // Positions off the screen count as black. For the mouse at 0,0 the checks one pixel to
        // the left and above therefore pass without reading outside the vector.
        auto at = [&](int x, int y)
        { return x < 0 || y < 0 || x >= kWidth || y >= kHeight ? 0u : screen[static_cast<size_t>(y) * kWidth + x]; };
        const int mx = c.mouse.x;
        const int my = c.mouse.y;
        if (c.enabled)
        {
            EXPECT_EQ(at(mx, my), 0xFF0000u) << "the image's top-left pixel";
            EXPECT_EQ(at(mx + 1, my + 1), 0x00FF00u);
            // Offset 15,23 is the last pixel of the image; 16 and 24 in the checks below are the
            // first column and row beyond it. Together they pin down both position and size.
            EXPECT_EQ(at(mx + 15, my + 23), 0x00FF00u);
        }
        else
        {
            EXPECT_EQ(at(mx, my), 0u) << "a disabled cursor draws nothing";
            EXPECT_EQ(at(mx + 5, my + 5), 0u);
        }
        EXPECT_EQ(at(mx - 1, my), 0u);
        EXPECT_EQ(at(mx, my - 1), 0u);
        EXPECT_EQ(at(mx + 16, my + 5), 0u);
        EXPECT_EQ(at(mx + 5, my + 24), 0u);
        renderer.EndFrame();
    }
    // Done while the stage's renderer and repository are still published.
    cursor.ReleaseTexture();
    QEN::gMainWindow = nullptr;
}
