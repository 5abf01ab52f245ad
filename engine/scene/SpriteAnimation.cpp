/*
 * Steps through the cells of a texture grid by changing the sprite's texture coordinates. Play
 * picks the starting cell and direction; Update then counts down the delay, gathers frame time and
 * moves m_current by m_step, while the flags decide whether an end cell wraps, turns round or
 * stops. SetGrid fixes the cell size and SetFrame maps a frame number to a cell, so a new grid
 * reaches the texture coordinates only at the next SetFrame.
 */
#include "SpriteAnimation.h"

#include "engine/platform/Application.h"
#include "engine/platform/Text.h"
#include "engine/render/Texture.h"

#include <pugixml.hpp>

#include <utility>

namespace QEN
{
G_ANIMATION::G_ANIMATION()
{
    Reset();
}

G_ANIMATION::G_ANIMATION(const G_ANIMATION& other) : G_SPRITE(other)
{
    CopyState(other);
    ShowCopiedFrame(other);
}

G_ANIMATION& G_ANIMATION::operator=(const G_ANIMATION& other)
{
    if (this == &other)
        return *this;
    // The state first, so the sprite's texture reload applies the source's grid.
    CopyState(other);
    G_SPRITE::operator=(other);
    ShowCopiedFrame(other);
    return *this;
}

void G_ANIMATION::CopyState(const G_ANIMATION& other)
{
    // m_accumulator is left out because SetFrame clears it; ShowCopiedFrame restores it
    // afterwards.
    m_reverese = other.m_reverese;
    m_pingPong = other.m_pingPong;
    m_loop = other.m_loop;
    m_flip = other.m_flip;
    m_playing = other.m_playing;
    m_grid = other.m_grid;
    m_current = other.m_current;
    m_frameCount = other.m_frameCount;
    m_step = other.m_step;
    m_speed = other.m_speed;
    m_startDelay = other.m_startDelay;
    m_cellWidth = other.m_cellWidth;
    m_cellHeight = other.m_cellHeight;
}

void G_ANIMATION::ShowCopiedFrame(const G_ANIMATION& other)
{
    // The sprite copy starts with full texture coordinates: show the copied cell again.
    SetFrame(other.m_current);
    m_accumulator = other.m_accumulator;
}

void G_ANIMATION::Reset()
{
    m_reverese = true;
    m_pingPong = false;
    m_loop = true;
    m_flip = false;
    m_playing = false;
    m_grid = QS_POINT(1, 1);
    m_current = 0;
    m_frameCount = 1;
    m_step = 1;
    m_speed = 1.0f;
    m_accumulator = 0.0f;
    m_startDelay = 0.0f;
    m_cellWidth = 1.0f;
    m_cellHeight = 1.0f;
    renderState.value &= ~QS_RENDER_STATE::ADDRESS_MASK;
    // Comes last, since it divides by the frame count and grid columns set above.
    SetFrame(0);
}

bool G_ANIMATION::Load(const pugi::xml_node& element)
{
    if (!G_SPRITE::Load(element))
        return false;
    pugi::xml_node animation = element.child("ANIMATION");
    if (!animation)
        return false;
    if (pugi::xml_attribute a = animation.attribute("loop"))
        m_loop = a.as_bool();
    if (pugi::xml_attribute a = animation.attribute("flip"))
        m_flip = a.as_bool();
    if (pugi::xml_attribute a = animation.attribute("ping_pong"))
        m_pingPong = a.as_bool();
    if (pugi::xml_attribute a = animation.attribute("reverese"))
        m_reverese = a.as_bool();
    if (pugi::xml_attribute a = animation.attribute("grid"))
    {
        QS_POINT grid = m_grid;
        grid.Parse(a.as_string());
        SetGrid(grid.x, grid.y);
    }
    if (pugi::xml_attribute a = animation.attribute("frames"))
        SetFrameCount(StringToInt(a.as_string()));
    if (pugi::xml_attribute a = animation.attribute("fps"))
        m_speed = StringToFloat(a.as_string());
    // Grid, frame count and flip all feed the texture coordinates, so the frame is shown only
    // after they are read.
    SetFrame(m_current);
    return true;
}

void G_ANIMATION::ReloadTexture()
{
    G_SPRITE::ReloadTexture();
    // Until now the cell size may have come from the default texture's dimensions.
    SetGrid(m_grid.x, m_grid.y);
}

void G_ANIMATION::SetGrid(int32_t cols, int32_t rows)
{
    // A grid of 0 or less (a data mistake) counts as one cell.
    m_grid = QS_POINT(cols < 1 ? 1 : cols, rows < 1 ? 1 : rows);
    m_cellWidth = 1.0f / static_cast<float>(m_grid.x);
    m_cellHeight = 1.0f / static_cast<float>(m_grid.y);
    // A 256 x 128 texture with a 4 x 2 grid gives 64 x 64 cells; integer division drops any
    // remainder. A 1 x 1 grid leaves the sprite's own size alone.
    if ((m_grid.x != 1 || m_grid.y != 1) && texture != nullptr)
        SetSize(static_cast<float>(texture->GetWidth() / m_grid.x),
                static_cast<float>(texture->GetHeight() / m_grid.y));
}

void G_ANIMATION::SetFrameCount(int32_t count)
{
    m_frameCount = count < 1 ? 1 : count;
}

void G_ANIMATION::SetFrame(int32_t frame)
{
    // Wraps both ways: with 6 frames, -1 becomes 5. In a 4 x 2 grid that is column 1, row 1, so u
    // runs from 0.25 to 0.5 and v from 0.5 to 1.
    m_current = frame % m_frameCount;
    if (m_current < 0)
        m_current += m_frameCount;
    m_accumulator = 0.0f;
    const int32_t column = m_current % m_grid.x;
    const int32_t row = m_current / m_grid.x;
    float u1 = static_cast<float>(column) * m_cellWidth;
    float u2 = static_cast<float>(column + 1) * m_cellWidth;
    const float v1 = static_cast<float>(row) * m_cellHeight;
    const float v2 = static_cast<float>(row + 1) * m_cellHeight;
    if (m_flip)
        std::swap(u1, u2);
    SetTexel(u1, v1, u2, v2);
}

void G_ANIMATION::Play(float delay)
{
    m_playing = true;
    m_startDelay = delay;
    if (m_reverese)
    {
        m_step = 1;
        SetFrame(0);
    }
    else
    {
        m_step = -1;
        SetFrame(m_frameCount - 1);
    }
}

bool G_ANIMATION::Update()
{
    const float dt = QCApplication::FrameDelta;
    if (!m_playing || dt == 0.0f)
        return false;
    if (m_startDelay > 0.0f)
    {
        // The call that uses up the delay goes on to count its whole dt as animation time.
        m_startDelay -= dt;
        if (m_startDelay > 0.0f)
            return false;
    }
    // At 10 fps and 0.016 s per call the sum passes 1 on the seventh call (1.12), and SetFrame
    // then restarts it at 0.
    m_accumulator += m_speed * dt;
    if (m_accumulator <= 1.0f)
        return false;

    // Shows the current cell and drops the remainder: at most one cell per frame.
    SetFrame(m_current);
    const int32_t oldStep = m_step;
    // From here m_current names the cell for the next step, not the one just shown.
    m_current += m_step;
    const int32_t last = m_frameCount - 1;
    if (m_current > last)
    {
        if (m_pingPong && (m_loop || m_reverese))
        {
            // Turns without showing the end cell twice: with 4 frames, m_current reaches 4 and
            // becomes 4 - 2 = 2.
            m_step = -oldStep;
            m_current -= 2 * oldStep;
        }
        else if (m_loop && m_reverese)
            m_current = 0;
        else if (!m_loop && (m_pingPong || m_reverese))
            m_playing = false;
    }
    else if (m_current < 0)
    {
        if (m_loop && m_pingPong)
        {
            m_step = -m_step;
            m_current = 1;
        }
        else if (m_loop && !m_reverese)
            m_current = last;
        else if (!m_loop && m_pingPong && m_reverese)
        {
            // A forward ping-pong played once ends here, when the way back has passed cell 0.
            if (m_step == -1)
                m_playing = false;
        }
        else if (!m_loop && m_pingPong)
        {
            // A backward ping-pong played once turns here to cell 1 and stops after the last cell,
            // in the branch above.
            m_step = -oldStep;
            m_current -= 2 * oldStep;
        }
        else if (!m_loop && !m_reverese)
            m_playing = false;
    }
    return true;
}
} // namespace QEN
