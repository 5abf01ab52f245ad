/*
 * Draws small generated images through the renderer and reads screen pixels back to check how
 * textures are decoded, created, filled, released and handed between threads. The image helpers
 * build a six-block picture, save it in one of four formats and later compare the middle of each
 * block with the colour table it was painted from. Pixels are read between BeginFrame and
 * EndFrame, after the draw they check. A failed load is recognised by comparing the result with
 * the renderer's default texture, not with null. The last two tests call the renderer from a
 * second thread while frames are drawn on the main one.
 */
#include "RenderTestScreen.h"
#include "tests/TempFiles.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

const uint32_t kTexturedPoint = 0x2402;
// A 48 x 32 test image of 16 x 16 blocks: red green blue / white black yellow.
const int kImageWidth = 48;
const int kImageHeight = 32;
// Indexed [row][col] as 0xRRGGBB without alpha. MakeImage adds an opaque alpha when painting and
// ExpectBlocks compares against the same entries, so a colour changed here stays consistent on
// both sides.
const uint32_t kBlocks[2][3] = {{0xFF0000u, 0x00FF00u, 0x0000FFu}, {0xFFFFFFu, 0x000000u, 0xFFFF00u}};

// The caller owns the returned surface and has to free it with SDL_FreeSurface, as SaveImage does.
SDL_Surface* MakeImage()
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kImageWidth, kImageHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
        {
            // Row 1, column 2 covers x 32 to 47 and y 16 to 31, so the six fills tile the 48 x 32
            // surface exactly. With other image constants the loop bounds and the 16s have to
            // change too.
            SDL_Rect block{col * 16, row * 16, 16, 16};
            SDL_FillRect(s, &block, 0xFF000000u | kBlocks[row][col]);
        }
    return s;
}

// Uncompressed 32-bit TGA, rows stored from the top.
bool SaveTga(SDL_Surface* s, const std::string& path)
{
    // Width and height are stored low byte first: 48 becomes 0x30, 0x00. In the last byte, 0x20
    // marks rows stored from the top and the low 8 announces eight alpha bits, so the rows can be
    // written in surface order.
    const unsigned char header[18] = {0,
                                      0,
                                      2,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      static_cast<unsigned char>(s->w),
                                      static_cast<unsigned char>(s->w >> 8),
                                      static_cast<unsigned char>(s->h),
                                      static_cast<unsigned char>(s->h >> 8),
                                      32,
                                      0x28};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // Rows go out one by one because the pitch may be larger than w * 4, and the padding must not
    // reach the file. An ARGB8888 pixel lies in memory as B, G, R, A on a little-endian machine,
    // which is the byte order TGA uses.
    for (int y = 0; y < s->h; ++y)
        out.write(static_cast<const char*>(s->pixels) + y * s->pitch, s->w * 4);
    return static_cast<bool>(out);
}

// A format other than the four listed writes nothing and returns false; the surface is freed on
// success and failure alike.
bool SaveImage(const std::string& format, const std::string& path)
{
    SDL_Surface* s = MakeImage();
    bool saved = false;
    if (format == "png")
        saved = IMG_SavePNG(s, path.c_str()) == 0;
    else if (format == "jpg")
        saved = IMG_SaveJPG(s, path.c_str(), 100) == 0;
    else if (format == "bmp")
        saved = SDL_SaveBMP(s, path.c_str()) == 0;
    else if (format == "tga")
        saved = SaveTga(s, path);
    SDL_FreeSurface(s);
    return saved;
}

// Draws the texture at one texel per pixel at (100, 100) and checks the six blocks.
void ExpectBlocks(RenderTestScreen& screen, QCTexture* texture, int tolerance, const std::string& what)
{
    QCRenderer& r = screen.Renderer();
    ASSERT_EQ(r.BeginFrame(), 1);
    TestQuad(100, 100, kImageWidth, kImageHeight, 0xFFFFFFFFu).Draw(r, texture, kTexturedPoint);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
        {
            // Samples 8 pixels in from the block's edges, away from borders where JPEG compression
            // can mix neighbouring colours. Block 1,2 is read at (140, 124).
            const uint32_t pixel = screen.Pixel(100 + col * 16 + 8, 100 + row * 16 + 8);
            EXPECT_TRUE(NearColor(pixel, kBlocks[row][col], tolerance))
                << what << " block " << row << "," << col << ": " << std::hex << pixel;
        }
    r.EndFrame();
}

