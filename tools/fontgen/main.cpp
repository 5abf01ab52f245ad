// fontgen FONT_FILE PIXEL_SIZE OUTPUT_STEM [FACE]: renders a bitmap font with FreeType and writes it as
// BMFont XML (OUTPUT_STEM.xml) with one PNG page (OUTPUT_STEM.png): printable ASCII, the Latin-1 letters and
// signs and a few typographic marks, with the font's kerning pairs.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Free pixels around every glyph, so filtering never reaches a neighbour.
const int kPadding = 2;

// A character as it passes through the stages: RenderGlyph fills the metrics and coverage, Pack
// assigns x and y, then SavePage copies the pixels to that place and SaveDescription writes the
// same numbers to the XML. Sizes and offsets are whole pixels.
struct Glyph
{
    uint32_t code = 0;
    // The font's own glyph number, kept because the kerning lookup takes it instead of the
    // character code.
    FT_UInt index = 0;
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int x = 0;
    int y = 0;
    // Coverage, width x height bytes.
    std::vector<uint8_t> coverage;
};

// At most 95 + 95 + 13 = 203 codes, in ascending order with no duplicates. The glyph list and the
// XML keep this order, and the kerning loop grows with its square.
std::vector<uint32_t> CharacterSet()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c)
        codes.push_back(c);
    // Latin-1: no-break space to y with diaeresis (the soft hyphen draws nothing and is left out).
    for (uint32_t c = 0xA0; c <= 0xFF; ++c)
        if (c != 0xAD)
            codes.push_back(c);
    const uint32_t extra[] = {0x152,  0x153,  0x178,  0x2013, 0x2014, 0x2018, 0x2019,
                              0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122};
    codes.insert(codes.end(), std::begin(extra), std::end(extra));
    return codes;
}

// FreeType measures in 1/64 pixel. Adding 32 before the shift rounds to the nearest pixel: 95
// gives 1, 96 (one and a half) gives 2. Halves go up for negative values too, so -96 gives -1.
int RoundPixels(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

// Renders one character and copies the result out of the face. On false the glyph may be partly
// filled, so the caller must drop it.
bool RenderGlyph(FT_Face face, uint32_t code, int base, Glyph& glyph)
{
    glyph.code = code;
    glyph.index = FT_Get_Char_Index(face, code);
    // Index 0 is the font's "missing glyph" entry; accepting it would put the same placeholder
    // shape under every absent code.
    if (glyph.index == 0)
        return false;
    if (FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    // The slot belongs to the face and is overwritten by the next load, so everything needed later
    // is copied from it here.
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.xOffset = slot->bitmap_left;
    // bitmap_top counts upwards from the baseline, while yOffset counts downwards from the top of
    // the line. With base 20 and a top of 14 the glyph starts 6 pixels down; a glyph rising above
    // the ascender gets a negative offset.
    glyph.yOffset = base - slot->bitmap_top;
    glyph.xAdvance = RoundPixels(slot->advance.x);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
    for (int row = 0; row < glyph.height; ++row)
    {
        // Rows are pitch bytes apart, which can be more than the width. Only the width is copied,
        // so coverage has no gaps between rows.
        const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        std::copy(source, source + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>(row) * glyph.width);
    }
    // A space has an advance but no pixels. Both sizes become zero, so Pack can recognise an empty
    // glyph by its width alone, and the glyph still counts as rendered.
    if (glyph.width == 0 || glyph.height == 0)
    {
        glyph.width = glyph.height = 0;
        glyph.coverage.clear();
    }
    return true;
}

// Shelf packing, tallest first; the page height used, or -1 when a glyph is wider than the page.
int Pack(std::vector<Glyph*>& order, int pageWidth)
{
    int x = kPadding;
    int y = kPadding;
    int shelf = 0;
    for (Glyph* glyph : order)
    {
        if (glyph->width == 0)
        {
            glyph->x = glyph->y = 0;
            continue;
        }
        // Checked before the shelf break, since a new shelf cannot help a glyph that is too wide
        // even on its own.
        if (glyph->width + 2 * kPadding > pageWidth)
            return -1;
        if (x + glyph->width + kPadding > pageWidth)
        {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        glyph->x = x;
        glyph->y = y;
        x += glyph->width + kPadding;
        shelf = std::max(shelf, glyph->height);
    }
    return y + shelf + kPadding;
}

int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result *= 2;
    return result;
}

// Draws the packed glyphs into a 32-bit surface and saves it. Pack must have run with this width,
// because the positions are not checked against the page.
bool SavePage(const std::vector<Glyph>& glyphs, int width, int height, const std::string& path)
{
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!page)
    {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    // White everywhere, the coverage in the alpha channel: the text colour tints it.
    for (int row = 0; row < height; ++row)
    {
        // The pitch is in bytes, so the row offset is added to a byte pointer before the cast to
        // pixels.
        uint32_t* line = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(page->pixels) + row * page->pitch);
        std::fill(line, line + width, 0x00FFFFFFu);
    }
    for (const Glyph& glyph : glyphs)
        for (int row = 0; row < glyph.height; ++row)
        {
            uint32_t* line =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(page->pixels) + (glyph.y + row) * page->pitch) +
                glyph.x;
            for (int col = 0; col < glyph.width; ++col)
                line[col] = uint32_t(glyph.coverage[static_cast<size_t>(row) * glyph.width + col]) << 24 | 0xFFFFFFu;
        }
    const bool saved = IMG_SavePNG(page, path.c_str()) == 0;
    // The error text is read before the surface is freed, and the surface is freed whether or not
    // saving worked.
    if (!saved)
        std::fprintf(stderr, "%s: %s\n", path.c_str(), IMG_GetError());
    SDL_FreeSurface(page);
    return saved;
}

