// One frame of the bundled data on the real window, pointer and screen: a sprite, an animation frame, a text in
// each bundled font and the cursor, checked on an X screenshot.
#include "tests/engine/render/RenderTestScreen.h"

#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/platform/Input.h"
#include "engine/platform/MainWindow.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/scene/Cursor.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteAnimation.h"
#include "engine/scene/TextMesh.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
const int kWidth = 1024;
const int kHeight = 768;
const uint32_t kClear = 0x000000u;
// These groups are added with the password read at run time; the font group is added separately.
const char* const kPasswordGroups[] = {"data/share/main/other", "data/share/image/gui", "data/share/image/title"};
const char* const kFontGroup = "data/share/font";
// Resource names are the group path, a space and the file name. The lookups below use the same
// form.
const char* const kBackgroundName = "data/share/image/title title_background.png";

struct Rect
{
    // Right and bottom are exclusive: a box from 0 to 512 holds 511 but not 512, so widths are
    // plain differences and adjoining boxes share no pixel.
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The title background at twice its size in the top-left corner; the rest of the screen stays clear.
const Rect kBackground{0, 0, 512, 384};
const int kBackgroundScale = 2;
// The spinner's centre, over the background; at 12 fps a tick of 0.1 s steps one cell, so the fourth tick
// shows cell 3.
const float kSpinnerX = 256.0f;
const float kSpinnerY = 192.0f;
const float kFrameDelta = 0.1f;
const int kTicks = 4;
const int kShownCell = 3;
// The pointer, over the background.
const QS_POINT kMouse(380, 300);
// Right of the background's edge at 512, so the texts stand on the clear screen and their edge
// pixels blend with one known colour.
const int kTextX = 560;

// 0xAARRGGBB pixels, rows from the top.
struct Image
{
    // A size of 0 marks an image that could not be made; callers test Valid() before reading
    // pixels.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool Valid() const { return width > 0 && height > 0; }
    // The range is not checked, so callers must keep x and y inside the image.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t Rgb(int x, int y) const { return At(x, y) & 0xFFFFFFu; }
    uint8_t Alpha(int x, int y) const { return static_cast<uint8_t>(At(x, y) >> 24); }
};

// Takes the surface; an invalid image for null.
Image FromSurface(SDL_Surface* loaded, const std::string& what)
{
    Image image;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns an image.
    EXPECT_NE(loaded, nullptr) << what << ": " << IMG_GetError();
    if (loaded == nullptr)
        return image;
    // One common format lets each pixel be read as a 0xAARRGGBB number whatever the file stored.
    // The conversion makes a new surface, so the loaded one is freed straight after it.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr)
        return image;
    image.width = s->w;
    image.height = s->h;
    image.pixels.resize(static_cast<size_t>(s->w) * s->h);
    // Rows start pitch bytes apart, which may be more than width * 4, so the row offset is added
    // in bytes before the cast to pixels.
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            image.pixels[static_cast<size_t>(y) * s->w + x] =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
    SDL_FreeSurface(s);
    return image;
}

// An image of the bundled data, decoded from its bytes as stored.
Image LoadResourceImage(QCResourceRepository& repository, const std::string& name)
{
    void* data = repository.GetRawData(name);
    QCResource* resource = repository.FindResource(name);
    if (data == nullptr || resource == nullptr)
    {
        ADD_FAILURE() << name << ": not in the bundled data";
        return Image();
    }
    // The final 1 makes the loader close the stream. The stream only reads the repository's bytes
    // and does not free them.
    return FromSurface(IMG_Load_RW(SDL_RWFromConstMem(data, static_cast<int>(resource->contentSize)), 1), name);
}

Image Crop(const Image& source, int left, int top, int width, int height)
{
    Image part;
    // A part that does not fit wholly gives an invalid image instead of a smaller one. An invalid
    // source ends here too, since any positive size exceeds its 0.
    if (left < 0 || top < 0 || left + width > source.width || top + height > source.height)
        return part;
    part.width = width;
    part.height = height;
    part.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            part.pixels[static_cast<size_t>(y) * width + x] = source.At(left + x, top + y);
    return part;
}

bool SavePng(const Image& image, const std::string& path)
{
    // The surface borrows the vector's memory, so the image must outlive it and freeing the
    // surface leaves the pixels alone. The cast only satisfies the parameter type; saving reads
    // the pixels.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels.data()), image.width,
                                                        image.height, 32, image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr)
        return false;
    const bool saved = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return saved;
}

