// The game's own mouse pointer: an image whose top-left pixel is drawn at the mouse position.
#pragma once

#include <memory>
#include <string>

namespace QEN
{
class G_SPRITE;
}

class QCCursor
{
public:
    QCCursor();
    ~QCCursor();
    QCCursor(const QCCursor&) = delete;
    QCCursor& operator=(const QCCursor&) = delete;

    // The description's "file" names the image (taken by ReloadTexture); false when the repository has no
    // such document.
    bool Load(const std::string& descriptionName);
    void ReloadTexture();
    void ReleaseTexture();
    // When enabled and loaded: the image at the integer mouse position, unturned and unscaled.
    void Draw();
    // Our pointer on hides the system one, and off shows it again.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // Null until loaded.
    QEN::G_SPRITE* GetSprite() const { return m_sprite.get(); }

private:
    bool m_enabled = true;
    std::unique_ptr<QEN::G_SPRITE> m_sprite;
};