TEST(Texture, DecodesEachFormatAtTheImageSize)
{
    struct Case
    {
        const char* format;
        int tolerance;
    };
    // PNG, BMP and TGA keep the colours exactly and get no tolerance. JPEG is lossy even at
    // quality 100, so its blocks get some slack.
    const Case cases[] = {{"png", 0}, {"bmp", 0}, {"tga", 0}, {"jpg", 12}};
    testfiles::TempDir folder;
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    for (const Case& c : cases)
    {
        const std::string path = folder / (std::string("image.") + c.format);
        ASSERT_TRUE(SaveImage(c.format, path)) << c.format << ": " << SDL_GetError();
        const testfiles::Bytes bytes = testfiles::ReadFile(path);
        QCTexture* fromFile = r.LoadTextureFromFile(path.c_str());
        // From memory without a name: formats without a signature are found all the same.
        QCTexture* fromMemory = r.LoadTextureFromMemory(bytes.data(), bytes.size());
        for (QCTexture* t : {fromFile, fromMemory})
        {
            // Stops here on a failed load, before the size and colour checks report the default
            // texture's values as if they were the image's.
            ASSERT_NE(t, r.GetDefaultTexture()) << c.format;
            EXPECT_EQ(t->GetWidth(), kImageWidth) << c.format;
            EXPECT_EQ(t->GetHeight(), kImageHeight) << c.format;
            ExpectBlocks(screen, t, c.tolerance, c.format);
            EXPECT_EQ(r.ReleaseTexture(t), 1);
        }
    }
}

TEST(Texture, UndecodableImagesGiveTheDefaultTexture)
{
    testfiles::TempDir folder;
    testfiles::WriteFile(folder / "text.png", "this is not an image");
    testfiles::WriteFile(folder / "empty.bmp", "");
    SaveImage("png", folder / "whole.png");
    const testfiles::Bytes png = testfiles::ReadFile(folder / "whole.png");
    // The first half still begins with the PNG signature, so this case gets past format
    // recognition and fails on incomplete data, unlike text.png.
    testfiles::WriteFile(folder / "truncated.png", testfiles::Bytes(png.begin(), png.begin() + png.size() / 2));
    const char* names[] = {"text.png", "empty.bmp", "truncated.png", "missing.png"};

    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    for (const char* name : names)
    {
        const std::string path = folder / name;
        // GetCapturedStderr also ends the capture, so each pass starts a new one and sees the
        // message for its own file only.
        testing::internal::CaptureStderr();
        EXPECT_EQ(r.LoadTextureFromFile(path.c_str()), r.GetDefaultTexture()) << name;
        // Said once, on a line of its own (a decoding library may add its own line before it).
        const std::string said = "\n" + testing::internal::GetCapturedStderr();
        // The newline put in front lets a message on the very first line match like a later one.
        // The match starts at that newline, so the path ends at at + 1 + path.size(), and the
        // second search from there fails the test if the path is named again.
        const size_t at = said.find("\n" + path + ": ");
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(path, at + 1 + path.size()), std::string::npos) << said;
    }
    // One capture spans both memory loads, but only the first passes a name, so that is the
    // message searched for.
    testing::internal::CaptureStderr();
    const std::string junk = "GIF89a but no more";
    EXPECT_EQ(r.LoadTextureFromMemory(junk.data(), junk.size(), "gui/button.gif"), r.GetDefaultTexture());
    EXPECT_EQ(r.LoadTextureFromMemory(nullptr, 0), r.GetDefaultTexture());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("gui/button.gif: "), std::string::npos) << said;

    // The default texture is blank: drawing it leaves the background.
    ASSERT_EQ(r.BeginFrame(), 1);
    TestQuad(100, 100, 16, 16, 0xFFFFFFFFu).Draw(r, r.GetDefaultTexture(), kTexturedPoint);
    EXPECT_EQ(screen.Pixel(108, 108), 0x444444u);
    r.EndFrame();
}

TEST(Texture, ReleaseAnswersAndKeepsTheDefault)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    // Unlike a failed load, a refused size gives null instead of the default texture.
    EXPECT_EQ(r.CreateTexture(0, 4), nullptr);
    EXPECT_EQ(r.CreateTexture(4, -1), nullptr);
    // Null and the default texture are both refused with -1. The lines below then use the default
    // texture again to show that it survived the attempt.
    EXPECT_EQ(r.ReleaseTexture(nullptr), -1);
    EXPECT_EQ(r.ReleaseTexture(r.GetDefaultTexture()), -1);
    ASSERT_NE(r.GetDefaultTexture(), nullptr);
    EXPECT_EQ(r.GetDefaultTexture()->GetWidth(), 16);
    QCTexture* t = r.CreateTexture(3, 5);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWidth(), 3);
    EXPECT_EQ(t->GetHeight(), 5);
    EXPECT_EQ(r.ReleaseTexture(t), 1);
    // A second release of the same record is refused without touching it.
    EXPECT_EQ(r.ReleaseTexture(t), -1);
}