bool RunCommand(const std::string& command)
{
    // A failed command is recorded as a test failure here, and the result lets the caller stop as
    // well.
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << command;
    return status == 0;
}

// One text drawn in one font, and what its glyphs should show.
struct TextSample
{
    std::string font;
    std::wstring text;
    uint32_t color;
    int x, y;
    // One box per character of the text, in screen pixels, filled in while the frame is drawn.
    std::vector<Rect> boxes;
    // Texels of the font page under the glyphs: fully covered, and partly covered.
    int fullTexels = 0;
    int partialTexels = 0;
};

// The text each font shows; a font added to the list later shows the first one.
TextSample SampleFor(const std::string& font, int index)
{
    // Texts are stacked 120 pixels apart: index 0 starts at 40, index 1 at 160.
    const int y = 40 + 120 * index;
    if (font == "numbers")
        return TextSample{font, L"4567", 0xFFFF00u, kTextX, y, {}, 0, 0};
    return TextSample{font, L"Qenbrook 123", 0xFFFFFFu, kTextX, y, {}, 0, 0};
}

// The engine as the game sets it up, on the bundled data of the build tree, published in the globals.
struct Engine
{
    // Members are destroyed from the last to the first, so the renderer goes before the window it
    // was initialised with.
    QCInput input;
    QCMainWindow window;
    QCRenderer renderer;
    QCResourceRepository repository;
    QCFontRegistry registry;
    std::unique_ptr<QEN::G_SPRITE> background;
    std::unique_ptr<QEN::G_ANIMATION> spinner;
    QCCursor cursor;

    Engine()
    {
        QEN::gInput = &input;
        QEN::gMainWindow = &window;
        QEN::gRenderer = &renderer;
        QEN::gRepository = &repository;
    }
    ~Engine()
    {
        // The cursor's texture and both sprites are released while the globals still point to a
        // live renderer and repository.
        cursor.ReleaseTexture();
        spinner.reset();
        background.reset();
        QEN::gRepository = nullptr;
        QEN::gRenderer = nullptr;
        QEN::gMainWindow = nullptr;
        QEN::gInput = nullptr;
    }
    void Pump() { QCInput::PumpMessages(&input, &window); }
};

// Draws and captures a single frame for the whole suite; the tests then only read the shared
// state, so they can run in any order. The geometry helpers turn that state into the screen areas
// the tests compare.
class Showcase : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The state is stored before drawing starts. A fatal failure only leaves DrawAndCapture,
        // and SetUp then finds a state whose screenshot is invalid.
        sState = new State();
        DrawAndCapture(*sState);
    }
    static void TearDownTestSuite()
    {
        delete sState;
        sState = nullptr;
    }

    // A fatal failure here skips the test body. A valid shot is always kWidth x kHeight, so reads
    // within the window's area stay in range.
    void SetUp() override { ASSERT_TRUE(sState->shot.Valid()) << "no screenshot of the frame"; }

    struct State
    {
        std::unique_ptr<Engine> engine;
        // Reads the bundled images again as bytes, for the expected pixels.
        QCResourceRepository reference;
        Image shot;
        Image backgroundImage;
        Image sheet;
        Image cursorImage;
        // The position as the input reported it after the move, not merely the requested one.
        QS_POINT mouse;
        QS_VECTOR2 spinnerSize;
        // Texture coordinates of the shown cell as a fraction of the sheet, from which a test
        // works out the cell's number.
        QS_VECTOR2 cellTopLeft;
        std::vector<TextSample> texts;
    };
    static State* sState;

    static const Image& Shot() { return sState->shot; }
    static Rect SpinnerBox()
    {
        // The position is the centre. Halves are whole numbers, so an odd width of 65 would put 32
        // pixels left of the centre and 33 from it onwards.
        const int w = static_cast<int>(sState->spinnerSize.x);
        const int h = static_cast<int>(sState->spinnerSize.y);
        const int left = static_cast<int>(kSpinnerX) - w / 2;
        const int top = static_cast<int>(kSpinnerY) - h / 2;
        return Rect{left, top, left + w, top + h};
    }
    static Rect CursorBox()
    {
        const QS_POINT m = sState->mouse;
        // The image's top-left pixel is its tip, so the box starts at the mouse without an offset.
        return Rect{m.x, m.y, m.x + sState->cursorImage.width, m.y + sState->cursorImage.height};
    }
    // The background's pixel under a screen pixel, at the nearest texel.
    static uint32_t BackgroundAt(int x, int y)
    {
        // Screen pixels 10 and 11 both read texel 5. No offset is subtracted, which holds only
        // while the background starts at 0, 0; the point must also lie inside its area.
        return sState->backgroundImage.Rgb(x / kBackgroundScale, y / kBackgroundScale);
    }

