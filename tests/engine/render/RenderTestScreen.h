// Test window with a renderer on it, pixel read-back and a quad builder for the drawing tests.
#pragma once

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <memory>

struct SDL_Window;

class RenderTestScreen
{
public:
    // An OpenGL window of the given size; the renderer starts at 1024 x 768 windowed.
    explicit RenderTestScreen(int width = 1024, int height = 768);
    ~RenderTestScreen();

    QCRenderer& Renderer() { return *mRenderer; }
    SDL_Window* Window() { return mWindow; }
    int initResult;

    // Flushes the batch and reads one pixel of the back buffer (origin top-left) as 0x00RRGGBB.
    uint32_t Pixel(int x, int y);

private:
    SDL_Window* mWindow;
    int mHeight;
    std::unique_ptr<QCRenderer> mRenderer;
};

// Four vertices and six indices of an axis-aligned rectangle with texture coordinates (u0, v0)-(u1, v1).
struct TestQuad
{
    QS_VERTEX vertices[4];
    uint16_t indices[6];

    TestQuad(float x, float y, float w, float h, uint32_t argb, float u0 = 0.0f, float v0 = 0.0f, float u1 = 1.0f,
             float v1 = 1.0f);

    void Draw(QCRenderer& renderer, QCTexture* texture, uint32_t state) const;
};

// True when every colour channel of two 0x..RRGGBB values differs by at most tolerance.
bool NearColor(uint32_t actual, uint32_t expected, int tolerance = 2);