void AddInt(pugi::xml_node node, const char* name, long long value)
{
    node.append_attribute(name).set_value(value);
}

// Writes the metrics, one char element per glyph and the non-zero kerning pairs. The page size and
// glyph positions must be those given to SavePage, or the text would be cut from the wrong places.
bool SaveDescription(FT_Face face, const std::vector<Glyph>& glyphs, const std::string& faceName, int pixelSize,
                     int lineHeight, int base, int pageWidth, int pageHeight, const std::string& pageFile,
                     const std::string& path)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node font = document.append_child("font");

    pugi::xml_node info = font.append_child("info");
    info.append_attribute("face") = faceName.c_str();
    AddInt(info, "size", pixelSize);
    AddInt(info, "bold", (face->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0);
    AddInt(info, "italic", (face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0);
    info.append_attribute("charset") = "";
    AddInt(info, "unicode", 1);
    AddInt(info, "stretchH", 100);
    AddInt(info, "smooth", 1);
    AddInt(info, "aa", 1);
    info.append_attribute("padding") = "0,0,0,0";
    const std::string spacing = std::to_string(kPadding) + "," + std::to_string(kPadding);
    info.append_attribute("spacing") = spacing.c_str();

    pugi::xml_node common = font.append_child("common");
    AddInt(common, "lineHeight", lineHeight);
    AddInt(common, "base", base);
    AddInt(common, "scaleW", pageWidth);
    AddInt(common, "scaleH", pageHeight);
    AddInt(common, "pages", 1);
    AddInt(common, "packed", 0);

    pugi::xml_node page = font.append_child("pages").append_child("page");
    AddInt(page, "id", 0);
    page.append_attribute("file") = pageFile.c_str();

    pugi::xml_node chars = font.append_child("chars");
    AddInt(chars, "count", static_cast<long long>(glyphs.size()));
    for (const Glyph& glyph : glyphs)
    {
        pugi::xml_node c = chars.append_child("char");
        AddInt(c, "id", glyph.code);
        AddInt(c, "x", glyph.x);
        AddInt(c, "y", glyph.y);
        AddInt(c, "width", glyph.width);
        AddInt(c, "height", glyph.height);
        AddInt(c, "xoffset", glyph.xOffset);
        AddInt(c, "yoffset", glyph.yOffset);
        AddInt(c, "xadvance", glyph.xAdvance);
        AddInt(c, "page", 0);
        AddInt(c, "chnl", 15);
    }

    pugi::xml_node kernings = font.append_child("kernings");
    // Created ahead of the pairs but filled in after the loop, when their number is known.
    pugi::xml_attribute count = kernings.append_attribute("count");
    long long pairs = 0;
    if (FT_HAS_KERNING(face))
        for (const Glyph& first : glyphs)
            for (const Glyph& second : glyphs)
            {
                FT_Vector delta{};
                if (FT_Get_Kerning(face, first.index, second.index, FT_KERNING_DEFAULT, &delta) != 0)
                    continue;
                // Kerning is in 1/64 pixel as well. A pair that rounds to zero would change
                // nothing and is left out.
                const int amount = RoundPixels(delta.x);
                if (amount == 0)
                    continue;
                pugi::xml_node k = kernings.append_child("kerning");
                AddInt(k, "first", first.code);
                AddInt(k, "second", second.code);
                AddInt(k, "amount", amount);
                ++pairs;
            }
    count.set_value(pairs);

    if (!document.save_file(path.c_str(), "  ", pugi::format_default, pugi::encoding_utf8))
    {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5)
    {
        std::fprintf(stderr, "usage: fontgen FONT_FILE PIXEL_SIZE OUTPUT_STEM [FACE]\n");
        return 2;
    }
    const std::string fontFile = argv[1];
    const int pixelSize = std::atoi(argv[2]);
    const std::string stem = argv[3];
    // atoi gives 0 for text that is not a number, so this range check rejects that too.
    if (pixelSize < 4 || pixelSize > 256)
    {
        std::fprintf(stderr, "%s: pixel size must be 4 to 256\n", argv[2]);
        return 2;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        std::fprintf(stderr, "fontgen: FreeType cannot start\n");
        return 1;
    }
    // Width 0 means "same as the height". Only the library is released on failure, as that also
    // destroys a face that was already opened.
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0)
    {
        std::fprintf(stderr, "%s: not a usable font\n", fontFile.c_str());
        FT_Done_FreeType(library);
        return 1;
    }
    // A FACE argument is used unchanged. Otherwise the style is appended unless it is a plain one:
    // family "Sans" with style "Bold" becomes "Sans Bold", with style "Book" it stays "Sans".
    std::string faceName = argc == 5 ? argv[4] : (face->family_name ? face->family_name : "font");
    if (argc < 5 && face->style_name && std::string(face->style_name) != "Book" &&
        std::string(face->style_name) != "Regular")
        faceName += std::string(" ") + face->style_name;

    // These metrics are scaled to the pixel size, so they can be read only after it is set.
    // RenderGlyph needs base for its vertical offsets.
    const int lineHeight = RoundPixels(face->size->metrics.height);
    const int base = RoundPixels(face->size->metrics.ascender);
    std::vector<Glyph> glyphs;
    for (uint32_t code : CharacterSet())
    {
        Glyph glyph;
        if (RenderGlyph(face, code, base, glyph))
            glyphs.push_back(std::move(glyph));
        else if (code < 127)
            std::fprintf(stderr, "%s: no glyph for character %u\n", fontFile.c_str(), code);
    }

    // The pointers refer into glyphs, which must not grow or be reordered from here on. Sorting
    // them leaves glyphs in code order for the XML, and the stable sort keeps equal heights in
    // that order, so the layout is repeatable.
    std::vector<Glyph*> order;
    for (Glyph& glyph : glyphs)
        order.push_back(&glyph);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->height > b->height; });
    int pageWidth = 64;
    int used = Pack(order, pageWidth);
    // Doubles the width until the layout is no taller than the page is wide.
    while (used < 0 || used > pageWidth)
    {
        pageWidth *= 2;
        if (pageWidth > 4096)
        {
            std::fprintf(stderr, "%s: the glyphs do not fit a 4096 x 4096 page\n", fontFile.c_str());
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            return 1;
        }
        used = Pack(order, pageWidth);
    }
    // The width is a power of two and at least used, so the height never exceeds it: 100 rows on a
    // 256 wide page give 128.
    const int pageHeight = NextPowerOfTwo(used);

    // The XML names the page without its directory, as both files are written side by side.
    const std::string pageFile = BaseName(stem) + ".png";
    bool ok = SavePage(glyphs, pageWidth, pageHeight, stem + ".png");
    // The description is written only if the page was saved.
    ok = ok && SaveDescription(face, glyphs, faceName, pixelSize, lineHeight, base, pageWidth, pageHeight, pageFile,
                               stem + ".xml");
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