private:
    static void DrawAndCapture(State& state);
    static void MovePointer(Engine& engine, QS_POINT target);
    static void Capture(State& state, const std::string& workingFolder);
};

Showcase::State* Showcase::sState = nullptr;

void Showcase::MovePointer(Engine& engine, QS_POINT target)
{
    int left = 0;
    int top = 0;
    // The pointer command works in screen coordinates and the input in window coordinates, so the
    // window's position is added to the target.
    SDL_GetWindowPosition(static_cast<SDL_Window*>(engine.window.GetHandle()), &left, &top);
    // With --sync the tool waits until the pointer has moved, which could take for ever; the
    // timeout ends it after 5 seconds with a failing status.
    const std::string command =
        "timeout 5 xdotool mousemove --sync " + std::to_string(left + target.x) + " " + std::to_string(top + target.y);
    // A fatal failure returns from this function only, so the caller has to ask for it afterwards.
    ASSERT_TRUE(RunCommand(command));
    // The move reaches the input through the event pump; wait for it, but not for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline)
    {
        engine.Pump();
        const QS_POINT& at = engine.input.GetMousePosition();
        if (at.x == target.x && at.y == target.y)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const QS_POINT& at = engine.input.GetMousePosition();
    FAIL() << "the input's mouse position stayed at " << at.x << "," << at.y;
}

void Showcase::Capture(State& state, const std::string& workingFolder)
{
    Engine& engine = *state.engine;
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(static_cast<SDL_Window*>(engine.window.GetHandle()), &left, &top);
    // The process id keeps runs at the same time from overwriting each other's screenshot.
    const std::string path = "/tmp/qen-showcase-" + std::to_string(getpid()) + ".png";
    // The server shows the presented frame once the client's requests are through: retry a few times.
    const int probeX = kBackground.right / 2;
    // The probe is at (256, 48): on the background, well above the spinner's centre and outside
    // the cursor, which extends right and down from (380, 300).
    const int probeY = kBackground.bottom / 8;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        engine.Pump();
        // Grabs the whole screen, which is why the window's part is cropped out next. A failing
        // command would fail again, so it ends the retries.
        if (!RunCommand("import -window root PNG24:" + path))
            break;
        const Image screen = FromSurface(IMG_Load(path.c_str()), path);
        state.shot = Crop(screen, left, top, kWidth, kHeight);
        // A background colour at the probe means the frame has arrived. If that never happens, the
        // last valid shot is kept and the pixel tests report what differs.
        if (state.shot.Valid() && NearColor(state.shot.Rgb(probeX, probeY), BackgroundAt(probeX, probeY), 4))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::remove(path.c_str());
    ASSERT_TRUE(state.shot.Valid()) << "the window at " << left << "," << top << " is not on the screenshot";
    // Written before the pixels are judged, so a picture is there to look at when a test fails.
    EXPECT_TRUE(SavePng(state.shot, workingFolder + "/showcase.png")) << IMG_GetError();
}

void Showcase::DrawAndCapture(State& state)
{
    // Taken before the change of folder, since current_path() would afterwards give the build root
    // and the screenshot belongs where the run started.
    const std::string workingFolder = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(QEN_BUILD_ROOT), 0);
    const std::string password = ReadArchivePassword(QCFileSystem::Instance().GetBaseFolder());
    ASSERT_FALSE(password.empty()) << "archive.password in " << QEN_BUILD_ROOT;

    // Constructing the engine publishes the globals, so it comes before fonts, sprites and the
    // cursor are loaded.
    state.engine = std::make_unique<Engine>();
    Engine& engine = *state.engine;
    engine.window.SetSize(kWidth, kHeight);
    engine.window.Create("Qenbrook showcase");
    ASSERT_NE(engine.window.GetHandle(), nullptr);
    // The renderer is initialised on the window's handle, so the window has to exist first.
    ASSERT_EQ(engine.renderer.Init(engine.window.GetHandle(), 0.0f), 1);
    engine.renderer.SetDisplayMode(kWidth, kHeight, false, false);
    engine.renderer.SetClearColor(QS_COLOR(0xFF000000u | kClear));

    // Both repositories get the same groups, so a name used by the engine can be looked up in the
    // reference as well.
    for (QCResourceRepository* repository : {&engine.repository, &state.reference})
    {
        for (const char* group : kPasswordGroups)
            ASSERT_EQ(repository->AddGroup(group, password.c_str()), 1) << group;
        ASSERT_EQ(repository->AddGroup(kFontGroup, ""), 1) << kFontGroup;
    }

    // Fonts from the fonts list, each with its sample text.
    pugi::xml_document* fontList = engine.repository.GetXmlDocument("data/share/font fonts.xml");
    ASSERT_NE(fontList, nullptr);
    ASSERT_TRUE(engine.registry.Load(fontList->child("fonts")));
    std::vector<std::string> pages;
    for (const pugi::xml_node& entry : fontList->child("fonts").children("font"))
    {
        // The size before the push is the new entry's index, which sets its row. Texts and pages
        // grow together, so texts[i] is always drawn from pages[i].
        state.texts.push_back(SampleFor(entry.attribute("name").value(), static_cast<int>(state.texts.size())));
        pages.push_back(entry.attribute("texture").value());
    }
    // The names have been copied into strings by now, so the samples do not depend on the
    // document.
    engine.repository.ReleaseXmlDocument(fontList);
    ASSERT_GE(state.texts.size(), 2u);

    // The background sprite, stretched over its area.
    engine.background = std::make_unique<QEN::G_SPRITE>(kBackgroundName);
    QEN::G_SPRITE& background = *engine.background;
    background.ReloadTexture();
    ASSERT_TRUE(background.HasRealTexture());
    background.SetHotSpot(HS_UL);
    // With the hot spot at the upper left, this size and the position below cover exactly
    // kBackground.
    background.SetSize(static_cast<float>(kBackground.right - kBackground.left),
                       static_cast<float>(kBackground.bottom - kBackground.top));
    QEN::SetMeshPosition(background, static_cast<float>(kBackground.left), static_cast<float>(kBackground.top), 0.0f);

    // The spinner as its description gives it, ticked with a fixed frame delta.
    pugi::xml_document* spinnerXml = engine.repository.GetXmlDocument("data/share/image/gui spinner.xml");
    ASSERT_NE(spinnerXml, nullptr);
    engine.spinner = std::make_unique<QEN::G_ANIMATION>();
    QEN::G_ANIMATION& spinner = *engine.spinner;
    ASSERT_TRUE(spinner.Load(spinnerXml->document_element()));
    engine.repository.ReleaseXmlDocument(spinnerXml);
    spinner.ReloadTexture();
    ASSERT_TRUE(spinner.HasRealTexture());
    QEN::SetMeshPosition(spinner, kSpinnerX, kSpinnerY, 0.0f);
    spinner.Play(0.0f);
    // The frame delta is shared by the whole program, so it is put back after the ticks. The loop
    // uses EXPECT, as a fatal failure would return before that.
    const float savedDelta = QCApplication::FrameDelta;
    QCApplication::FrameDelta = kFrameDelta;
    // Each tick steps at most one cell, and four ticks end on cell 3, so the first one still shows
    // cell 0.
    for (int tick = 0; tick < kTicks; ++tick)
        EXPECT_TRUE(spinner.Update()) << "tick " << tick;
    QCApplication::FrameDelta = savedDelta;
    state.spinnerSize = spinner.GetSize();
    QS_VECTOR2 cellBottomRight;
    // Read after the ticks, because the coordinates follow the shown cell. Only the top-left
    // corner is kept; the other one just fills the second parameter.
    spinner.GetTexel(state.cellTopLeft, cellBottomRight);

    ASSERT_TRUE(engine.cursor.Load("data/share/main/other gCursor.xml"));
    engine.cursor.ReloadTexture();
    engine.cursor.SetEnabled(true);

    // Expected pixels, from the bundled bytes.
    state.backgroundImage = LoadResourceImage(state.reference, kBackgroundName);
    // Expected pixels come from the stored files, not from the renderer, so a mistake in loading
    // or drawing cannot hide in both sides of a comparison.
    state.sheet = LoadResourceImage(state.reference, "data/share/image/gui spinner.png");
    state.cursorImage = LoadResourceImage(state.reference, "data/share/main/other cursor.png");
    ASSERT_TRUE(state.backgroundImage.Valid() && state.sheet.Valid() && state.cursorImage.Valid());

    // The pointer through the X server and the event pump.
    for (int i = 0; i < 10; ++i)
        engine.Pump();
    MovePointer(engine, kMouse);
    // Without the pointer in place the cursor would be drawn elsewhere, so there is no use in
    // drawing the frame.
    if (::testing::Test::HasFatalFailure())
        return;
    state.mouse = engine.input.GetMousePosition();

    // One frame.
    ASSERT_EQ(engine.renderer.BeginFrame(), 1);
    // Drawn from back to front: the spinner goes over the background, and the cursor comes last so
    // that nothing covers it.
    background.Draw();
    spinner.Draw();
    for (size_t i = 0; i < state.texts.size(); ++i)
    {
        TextSample& sample = state.texts[i];
        QCTextMesh* font = engine.registry.Find(sample.font);
        ASSERT_NE(font, nullptr) << sample.font;
        font->SetAlignment(HS_UL);
        font->SetColor(QS_COLOR(0xFF000000u | sample.color));
        // The text is passed as an argument, so a percent sign in a sample would not be read as a
        // format.
        font->DrawFormatted(static_cast<float>(sample.x), static_cast<float>(sample.y), L"%s", sample.text.c_str());

        const Image page = LoadResourceImage(state.reference, pages[i]);
        ASSERT_TRUE(page.Valid()) << pages[i];
        // The vertices belong to the text just drawn, so they are read before the font draws
        // another one.
        const QS_VERTEX* v = font->GetVertices();
        for (size_t q = 0; q < sample.text.size(); ++q)
        {
            // Each character has four vertices, so character 2 starts at vertex 8. Corner 0 is the
            // top left and corner 2 the bottom right.
            const QS_VERTEX* corner = v + 4 * q;
            // Vertex positions are relative to the text's origin, hence the sample's x and y are
            // added.
            const Rect box{sample.x + static_cast<int>(corner[0].x), sample.y + static_cast<int>(corner[0].y),
                           sample.x + static_cast<int>(corner[2].x), sample.y + static_cast<int>(corner[2].y)};
            sample.boxes.push_back(box);
            // Adding 0.5 rounds to the nearest texel: 63.99 from an inexact u becomes 64, where
            // plain truncation would give 63.
            const int tx = static_cast<int>(corner[0].u * page.width + 0.5f);
            const int ty = static_cast<int>(corner[0].v * page.height + 0.5f);
            for (int y = 0; y < box.bottom - box.top; ++y)
                for (int x = 0; x < box.right - box.left; ++x)
                {
                    // Walks the page by the box's screen size, which matches the glyph only when
                    // one texel is drawn per pixel, the very thing the font test checks.
                    const uint8_t coverage = page.Alpha(tx + x, ty + y);
                    sample.fullTexels += coverage == 255 ? 1 : 0;
                    sample.partialTexels += coverage > 0 && coverage < 255 ? 1 : 0;
                }
        }
    }
    engine.cursor.Draw();
    ASSERT_EQ(engine.renderer.EndFrame(), 0);

    Capture(state, workingFolder);
}
} // namespace

