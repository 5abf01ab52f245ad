/*
 * Keeps the state of one resource record: what is loaded, how it is freed and how many references
 * it has. Release only lowers the count; Unload frees the object once the count is below 1 and
 * leaves a record that can be loaded again. A group owns its records by name and passes purges and
 * removal requests on to them. Nothing here takes a lock, so callers must hold the repository's.
 */
#include "engine/resources/Resource.h"

#include "engine/audio/Sound.h"
#include "engine/audio/SoundManager.h"
#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"

#include <pugixml.hpp>

namespace
{
// The sound goes first: the sound thread reads its bytes until it is off the manager's list.
void DeleteSound(QCSound* sound)
{
    QCSoundManager* manager = QCSoundManager::GetInstance();
    // The sound is deleted here only when no manager exists or RemoveSound answers something other
    // than 1; after a 1 the pointer is not touched again.
    if (!manager || manager->RemoveSound(sound) != 1)
        delete sound;
}

void FreeLoadedObject(QCResource& resource)
{
    switch (resource.kind)
    {
    case QCResource::KindTexture:
        if (QEN::gRenderer)
            QEN::gRenderer->ReleaseTexture(static_cast<QCTexture*>(resource.data));
        break;
    case QCResource::KindSound:
        DeleteSound(static_cast<QCSound*>(resource.data));
        break;
    case QCResource::KindXmlDocument:
        delete static_cast<pugi::xml_document*>(resource.data);
        break;
    default:
        break;
    }
    // Comes after the switch because a sound reads from these bytes until it is gone. Swapping
    // with an empty vector gives the memory back, which clear() would not do.
    std::vector<unsigned char>().swap(resource.bytes);
}
} // namespace

QCResource::~QCResource()
{
    // At shutdown the renderer is gone before the repository and has freed its textures itself.
    if (!loaded)
        return;
    if (kind == KindXmlDocument)
        delete static_cast<pugi::xml_document*>(data);
    else if (kind == KindSound)
        DeleteSound(static_cast<QCSound*>(data));
}

QCResource* CreateResource(const std::string& entryName)
{
    return new QCResource(entryName);
}

bool QCResource::Release()
{
    --referenceCount;
    return referenceCount < 1;
}

bool QCResource::RequestRelease()
{
    releaseRequested = true;
    return !loaded;
}

bool QCResource::Unload()
{
    if (referenceCount >= 1)
        return false;
    if (loaded)
        FreeLoadedObject(*this);
    // A record that was never loaded passes through here too and counts as unloaded.
    // releaseRequested is left alone, because the repository's purge reads it after this call.
    std::vector<unsigned char>().swap(bytes);
    size = 0;
    contentSize = 0;
    data = nullptr;
    referenceCount = 0;
    kind = KindNothing;
    loaded = false;
    return true;
}

QCResource* QCResourceGroup::Find(const std::string& entryName) const
{
    auto found = entries.find(entryName);
    return found == entries.end() ? nullptr : found->second.get();
}

void QCResourceGroup::AddEntry(QCResource* resource)
{
    entries[resource->entryName].reset(resource);
}

QCResource* QCResourceGroup::FindByObject(const void* object) const
{
    for (const auto& entry : entries)
        if (entry.second->loaded && entry.second->data == object)
            return entry.second.get();
    return nullptr;
}

int QCResourceGroup::PurgeUnreferenced()
{
    int count = 0;
    for (auto& entry : entries)
        if (entry.second->Unload())
            ++count;
    return count;
}

bool QCResourceGroup::MarkForRemoval()
{
    markedForRemoval = true;
    // The loop does not stop at the first loaded entry, so that every entry receives the request.
    bool allUnloaded = true;
    for (auto& entry : entries)
        if (!entry.second->RequestRelease())
            allUnloaded = false;
    if (!allUnloaded)
        return false;
    entries.clear();
    return true;
}