TEST(Texture, UploadPixelsReplacesTheImageAtTheNextBind)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    QCTexture* t = r.CreateTexture(2, 1);
    // Both texels have the same colour, so the sampled pixel does not depend on which of them it
    // falls in.
    const uint32_t red[2] = {0xFFFF0000u, 0xFFFF0000u};
    const uint32_t green[2] = {0xFF00FF00u, 0xFF00FF00u};
    t->UploadPixels(red);
    ASSERT_EQ(r.BeginFrame(), 1);
    TestQuad(100, 100, 20, 20, 0xFFFFFFFFu).Draw(r, t, kTexturedPoint);
    EXPECT_EQ(screen.Pixel(110, 110), 0xFF0000u);
    // Within the same frame: the new pixels show at the texture's next draw.
    t->UploadPixels(green);
    // Drawn 100 pixels to the right so that both quads stay readable: the first must keep its red
    // although its texture has since been given green pixels.
    TestQuad(200, 100, 20, 20, 0xFFFFFFFFu).Draw(r, t, kTexturedPoint);
    EXPECT_EQ(screen.Pixel(110, 110), 0xFF0000u);
    EXPECT_EQ(screen.Pixel(210, 110), 0x00FF00u);
    r.EndFrame();
    r.ReleaseTexture(t);
}

TEST(Texture, ASecondThreadMakesAndReleasesTexturesForTheMainThread)
{
    testfiles::TempDir folder;
    ASSERT_TRUE(SaveImage("png", folder / "image.png"));
    const testfiles::Bytes png = testfiles::ReadFile(folder / "image.png");
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();

    // Written by the loader thread and read here only after join(), which orders the accesses, so
    // these need no atomics or lock.
    QCTexture* loaded = nullptr;
    QCTexture* filled = nullptr;
    int loadedWidth = 0, loadedHeight = 0;
    std::thread loader(
        [&]
        {
            loaded = r.LoadTextureFromMemory(png.data(), png.size(), "image.png");
            loadedWidth = loaded->GetWidth();
            loadedHeight = loaded->GetHeight();
            filled = r.CreateTexture(4, 4);
            // This buffer is gone when the lambda returns, before the first draw. The cyan check
            // below therefore needs the texture to hold its own copy of the pixels.
            std::vector<uint32_t> pixels(16, 0xFF00FFFFu);
            filled->UploadPixels(pixels.data());
        });
    loader.join();
    // The size is known at once on the loading thread.
    EXPECT_EQ(loadedWidth, kImageWidth);
    EXPECT_EQ(loadedHeight, kImageHeight);
    ExpectBlocks(screen, loaded, 0, "loaded on a second thread");

    ASSERT_EQ(r.BeginFrame(), 1);
    TestQuad(300, 100, 20, 20, 0xFFFFFFFFu).Draw(r, filled, kTexturedPoint);
    EXPECT_EQ(screen.Pixel(310, 110), 0x00FFFFu);
    // Asks OpenGL which texture the draw just bound, to learn the device name behind filled. This
    // has to come before another draw binds something else.
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    r.EndFrame();
    ASSERT_TRUE(glIsTexture(static_cast<GLuint>(name)));

    // Released on the second thread: the device texture goes at the next frame on the main thread.
    std::thread releaser(
        [&]
        {
            EXPECT_EQ(r.ReleaseTexture(filled), 1);
            EXPECT_EQ(r.ReleaseTexture(loaded), 1);
        });
    releaser.join();
    // An OpenGL context is current on one thread at a time, so the releasing thread cannot delete
    // the device texture itself and the name is still valid here.
    EXPECT_TRUE(glIsTexture(static_cast<GLuint>(name)));
    ASSERT_EQ(r.BeginFrame(), 1);
    EXPECT_FALSE(glIsTexture(static_cast<GLuint>(name)));
    r.EndFrame();
}

TEST(Texture, TexturesComeAndGoOnAnotherThreadWhileFramesAreDrawn)
{
    RenderTestScreen screen;
    QCRenderer& r = screen.Renderer();
    std::atomic<bool> done(false);
    std::atomic<int> made(0);
    std::thread loader(
        [&]
        {
            std::vector<uint32_t> pixels(64 * 64, 0xFF808080u);
            for (int i = 0; i < 200; ++i)
            {
                QCTexture* t = r.CreateTexture(64, 64);
                t->UploadPixels(pixels.data());
                // Of the 200 textures, the 100 with even i are released at once and the 100 with
                // odd i stay alive and are counted.
                if (i % 2 == 0)
                    r.ReleaseTexture(t);
                else
                    made++;
            }
            done = true;
        });
    int frames = 0;
    // At least five frames are drawn even when the loader finishes first; otherwise drawing goes
    // on until it is done.
    while (!done || frames < 5)
    {
        ASSERT_EQ(r.BeginFrame(), 1);
        TestQuad(0, 0, 10, 10, 0xFFFFFFFFu).Draw(r, r.GetDefaultTexture(), kTexturedPoint);
        r.EndFrame();
        ++frames;
    }
    loader.join();
    EXPECT_EQ(made.load(), 100);
    // Starts after the join, so releases made after the loop's last BeginFrame are dealt with in
    // this frame.
    ASSERT_EQ(r.BeginFrame(), 1);
    EXPECT_EQ(r.EndFrame(), 0);
}
} // namespace
