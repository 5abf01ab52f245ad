// The game's fonts, loaded once from the fonts list and handed out by name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QCTextMesh;

namespace pugi
{
class xml_node;
}

class QCFontRegistry
{
public:
    QCFontRegistry();
    ~QCFontRegistry();
    QCFontRegistry(const QCFontRegistry&) = delete;
    QCFontRegistry& operator=(const QCFontRegistry&) = delete;

    // Each child with non-empty "name", "texture" and "xml" whose name is new: the description and the
    // texture from the repository make a text mesh of up to 600 characters. A missing or broken description
    // ends the program. True.
    bool Load(const pugi::xml_node& fonts);
    // Exactly that name, or null.
    QCTextMesh* Find(const std::string& name) const;
    // Gives every font's texture back and purges the repository; the number of resources freed. The fonts
    // keep the renderer's default texture afterwards.
    int32_t ReleaseTextures();
    size_t GetCount() const { return m_fonts.size(); }

    static constexpr int32_t kFontMaxLength = 600;

private:
    std::map<std::string, std::unique_ptr<QCTextMesh>> m_fonts;
};
