/*
 * Draws an image as the mouse pointer in place of the system's. Load sets up the sprite from an
 * XML description, ReloadTexture and ReleaseTexture pass on to it, and Draw places it at the
 * shared mouse position. Before a successful Load these three do nothing.
 */
#include "engine/scene/Cursor.h"

#include "engine/platform/Globals.h"
#include "engine/platform/MainWindow.h"
#include "engine/platform/Vector.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/scene/HotSpot.h"
#include "engine/scene/Quad.h"
#include "engine/scene/Sprite.h"

#include <pugixml.hpp>

// Defined here, where G_SPRITE is complete, because the header only declares it and the unique_ptr
// must be able to delete it.
QCCursor::QCCursor() = default;

QCCursor::~QCCursor() = default;

bool QCCursor::Load(const std::string& descriptionName)
{
    QCResourceRepository* repository = QEN::gRepository;
    pugi::xml_document* document = repository != nullptr ? repository->GetXmlDocument(descriptionName) : nullptr;
    if (document == nullptr)
        return false;
    // Copied, because the document holding the text is released below.
    const std::string file = document->document_element().child("file").text().get();
    if (!m_sprite)
        m_sprite = std::make_unique<QEN::G_SPRITE>(file);
    else
        m_sprite->SetTextureFile(file);
    // The image's top-left pixel is the pointer's tip; drawn unscaled at whole pixels, it is sampled texel
    // for pixel.
    m_sprite->SetHotSpot(HS_UL, 0.0f, 0.0f);
    m_sprite->renderState.SetFilter(QS_RENDER_STATE::FILTER_POINT);
    repository->ReleaseXmlDocument(document);
    return true;
}

void QCCursor::ReloadTexture()
{
    if (m_sprite)
        m_sprite->ReloadTexture();
}

void QCCursor::ReleaseTexture()
{
    if (m_sprite)
        m_sprite->ReleaseTexture();
}

void QCCursor::Draw()
{
    if (!m_enabled || !m_sprite || QEN::gMousePosition == nullptr)
        return;
    const QS_POINT mouse = *QEN::gMousePosition;
    QEN::DrawMeshAt(*m_sprite, static_cast<float>(mouse.x), static_cast<float>(mouse.y), 0.0f, 1.0f, 1.0f);
}

void QCCursor::SetEnabled(bool enabled)
{
    // Draw reads this flag and not the window's state, so without a window our pointer still
    // switches on and off.
    m_enabled = enabled;
    if (QEN::gMainWindow != nullptr)
        QEN::gMainWindow->SetCursorVisible(!enabled);
}
