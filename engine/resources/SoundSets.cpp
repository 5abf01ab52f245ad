/*
 * Keeps sounds in named groups and plays them singly or as playlists. Load builds the groups from
 * XML without fetching audio; LoadGroup then fetches the sounds, and until it has, an entry's
 * sound pointer is null and playing it does nothing. PlaySound and the playlists both go through
 * Start, which applies the group volume. Update drives all playlists from one shared period and
 * timer, so it has to run every frame.
 */
#include "engine/resources/SoundSets.h"

#include "engine/audio/Sound.h"
#include "engine/platform/Application.h"
#include "engine/platform/Globals.h"
#include "engine/resources/ResourceRepository.h"

#include <pugixml.hpp>

int32_t QCSoundSets::Load(const pugi::xml_node& element)
{
    for (pugi::xml_node groupNode = element.first_child(); groupNode; groupNode = groupNode.next_sibling())
    {
        if (groupNode.type() != pugi::node_element)
            continue;
        auto group = std::make_unique<Group>();
        for (pugi::xml_node soundNode = groupNode.first_child(); soundNode; soundNode = soundNode.next_sibling())
        {
            if (soundNode.type() != pugi::node_element)
                continue;
            auto entry = std::make_unique<Sound>();
            entry->name = soundNode.attribute("name").as_string();
            entry->path = soundNode.attribute("path").as_string();
            entry->streamed = soundNode.attribute("streamed").as_bool(false);
            entry->bufferCount = soundNode.attribute("cnt_buffers").as_int(0);
            entry->looped = soundNode.attribute("looped").as_bool(false);
            const std::string name = entry->name;
            // A repeated name within the group keeps only the last entry.
            group->sounds[name] = std::move(entry);
        }
        m_groups[groupNode.attribute("name").as_string()] = std::move(group);
    }
    return 1;
}

QCSoundSets::Group* QCSoundSets::Find(const std::string& name)
{
    return const_cast<Group*>(FindGroup(name));
}

const QCSoundSets::Group* QCSoundSets::FindGroup(const std::string& name) const
{
    auto found = m_groups.find(name);
    return found != m_groups.end() ? found->second.get() : nullptr;
}

int32_t QCSoundSets::LoadGroup(const std::string& name)
{
    Group* group = Find(name);
    if (!group)
        return 0;
    // Entries that already have a sound are skipped, so loading a group twice takes no second
    // reference and the single Release in UnloadGroup stays in balance. The result 1 means that
    // the group exists; a sound may still be null.
    for (auto& [soundName, entry] : group->sounds)
        if (!entry->sound && QEN::gRepository)
            entry->sound = QEN::gRepository->GetSound(entry->path, entry->bufferCount, entry->streamed);
    return 1;
}

int32_t QCSoundSets::UnloadGroup(const std::string& name)
{
    Group* group = Find(name);
    if (!group)
        return 0;
    for (auto& [soundName, entry] : group->sounds)
    {
        if (!entry->sound)
            continue;
        // One reference back; the next purge unloads it.
        if (QEN::gRepository)
            if (QCResource* resource = QEN::gRepository->FindByObject(entry->sound))
                resource->Release();
        // Cleared so that PlaySound answers -1 and a later LoadGroup fetches the sound anew.
        entry->sound = nullptr;
    }
    return 1;
}

int32_t QCSoundSets::SetGroupVolume(const std::string& name, float volume)
{
    Group* group = Find(name);
    if (!group)
        return -1;
    group->volume = volume;
    for (auto& [soundName, entry] : group->sounds)
        if (entry->sound && entry->sound->HasSource())
            entry->sound->SetGain(volume);
    return 1;
}

void QCSoundSets::Start(const Group& group, const Sound* entry)
{
    // At volume 0 the sound is not started at all, though PlaySound still answers 1.
    if (!entry || !entry->sound || group.volume <= 0.0f)
        return;
    entry->sound->Replay();
    if (entry->sound->HasSource())
        entry->sound->SetGain(group.volume);
}

int32_t QCSoundSets::PlaySound(const std::string& groupName, const std::string& soundName)
{
    Group* group = Find(groupName);
    if (!group)
        return -1;
    auto found = group->sounds.find(soundName);
    if (found == group->sounds.end() || !found->second->sound)
        return -1;
    Start(*group, found->second.get());
    return 1;
}

int32_t QCSoundSets::StartPlaylist(const std::string& groupName, float period)
{
    m_playlistMode = 1;
    Group* group = Find(groupName);
    if (!group)
        return -1;
    m_playlistPeriod = period;
    // The period and timer are shared: starting a second playlist also restarts the wait of the
    // first.
    m_playlistTimer = 0.0f;
    if (group->sounds.empty())
        return -1;
    group->current = group->sounds.begin();
    Start(*group, group->current->second.get());
    group->playing = 1;
    return 1;
}

void QCSoundSets::Update()
{
    if (!m_playlistMode)
        return;
    m_playlistTimer += QCApplication::FrameDelta;
    // With a period of 1.0 and frames of 0.4 the timer reads 0.4, 0.8, 1.2, so the check runs in
    // the third frame; the surplus 0.2 is dropped.
    if (m_playlistTimer < m_playlistPeriod)
        return;
    m_playlistTimer = 0.0f;
    for (auto& [groupName, group] : m_groups)
    {
        if (!group->playing || group->sounds.empty())
            continue;
        const Sound* current = group->current != group->sounds.end() ? group->current->second.get() : nullptr;
        if (current && current->sound && current->sound->GetPlayingFlag())
            continue;
        // The end test comes first because an end iterator must not be incremented. After the last
        // sound the list wraps to the first, so a group with one sound repeats it.
        if (group->current == group->sounds.end() || ++group->current == group->sounds.end())
            group->current = group->sounds.begin();
        Start(*group, group->current->second.get());
    }
}
