// A sprite whose texture is a grid of equal cells, shown one at a time: once, in a loop or back and forth.
#pragma once

#include "engine/scene/Sprite.h"

namespace QEN
{
class G_ANIMATION : public G_SPRITE
{
public:
    // A default sprite, then Reset.
    G_ANIMATION();
    // The sprite's copy, the play state and the shown cell.
    G_ANIMATION(const G_ANIMATION& other);
    G_ANIMATION& operator=(const G_ANIMATION& other);
    ~G_ANIMATION() override = default;

    // The sprite part (false ends here), then the child "ANIMATION" (absent: false) with the optional
    // attributes loop, flip, ping_pong, reverese, grid, frames and fps; then shows the current frame.
    bool Load(const pugi::xml_node& element) override;
    // The sprite's texture, then the grid again so the cell size follows the real texture.
    void ReloadTexture() override;

    // Defaults (forward, loop, 1 x 1 grid, one frame, 1 fps, stopped), then frame 0.
    void Reset();
    // Counts below 1 are taken as 1. Not 1 x 1: size := texture size div grid, in whole pixels.
    void SetGrid(int32_t cols, int32_t rows);
    // current := frame mod frame count; shows its cell (mirrored with flip); the accumulator restarts.
    void SetFrame(int32_t frame);
    // Forward from the first cell, or (reverese clear) backward from the last, after the delay.
    void Play(float delay);
    // The shown cell stays.
    void Stop() { m_playing = false; }
    // Once per frame with the frame delta: true when a cell was shown this call.
    bool Update();

    void SetLoop(bool loop) { m_loop = loop; }
    void SetPingPong(bool pingPong) { m_pingPong = pingPong; }
    // True plays from the first cell forward, false from the last backward.
    void SetReverese(bool forward) { m_reverese = forward; }
    void SetFlip(bool flip) { m_flip = flip; }
    // Counts below 1 are taken as 1.
    void SetFrameCount(int32_t count);
    // Frames per second.
    void SetSpeed(float fps) { m_speed = fps; }

    bool IsLoop() const { return m_loop; }
    bool IsPingPong() const { return m_pingPong; }
    bool IsReverese() const { return m_reverese; }
    bool IsFlip() const { return m_flip; }
    bool IsPlaying() const { return m_playing; }
    QS_POINT GetGrid() const { return m_grid; }
    int32_t GetFrame() const { return m_current; }
    int32_t GetFrameCount() const { return m_frameCount; }
    int32_t GetStep() const { return m_step; }
    float GetSpeed() const { return m_speed; }
    float GetAccumulator() const { return m_accumulator; }
    float GetStartDelay() const { return m_startDelay; }

private:
    void CopyState(const G_ANIMATION& other);
    void ShowCopiedFrame(const G_ANIMATION& other);

    bool m_reverese = true;
    bool m_pingPong = false;
    bool m_loop = true;
    bool m_flip = false;
    bool m_playing = false;
    QS_POINT m_grid{1, 1};
    int32_t m_current = 0;
    int32_t m_frameCount = 1;
    int32_t m_step = 1;
    float m_speed = 1.0f;
    float m_accumulator = 0.0f;
    float m_startDelay = 0.0f;
    float m_cellWidth = 1.0f;
    float m_cellHeight = 1.0f;
};
} // namespace QEN