TEST_F(Showcase, TheBackgroundCoversExactlyItsArea)
{
    const Rect spinner = SpinnerBox();
    const Rect cursor = CursorBox();
    int compared = 0;
    int wrong = 0;
    // Inner pixels (the outermost row and column blend with the texture's opposite edge).
    for (int y = kBackground.top + 2; y < kBackground.bottom - 2; y += 6)
        for (int x = kBackground.left + 2; x < kBackground.right - 2; x += 6)
        {
            if (spinner.Contains(x, y) || cursor.Contains(x, y))
                continue;
            // The grid has 85 columns and 64 rows, 5440 points. More than 4000 must remain, so
            // fewer than 1440 may fall under the spinner and cursor.
            ++compared;
            if (!NearColor(Shot().Rgb(x, y), BackgroundAt(x, y), 4))
            {
                // Only the first five differences are printed, but all are counted.
                if (++wrong <= 5)
                    ADD_FAILURE() << "at " << x << "," << y << std::hex << ": 0x" << Shot().Rgb(x, y) << ", not 0x"
                                  << BackgroundAt(x, y);
            }
        }
    EXPECT_GT(compared, 4000);
    EXPECT_EQ(wrong, 0);

    // Its edges: the last row and column drawn, the next ones clear.
    int edges = 0;
    for (int y = kBackground.top; y < kBackground.bottom; ++y)
    {
        // Column 511 must be drawn and column 512 clear, so an area one pixel too narrow or too
        // wide fails. This needs a picture whose edge pixels are not the clear colour.
        edges += Shot().Rgb(kBackground.right - 1, y) != kClear ? 1 : 0;
        EXPECT_EQ(Shot().Rgb(kBackground.right, y), kClear) << "row " << y;
    }
    for (int x = kBackground.left; x < kBackground.right; ++x)
    {
        edges += Shot().Rgb(x, kBackground.bottom - 1) != kClear ? 1 : 0;
        EXPECT_EQ(Shot().Rgb(x, kBackground.bottom), kClear) << "column " << x;
    }
    // 384 rows and 512 columns give 896; the corner pixel is counted by both loops.
    EXPECT_EQ(edges, (kBackground.bottom - kBackground.top) + (kBackground.right - kBackground.left));
}

