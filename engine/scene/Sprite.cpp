/*
 * Keeps a four-vertex textured rectangle whose stored size, vertex positions and transform pivot
 * have to agree. Size changes move the right and bottom vertices and then go through SetHotSpot,
 * which derives the pivot from the vertices. Loading only records the file name; ReloadTexture
 * takes the repository texture, and ReleaseTexture or the destructor hands it back. Copies build
 * their own quad and take the texture again by name. The mouse test at the end relies on the same
 * vertex order.
 */
#include "Sprite.h"

#include "engine/platform/Globals.h"
#include "engine/platform/Text.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/Transform.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"

#include <pugixml.hpp>

#include <cmath>

namespace
{
QCTexture* DefaultTexture()
{
    return QEN::gRenderer != nullptr ? QEN::gRenderer->GetDefaultTexture() : nullptr;
}

bool IsRealTexture(const QCTexture* texture)
{
    return texture != nullptr && texture != DefaultTexture();
}

// The text of a child element, or null when there is no such child.
const char* ChildText(const pugi::xml_node& element, const char* name)
{
    pugi::xml_node child = element.child(name);
    return child ? child.text().get() : nullptr;
}
} // namespace

namespace QEN
{
G_SPRITE::G_SPRITE() : m_size(-1.0f, -1.0f)
{
    renderState = QS_RENDER_STATE(kQuadRenderState);
    // Created before SetTexture, because that call ends in SetHotSpot, which skips the pivot when
    // there is no transform.
    transform = new QS_TRANSFORM3();
    SetTexture(DefaultTexture());
}

G_SPRITE::G_SPRITE(const std::string& fileName) : G_SPRITE()
{
    m_fileName = fileName;
}

G_SPRITE::G_SPRITE(const pugi::xml_node& element) : G_SPRITE()
{
    Load(element);
}

// The base starts empty instead of being copied, since the mesh's vertex pointer has to refer to
// this object's own m_quad. A real texture is requested again, so each sprite has its own one to
// give back.
G_SPRITE::G_SPRITE(const G_SPRITE& other) : QC_MESH()
{
    CopyFrom(other);
    if (IsRealTexture(other.texture) && !m_fileName.empty() && gRepository != nullptr)
        SetTexture(gRepository->GetTexture(m_fileName));
}

G_SPRITE& G_SPRITE::operator=(const G_SPRITE& other)
{
    if (this == &other)
        return *this;
    // The old texture goes back first: CopyFrom binds the default texture over it, and the pointer
    // would be lost unreturned.
    ReleaseTexture();
    FreeParts();
    CopyFrom(other);
    if (IsRealTexture(other.texture))
        ReloadTexture();
    return *this;
}

G_SPRITE::~G_SPRITE()
{
    if (HasRealTexture() && gRepository != nullptr)
        gRepository->ReleaseTexture(texture);
    FreeParts();
}

void G_SPRITE::FreeParts()
{
    if (m_ownsTransform)
        delete transform;
    transform = nullptr;
    m_ownsTransform = false;
    SetVertices(nullptr, 0);
    SetIndices(nullptr, 0);
    m_quadBuilt = false;
}

void G_SPRITE::CopyFrom(const G_SPRITE& other)
{
    renderState = other.renderState;
    m_fileName = other.m_fileName;
    m_size = other.m_size;
    m_hotSpot = other.m_hotSpot;
    if (other.m_ownsTransform && other.transform != nullptr)
    {
        transform = new QS_TRANSFORM3(*other.transform);
        m_ownsTransform = true;
    }
    else
    {
        transform = other.transform;
        m_ownsTransform = false;
    }
    // Makes SetTexture rebuild the quad from the copied size and apply the copied hot spot without
    // an offset. The default texture stays bound until the caller takes the real one.
    m_quadBuilt = false;
    SetTexture(DefaultTexture());
}

void G_SPRITE::BuildQuad()
{
    const float w = m_size.x;
    const float h = m_size.y;
    for (QS_VERTEX& v : m_quad)
        v = QS_VERTEX();
    m_quad[0].SetPosition(0.0f, 0.0f, 0.0f);
    m_quad[1].SetPosition(w, 0.0f, 0.0f);
    m_quad[2].SetPosition(w, h, 0.0f);
    m_quad[3].SetPosition(0.0f, h, 0.0f);
    m_quad[0].SetTexCoords(0.0f, 0.0f);
    m_quad[1].SetTexCoords(1.0f, 0.0f);
    m_quad[2].SetTexCoords(1.0f, 1.0f);
    m_quad[3].SetTexCoords(0.0f, 1.0f);
    for (QS_VERTEX& v : m_quad)
        v.SetColor(QS_COLOR(0xFFFFFFFFu));
    SetVertices(m_quad, 4);
    SetIndices(GetQuadIndices(), 6);
    m_quadBuilt = true;
}

bool G_SPRITE::HasRealTexture() const
{
    return IsRealTexture(texture);
}

// Does not give the former texture back to the repository; a caller replacing a real one has to
// release it first.
void G_SPRITE::SetTexture(QCTexture* newTexture)
{
    texture = newTexture;
    if (!m_quadBuilt)
        BuildQuad();
    // One unset side is enough to replace both: with a 64 x 32 texture, (-1, -1) and (100, -1)
    // both become (64, 32). The vertices move before SetHotSpot because the pivot is measured from
    // them.
    if (IsRealTexture(newTexture) && (m_size.x == -1.0f || m_size.y == -1.0f))
    {
        m_size.Set(static_cast<float>(newTexture->GetWidth()), static_cast<float>(newTexture->GetHeight()));
        m_quad[1].x = m_quad[2].x = m_quad[0].x + m_size.x;
        m_quad[2].y = m_quad[3].y = m_quad[0].y + m_size.y;
    }
    SetHotSpot(m_hotSpot, 0.0f, 0.0f);
}

void G_SPRITE::ReloadTexture()
{
    if (HasRealTexture() || m_fileName.empty() || gRepository == nullptr)
        return;
    SetTexture(gRepository->GetTexture(m_fileName));
}

void G_SPRITE::ReleaseTexture()
{
    if (!HasRealTexture())
        return;
    if (gRepository != nullptr)
        gRepository->ReleaseTexture(texture);
    SetTexture(DefaultTexture());
}

void G_SPRITE::SetTextureFile(const std::string& name)
{
    if (HasRealTexture())
    {
        // ReloadTexture does nothing while a real texture is bound, so the release comes first,
        // and the name has to change before the reload looks it up.
        ReleaseTexture();
        m_fileName = name;
        ReloadTexture();
    }
    else
    {
        m_fileName = name;
    }
}

float G_SPRITE::QuadWidth() const
{
    return m_quad[1].x - m_quad[0].x;
}

float G_SPRITE::QuadHeight() const
{
    return m_quad[2].y - m_quad[0].y;
}

// The code is stored even when no pivot can be set, so later size or texture changes can apply it.
// They pass no offset, so a (dx, dy) given here lasts only until the next such change.
void G_SPRITE::SetHotSpot(int32_t code, float dx, float dy)
{
    m_hotSpot = code;
    QS_VECTOR2 point;
    if (transform == nullptr || !GetHotSpotPoint(code, QuadWidth(), QuadHeight(), point))
        return;
    transform->SetHotSpot(point.x + dx, point.y + dy, transform->hotSpot.z);
}

void G_SPRITE::SetSize(float width, float height)
{
    m_size.Set(width, height);
    m_quad[1].x = m_quad[2].x = m_quad[0].x + width;
    m_quad[2].y = m_quad[3].y = m_quad[0].y + height;
    SetHotSpot(m_hotSpot, 0.0f, 0.0f);
}

void G_SPRITE::SetWidth(float width)
{
    m_size.x = width;
    m_quad[1].x = m_quad[2].x = m_quad[0].x + width;
    SetHotSpot(m_hotSpot, 0.0f, 0.0f);
}

void G_SPRITE::SetAlpha(float alpha)
{
    const uint8_t byte = AlphaToByte(alpha);
    for (QS_VERTEX& v : m_quad)
        v.color.a = byte;
}

void G_SPRITE::SetTexel(float u1, float v1, float u2, float v2)
{
    m_quad[0].SetTexCoords(u1, v1);
    m_quad[1].SetTexCoords(u2, v1);
    m_quad[2].SetTexCoords(u2, v2);
    m_quad[3].SetTexCoords(u1, v2);
}

void G_SPRITE::SetTexel(const QS_VECTOR2& topLeft, const QS_VECTOR2& bottomRight)
{
    SetTexel(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void G_SPRITE::GetTexel(QS_VECTOR2& topLeft, QS_VECTOR2& bottomRight) const
{
    topLeft.Set(m_quad[0].u, m_quad[0].v);
    bottomRight.Set(m_quad[2].u, m_quad[2].v);
}

void G_SPRITE::SetTexelCell(int32_t cols, int32_t rows, int32_t index)
{
    // A grid of 0 (a data mistake) counts as one cell.
    cols = cols < 1 ? 1 : cols;
    rows = rows < 1 ? 1 : rows;
    // In a 4 x 2 sheet, index 5 is column 1, row 1: u runs from 0.25 to 0.5 and v from 0.5 to 1.
    // The index is not wrapped, so callers keep it below cols * rows.
    const float u1 = static_cast<float>(index % cols) / static_cast<float>(cols);
    const float v1 = static_cast<float>(index / cols) / static_cast<float>(rows);
    SetTexel(u1, v1, u1 + 1.0f / static_cast<float>(cols), v1 + 1.0f / static_cast<float>(rows));
}

void G_SPRITE::FitTexelToSize()
{
    if (texture == nullptr || texture->GetWidth() <= 0 || texture->GetHeight() <= 0)
        return;
    // A 256.5 x 128 quad over a 64 x 64 texture gets u up to 4 and v up to 2, the fraction being
    // dropped first.
    const float w = std::trunc(QuadWidth());
    const float h = std::trunc(QuadHeight());
    SetTexel(0.0f, 0.0f, w / static_cast<float>(texture->GetWidth()), h / static_cast<float>(texture->GetHeight()));
}

void G_SPRITE::SetTransform(QS_TRANSFORM3* newTransform)
{
    if (newTransform == transform)
    {
        // Handing the sprite its own transform keeps it alive; the sprite just stops owning it.
        m_ownsTransform = false;
        return;
    }
    if (m_ownsTransform)
        delete transform;
    // The caller has to keep this transform alive while the sprite uses it. Its pivot stays as
    // given until the next hot spot, size or texture change.
    transform = newTransform;
    m_ownsTransform = false;
}

void G_SPRITE::Draw()
{
    DrawMeshAbsolute(*this);
}

bool G_SPRITE::Load(const pugi::xml_node& element)
{
    if (element.empty())
        return false;

    // A missing TEXTURE attribute reads as an empty string, so an element that names no file
    // clears the former name.
    if (const char* file = ChildText(element, "FILE"))
        m_fileName = file;
    else
        m_fileName = element.attribute("TEXTURE").as_string();

    if (const char* name = ChildText(element, "HOT_SPOT"))
        SetHotSpot(ParseHotSpot(name), 0.0f, 0.0f);
    if (const char* text = ChildText(element, "POS"))
    {
        if (transform != nullptr)
        {
            QS_VECTOR2 position = transform->GetPosition2D();
            position.Parse(text);
            transform->SetPosition(position.x, position.y, 0.0f);
        }
    }
    if (const char* text = ChildText(element, "TRANSFORM"))
    {
        if (transform != nullptr)
            transform->Parse(text);
    }
    if (const char* text = ChildText(element, "SIZE"))
    {
        // Once neither side is -1, SetTexture no longer adopts the texture's pixel size.
        QS_VECTOR2 size = m_size;
        size.Parse(text);
        SetSize(size);
    }
    if (const char* text = ChildText(element, "COLOR"))
    {
        QS_COLOR color = GetColor();
        color.Parse(text);
        SetColor(color);
    }
    if (const char* text = ChildText(element, "TEXEL"))
    {
        // Fewer than four pieces collapse the coordinates to (0, 0), so the whole quad samples one
        // point.
        std::deque<std::string> pieces = SplitString(text, ' ', true);
        if (pieces.size() < 4)
            SetTexel(0.0f, 0.0f, 0.0f, 0.0f);
        else
            SetTexel(StringToFloat(pieces[0]), StringToFloat(pieces[1]), StringToFloat(pieces[2]),
                     StringToFloat(pieces[3]));
    }
    return true;
}
} // namespace QEN

bool IsMouseOverMesh(const QEN::QC_MESH* mesh)
{
    if (mesh == nullptr || mesh->vertices == nullptr || mesh->vertexCount < 3 || mesh->transform == nullptr ||
        QEN::gMousePosition == nullptr)
        return false;
    const QS_TRANSFORM3 absolute = mesh->transform->GetAbsolute();
    // A mesh 64 wide at absolute x 100 is hit from 68 to 132, wherever its pivot lies.
    const float halfWidth = (mesh->vertices[1].x - mesh->vertices[0].x) / 2.0f;
    const float halfHeight = (mesh->vertices[2].y - mesh->vertices[0].y) / 2.0f;
    const float mx = static_cast<float>(QEN::gMousePosition->x);
    const float my = static_cast<float>(QEN::gMousePosition->y);
    return mx >= absolute.position.x - halfWidth && mx <= absolute.position.x + halfWidth &&
           my >= absolute.position.y - halfHeight && my <= absolute.position.y + halfHeight;
}
