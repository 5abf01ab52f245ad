/*
 * Gives the drawing tests a real OpenGL window with a renderer on it, pixel read-back and
 * ready-made quads. The constructor starts SDL once per process, opens the window and starts the
 * renderer on it; the outcome stays in initResult for a test to check.
 */
#include "RenderTestScreen.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

RenderTestScreen::RenderTestScreen(int width, int height) : initResult(0), mWindow(nullptr), mHeight(height)
{
    static const bool videoReady = SDL_Init(SDL_INIT_VIDEO) == 0;
    EXPECT_TRUE(videoReady) << SDL_GetError();
    // SDL applies these attributes to windows created afterwards, so they must come before
    // SDL_CreateWindow().
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    mWindow = SDL_CreateWindow("render test", 0, 0, width, height, SDL_WINDOW_OPENGL);
    EXPECT_NE(mWindow, nullptr) << SDL_GetError();
    mRenderer.reset(new QCRenderer());
    initResult = mRenderer->Init(mWindow, 0.0f);
}

RenderTestScreen::~RenderTestScreen()
{
    // The renderer goes first, while the window it was started on still exists.
    mRenderer.reset();
    if (mWindow != nullptr)
        SDL_DestroyWindow(mWindow);
}

uint32_t RenderTestScreen::Pixel(int x, int y)
{
    mRenderer->Flush();
    glFinish();
    uint32_t argb = 0;
    glReadBuffer(GL_BACK);
    // OpenGL counts rows from the bottom: in a 768-pixel window y = 0 reads row 767. BGRA in
    // reversed packing yields 0xAARRGGBB.
    glReadPixels(x, mHeight - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &argb);
    return argb & 0x00FFFFFFu;
}

TestQuad::TestQuad(float x, float y, float w, float h, uint32_t argb, float u0, float v0, float u1, float v1)
{
    vertices[0].SetPosition(x, y, 0.0f);
    vertices[1].SetPosition(x + w, y, 0.0f);
    vertices[2].SetPosition(x + w, y + h, 0.0f);
    vertices[3].SetPosition(x, y + h, 0.0f);
    vertices[0].SetTexCoords(u0, v0);
    vertices[1].SetTexCoords(u1, v0);
    vertices[2].SetTexCoords(u1, v1);
    vertices[3].SetTexCoords(u0, v1);
    for (QS_VERTEX& v : vertices)
        v.SetColor(argb);
    const uint16_t list[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        indices[i] = list[i];
}

void TestQuad::Draw(QCRenderer& renderer, QCTexture* texture, uint32_t state) const
{
    renderer.DrawPrimitives(vertices, texture, QS_RENDER_STATE(state), 4, indices, 6);
}

bool NearColor(uint32_t actual, uint32_t expected, int tolerance)
{
    // Shifts 0, 8 and 16 cover blue, green and red; alpha is not compared.
    for (int shift = 0; shift <= 16; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return false;
    }
    return true;
}
