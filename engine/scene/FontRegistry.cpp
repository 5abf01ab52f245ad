/*
 * Builds one text mesh per named font from an XML list and hands them out by name. Load fetches
 * description and texture through the global repository, keeps the mesh and gives the description
 * back; the pointers from Find stay owned by the registry. ReleaseTextures gives the textures back
 * while the meshes remain.
 */
#include "engine/scene/FontRegistry.h"

#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/scene/TextMesh.h"

#include <pugixml.hpp>

QCFontRegistry::QCFontRegistry() = default;

QCFontRegistry::~QCFontRegistry() = default;

bool QCFontRegistry::Load(const pugi::xml_node& fonts)
{
    QCResourceRepository* repository = QEN::gRepository;
    if (repository == nullptr)
        return true;
    for (const pugi::xml_node& entry : fonts.children())
    {
        const std::string name = entry.attribute("name").value();
        const std::string texture = entry.attribute("texture").value();
        const std::string xml = entry.attribute("xml").value();
        // Tested before anything is fetched, so a skipped entry takes no reference. The first font
        // of a name wins.
        if (entry.type() != pugi::node_element || name.empty() || texture.empty() || xml.empty() ||
            m_fonts.count(name) != 0)
            continue;
        pugi::xml_document* document = repository->GetXmlDocument(xml);
        EnsureXmlLoaded(document, xml);
        auto font = std::make_unique<QCTextMesh>();
        font->Init(document, repository->GetTexture(texture), kFontMaxLength);
        repository->ReleaseXmlDocument(document);
        m_fonts.emplace(name, std::move(font));
    }
    return true;
}

QCTextMesh* QCFontRegistry::Find(const std::string& name) const
{
    auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : it->second.get();
}

int32_t QCFontRegistry::ReleaseTextures()
{
    QCResourceRepository* repository = QEN::gRepository;
    if (repository == nullptr)
        return 0;
    // Without a renderer this is null, and the meshes are left with no texture.
    QCTexture* fallback = QEN::gRenderer != nullptr ? QEN::gRenderer->GetDefaultTexture() : nullptr;
    for (auto& font : m_fonts)
    {
        repository->ReleaseTexture(font.second->GetTexture());
        // The purge below frees the page: a later draw must not reach it.
        font.second->SetTexture(fallback);
    }
    // Runs after the loop, once all meshes have let go of their pages.
    return repository->Purge();
}
