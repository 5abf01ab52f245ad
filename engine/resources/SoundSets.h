// The game's sounds in named groups read from "sound.xml": group volumes, playing by name and playlists.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class QCSound;

namespace pugi
{
class xml_node;
}

class QCSoundSets
{
public:
    struct Sound
    {
        std::string name;
        // The resource name of the Ogg Vorbis data.
        std::string path;
        bool looped = false;
        // Decoded whole when loaded; otherwise decoded in chunks while it plays.
        bool streamed = false;
        int32_t bufferCount = 0;
        // Null until the group is loaded, or when the resource is missing or not Ogg Vorbis.
        QCSound* sound = nullptr;
    };

    struct Group
    {
        using SoundMap = std::map<std::string, std::unique_ptr<Sound>>;

        Group() : current(sounds.end()) {}

        SoundMap sounds;
        float volume = 1.0f;
        uint8_t playing = 0;
        // The playlist's position; sounds.end() before the playlist starts.
        SoundMap::iterator current;
    };

    QCSoundSets() = default;
    QCSoundSets(const QCSoundSets&) = delete;
    QCSoundSets& operator=(const QCSoundSets&) = delete;

    // Every child element is a group, every grandchild a sound; a later group of the same name replaces one.
    int32_t Load(const pugi::xml_node& element);
    // Fetches the group's sounds from the global repository: 1, or 0 without such a group.
    int32_t LoadGroup(const std::string& name);
    // Gives one reference of each loaded sound back to the repository: 1, or 0 without such a group.
    int32_t UnloadGroup(const std::string& name);
    // Stores the volume and applies it to the sounds that hold a source: 1, or -1 without such a group.
    int32_t SetGroupVolume(const std::string& name, float volume);
    // Restarts the sound from the beginning: 1, or -1 when the group or the sound is missing or not loaded.
    int32_t PlaySound(const std::string& group, const std::string& sound);
    // Plays the group's sounds one after another in name order, checking every period seconds: 1, or -1 when
    // there is no such group or it is empty.
    int32_t StartPlaylist(const std::string& group, float period);
    // Once per rendered frame: moves each playing playlist on when its sound has finished.
    void Update();

    const Group* FindGroup(const std::string& name) const;
    bool IsPlaylistMode() const { return m_playlistMode != 0; }
    float GetPlaylistPeriod() const { return m_playlistPeriod; }

private:
    Group* Find(const std::string& name);
    static void Start(const Group& group, const Sound* entry);

    std::map<std::string, std::unique_ptr<Group>> m_groups;
    uint8_t m_playlistMode = 0;
    float m_playlistPeriod = 1.0f;
    float m_playlistTimer = 0.0f;
};