TEST_F(Showcase, TheSpinnerShowsTheCellOfItsTick)
{
    const QS_POINT grid(4, 2);
    const float cellWidth = static_cast<float>(sState->sheet.width) / grid.x;
    const float cellHeight = static_cast<float>(sState->sheet.height) / grid.y;
    ASSERT_EQ(sState->spinnerSize.x, cellWidth);
    ASSERT_EQ(sState->spinnerSize.y, cellHeight);
    // Cell 3 starts at u 0.75 and v 0: column 0.75 * 4 = 3, row 0, so 0 * 4 + 3 = 3. The 0.5
    // absorbs rounding in the coordinates.
    const int column = static_cast<int>(sState->cellTopLeft.x * grid.x + 0.5f);
    const int row = static_cast<int>(sState->cellTopLeft.y * grid.y + 0.5f);
    EXPECT_EQ(row * grid.x + column, kShownCell);

    // Screen pixels against a cell over the background, where a texel and its eight neighbours are alike: the
    // sprite is filtered (and the screen camera's aspect puts it a fraction of a pixel off the grid), so only
    // the edges between colours may blend.
    const Rect box = SpinnerBox();
    auto texel = [&](int cellIndex, int x, int y)
    {
        // Cells are numbered along the rows: cell 6 is column 2, row 1.
        const int cellLeft = (cellIndex % grid.x) * static_cast<int>(cellWidth);
        const int cellTop = (cellIndex / grid.x) * static_cast<int>(cellHeight);
        return sState->sheet.At(cellLeft + x, cellTop + y);
    };
    struct Count
    {
        int opaque = 0;
        int clear = 0;
        int wrong = 0;
    };
    auto compare = [&](int cellIndex)
    {
        Count count;
        // The outermost texels are left out, so the neighbours looked at below never reach into
        // the next cell.
        for (int y = 1; y + 1 < box.bottom - box.top; ++y)
            for (int x = 1; x + 1 < box.right - box.left; ++x)
            {
                const uint32_t centre = texel(cellIndex, x, y);
                bool alike = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        alike = alike && texel(cellIndex, x + dx, y + dy) == centre;
                if (!alike)
                    continue;
                const int sx = box.left + x;
                const int sy = box.top + y;
                // A texel that is not fully opaque is expected to show the background alone.
                const bool isOpaque = (centre >> 24) == 255;
                (isOpaque ? count.opaque : count.clear) += 1;
                count.wrong +=
                    NearColor(Shot().Rgb(sx, sy), isOpaque ? centre & 0xFFFFFFu : BackgroundAt(sx, sy), 8) ? 0 : 1;
            }
        return count;
    };
    const Count shown = compare(kShownCell);
    // Minimum counts, since a comparison that skipped every pixel would also have nothing wrong.
    EXPECT_GT(shown.opaque, 50);
    EXPECT_GT(shown.clear, 200);
    EXPECT_EQ(shown.wrong, 0) << "the pixels are those of cell " << kShownCell;
    for (int cellIndex = 0; cellIndex < grid.x * grid.y; ++cellIndex)
        if (cellIndex != kShownCell)
        {
            // The same screen pixels must not fit another cell; otherwise a match with cell 3
            // would not prove which cell is shown.
            EXPECT_GT(compare(cellIndex).wrong, 10) << "cell " << cellIndex << " looks alike";
        }

    // The frame shows over the background.
    int differ = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            differ += NearColor(Shot().Rgb(x, y), BackgroundAt(x, y), 8) ? 0 : 1;
    EXPECT_GT(differ, 200);
}

TEST_F(Showcase, EveryFontsTextIsVisibleAndCrispAtOneToOne)
{
    for (const TextSample& sample : sState->texts)
    {
        SCOPED_TRACE(sample.font);
        ASSERT_EQ(sample.boxes.size(), sample.text.size());
        int full = 0;
        int partial = 0;
        // Counts channels, not pixels. For the 0xFFFF00 text any blue at all is too much.
        int offColour = 0;
        // Goes over the screen rather than over the boxes, so a pixel inside two overlapping boxes
        // is counted once.
        for (int y = 0; y < kHeight; ++y)
            for (int x = kTextX; x < kWidth; ++x)
            {
                bool inside = false;
                for (const Rect& box : sample.boxes)
                    inside = inside || box.Contains(x, y);
                if (!inside)
                    continue;
                const uint32_t pixel = Shot().Rgb(x, y);
                // Exactly the text colour means full coverage; anything else that is not clear is
                // an edge pixel.
                if (pixel == sample.color)
                    ++full;
                else if (pixel != kClear)
                    ++partial;
                // Glyph edges are the text colour over the clear screen: no channel above the colour's.
                for (int shift = 0; shift <= 16; shift += 8)
                    offColour += ((pixel >> shift) & 0xFF) > ((sample.color >> shift) & 0xFF) ? 1 : 0;
            }
        // Drawn texel for pixel, the screen has the page's share of full and partial coverage; a blurred or
        // scaled text loses full pixels to in-between ones.
        EXPECT_GT(sample.fullTexels, 50);
        // With 100 full texels at least 90 full pixels are needed; with 100 partial ones at most
        // 100 * 11 / 10 + 10 = 120 are allowed.
        EXPECT_GE(full, sample.fullTexels * 9 / 10) << "full " << full << " of " << sample.fullTexels;
        EXPECT_LE(partial, sample.partialTexels * 11 / 10 + 10)
            << "in-between " << partial << " of " << sample.partialTexels;
        EXPECT_EQ(offColour, 0);
    }
    // The texts stay apart, on the clear part of the screen.
    for (const TextSample& sample : sState->texts)
        for (const Rect& box : sample.boxes)
            EXPECT_FALSE(box.left < kBackground.right && box.top < kBackground.bottom) << sample.font;
}

TEST_F(Showcase, TheCursorTipIsAtTheMouse)
{
    const QS_POINT m = sState->mouse;
    ASSERT_EQ(m.x, kMouse.x);
    ASSERT_EQ(m.y, kMouse.y);
    ASSERT_FALSE(sState->engine->window.IsCursorVisible()) << "the system pointer hides behind ours";
    const Image& cursor = sState->cursorImage;
    // A tip that let the background through would blend, and the exact comparison below would be
    // meaningless.
    ASSERT_EQ(cursor.Alpha(0, 0), 255) << "the image's tip is opaque";
    EXPECT_EQ(Shot().Rgb(m.x, m.y), cursor.Rgb(0, 0)) << "the image's top-left pixel at the mouse";
    // Catches a cursor drawn one pixel too far up and left.
    EXPECT_NE(Shot().Rgb(m.x - 1, m.y - 1), cursor.Rgb(0, 0)) << "above-left of the tip is the background";
    EXPECT_TRUE(NearColor(Shot().Rgb(m.x - 1, m.y - 1), BackgroundAt(m.x - 1, m.y - 1), 4));

    // The whole image, unscaled: every opaque pixel exactly.
    int opaque = 0;
    int wrong = 0;
    for (int y = 0; y < cursor.height; ++y)
        for (int x = 0; x < cursor.width; ++x)
        {
            if (cursor.Alpha(x, y) != 255)
                continue;
            ++opaque;
            // No tolerance here: an opaque texel drawn on its own pixel takes nothing from its
            // neighbours or the background, so a shift or a scale shows up as wrong pixels.
            wrong += Shot().Rgb(m.x + x, m.y + y) == cursor.Rgb(x, y) ? 0 : 1;
        }
    EXPECT_GT(opaque, 50);
    EXPECT_EQ(wrong, 0);
}
