/*
 * Finds resources by name, loads them on demand and hands out counted pointers to the finished
 * objects. AddGroup only records names; the first Get call reads the bytes, builds the object and
 * stores it in the record, and later calls return the same object with one more reference. The
 * Release methods find the record again and lower its count, and Purge later frees what has none
 * left. The mutex is recursive because the locked methods call one another.
 */
#include "engine/resources/ResourceRepository.h"

#include "engine/audio/SoundManager.h"
#include "engine/platform/Application.h"
#include "engine/platform/Callback.h"
#include "engine/platform/Globals.h"
#include "engine/platform/MainWindow.h"
#include "engine/platform/Text.h"
#include "engine/render/Renderer.h"
#include "engine/resources/FileSystem.h"

#include <pugixml.hpp>

#include <cstdio>
#include <deque>

namespace
{
using Lock = std::lock_guard<std::recursive_mutex>;

void ReportError(const std::string& text)
{
    SetLastErrorText(text);
    QCCallback::Invoke(QCApplication::ErrorCallback, 0);
}

void ReportMissing(const std::string& name)
{
    std::fprintf(stderr, "%s: no such resource\n", name.c_str());
}

QCTexture* DefaultTexture()
{
    return QEN::gRenderer ? QEN::gRenderer->GetDefaultTexture() : nullptr;
}
} // namespace

// Destroying the records frees their XML documents and sounds whatever their reference counts are,
// so pointers handed out earlier end here.
QCResourceRepository::~QCResourceRepository() = default;

int QCResourceRepository::AddGroup(const char* name, const char* password)
{
    if (!name)
        return -1;
    Lock lock(m_mutex);
    QCFileSystem& files = QCFileSystem::Instance();
    std::deque<std::string> names;
    if (name[0] == '\0')
    {
        QCFileSystem::ListDirectory(files.GetResourcesFolder(), names, false, "*");
        if (names.empty())
            return 0;
        // A name already known to the main repository or to an open group is skipped, so adding
        // the main folder again keeps the existing records and their references.
        for (auto it = names.rbegin(); it != names.rend(); ++it)
            if (!FindSingleName(*it))
                m_main.emplace(*it, std::unique_ptr<QCResource>(CreateResource(*it)));
        // The folder did have files, so this is empty only when open groups already hold every one
        // of their names.
        if (m_main.empty())
            SetLastErrorText("Main repository is empty");
        QCCallback::Invoke(QCApplication::ErrorCallback, 0);
        return 1;
    }

    const std::string groupName = name;
    const std::string groupPassword = password ? password : "";
    // Joined without a separator, so the resources folder has to end in one. A directory at this
    // path is listed as a folder, and a file is taken as an archive.
    std::string path = files.GetResourcesFolder() + groupName;
    switch (QCFileSystem::GetPathType(path))
    {
    case QCFileSystem::PathDirectory:
        QCFileSystem::ListDirectory(path, names, false, "*");
        break;
    case QCFileSystem::PathFile:
        QCFileSystem::ListArchiveEntries(path, names);
        break;
    default:
        std::fprintf(stderr, "%s: no such resource group\n", path.c_str());
        return -1;
    }
    if (names.empty())
    {
        std::fprintf(stderr, "%s: resource group without entries\n", path.c_str());
        return -1;
    }

    // Opening a known group again depends on the number of names: with 12 records and 12 names
    // listed the answer is -110 and nothing changes, while with 13 names the loop below renews the
    // records that are not loaded.
    QCResourceGroup* group = FindGroup(groupName);
    if (!group)
    {
        m_groups.push_back(std::make_unique<QCResourceGroup>(groupName, groupPassword));
        group = m_groups.back().get();
    }
    else if (group->EntryCount() == names.size())
    {
        return -110;
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it)
    {
        // A record that holds a loaded object stays, so its references can still be released.
        QCResource* old = group->Find(*it);
        if (old && old->loaded)
            continue;
        QCResource* resource = CreateResource(*it);
        resource->groupPath = groupName;
        if (!groupPassword.empty())
            resource->password = groupPassword;
        // The group takes ownership and deletes the unloaded record of the same name, so a
        // QCResource pointer to that one must not be kept across this call.
        group->AddEntry(resource);
    }
    return 1;
}

bool QCResourceRepository::RemoveGroup(const char* name)
{
    if (!name)
        return true;
    Lock lock(m_mutex);
    if (name[0] == '\0')
    {
        // Nothing is erased here, even when nothing is loaded: the records are only marked, and
        // the next Purge drops those without references.
        for (auto& entry : m_main)
            entry.second->RequestRelease();
        return m_main.empty();
    }
    for (auto it = m_groups.begin(); it != m_groups.end(); ++it)
    {
        if ((*it)->name != name)
            continue;
        // The iterator is invalid after the erase, so the loop must end here. One match is enough,
        // since AddGroup never creates a second group of the same name. A name that matches no
        // group is answered with true as well.
        if ((*it)->MarkForRemoval())
            m_groups.erase(it);
        break;
    }
    return true;
}

// Walks the groups first and the main repository second. The count includes records that had
// nothing loaded to begin with, so it does not tell how many objects were freed. Every object
// whose count is below 1 goes, so a pointer used after its last release is valid only until this
// call.
int QCResourceRepository::Purge()
{
    Lock lock(m_mutex);
    int count = 0;
    for (auto it = m_groups.begin(); it != m_groups.end();)
    {
        count += (*it)->PurgeUnreferenced();
        if ((*it)->markedForRemoval && (*it)->EntryCount() == 0)
            it = m_groups.erase(it);
        else
            ++it;
    }
    for (auto it = m_main.begin(); it != m_main.end();)
    {
        bool unloaded = it->second->Unload();
        if (unloaded)
            ++count;
        // Only once nothing references it: a referenced object must not lose its record.
        if (unloaded && it->second->releaseRequested)
            it = m_main.erase(it);
        else
            ++it;
    }
    return count;
}

QCResourceGroup* QCResourceRepository::FindGroup(const std::string& name)
{
    Lock lock(m_mutex);
    for (auto& group : m_groups)
        if (group->name == name)
            return group.get();
    // The list stores pointers to the groups, so a returned group keeps its address while others
    // are added or removed; it becomes invalid when it is removed itself.
    return nullptr;
}

size_t QCResourceRepository::GetGroupCount()
{
    Lock lock(m_mutex);
    return m_groups.size();
}

size_t QCResourceRepository::GetMainResourceCount()
{
    Lock lock(m_mutex);
    return m_main.size();
}

// Takes no lock, so the caller must hold it. When several places have the name, the main
// repository wins, then the group that was opened first.
QCResource* QCResourceRepository::FindSingleName(const std::string& name)
{
    auto found = m_main.find(name);
    if (found != m_main.end())
        return found->second.get();
    for (auto& group : m_groups)
        if (QCResource* resource = group->Find(name))
            return resource;
    return nullptr;
}

QCResource* QCResourceRepository::FindResource(const std::string& name)
{
    if (name.empty())
        return nullptr;
    Lock lock(m_mutex);
    std::deque<std::string> pieces = SplitString(name, ' ', true);
    if (pieces.empty() || pieces.size() >= 3)
        return nullptr;
    if (pieces.size() == 2)
    {
        // For "gui button.png" an open group "gui" decides alone: if it lacks "button.png" the
        // result is null and no other place is searched. Without such a group the whole text,
        // space included, is tried as one name, which finds files with a space in their name.
        if (QCResourceGroup* group = FindGroup(pieces[0]))
            return group->Find(pieces[1]);
        return FindSingleName(name);
    }
    return FindSingleName(pieces[0]);
}

QCResource* QCResourceRepository::FindByObject(const void* object)
{
    // A loaded record can hold a null object, for example raw data that came back without bytes,
    // so null must not be compared with the records.
    if (!object)
        return nullptr;
    Lock lock(m_mutex);
    for (auto& entry : m_main)
        if (entry.second->loaded && entry.second->data == object)
            return entry.second.get();
    for (auto& group : m_groups)
        if (QCResource* resource = group->FindByObject(object))
            return resource;
    return nullptr;
}

bool QCResourceRepository::LoadBytes(QCResource* resource)
{
    int result = QCFileSystem::Instance().LoadResourceData(resource);
    // A successful read that leaves no data counts as a failure for textures, sounds and XML.
    // GetRawData calls the file system directly and accepts that case.
    return result == 1 && resource->data != nullptr;
}

QCResource* QCResourceRepository::FindToHandOut(const std::string& name, int32_t kind)
{
    QCResource* resource = FindResource(name);
    if (!resource)
    {
        ReportMissing(name);
        return nullptr;
    }
    // The Get methods cast the untyped pointer to their own type, so a record loaded as raw data
    // must not be handed out as a texture. It can change its kind only after a purge has unloaded
    // it.
    if (resource->loaded && resource->kind != kind)
    {
        std::fprintf(stderr, "%s: already loaded as another kind of resource\n", name.c_str());
        return nullptr;
    }
    return resource;
}

QCTexture* QCResourceRepository::GetTexture(const std::string& name)
{
    Lock lock(m_mutex);
    QCResource* resource = FindToHandOut(name, QCResource::KindTexture);
    if (!resource)
        return DefaultTexture();
    if (!resource->loaded)
    {
        if (!LoadBytes(resource) || !QEN::gRenderer)
        {
            // The record stays unloaded, so the next request tries again. The default texture is
            // returned without counting a reference, and ReleaseTexture refuses it to match.
            QCFileSystem::FreeResourceData(resource);
            return DefaultTexture();
        }
        QCTexture* texture = QEN::gRenderer->LoadTextureFromMemory(resource->data, resource->contentSize, name.c_str());
        QCFileSystem::FreeResourceData(resource);
        // Until here the pointer led to the file's bytes; from now on it is the texture, which is
        // what FindByObject compares when the texture is released.
        resource->data = texture;
        resource->kind = QCResource::KindTexture;
        resource->loaded = true;
    }
    ++resource->referenceCount;
    return static_cast<QCTexture*>(resource->data);
}

QCSound* QCResourceRepository::GetSound(const std::string& name, int32_t bufferCount, bool streamed)
{
    Lock lock(m_mutex);
    QCResource* resource = FindToHandOut(name, QCResource::KindSound);
    if (!resource)
        return nullptr;
    // Buffer count and streaming apply only when the sound is made; a later request gets the
    // existing sound whatever it passes.
    if (!resource->loaded)
    {
        QCSoundManager* manager = QCSoundManager::GetInstance();
        QCSound* sound = nullptr;
        if (LoadBytes(resource) && manager)
            sound = manager->CreateSound(resource->bytes.data(), resource->contentSize, bufferCount, streamed);
        if (!sound)
        {
            // Printed only when the bytes were read, so that an unreadable file is not reported as
            // a wrong format.
            if (resource->data)
                std::fprintf(stderr, "%s: %s\n", name.c_str(),
                             manager ? "not an Ogg Vorbis sound" : "no sound manager");
            QCFileSystem::FreeResourceData(resource);
            return nullptr;
        }
        // The sound keeps playing from the bytes, which stay with the record.
        resource->data = sound;
        resource->kind = QCResource::KindSound;
        resource->loaded = true;
    }
    ++resource->referenceCount;
    return static_cast<QCSound*>(resource->data);
}

pugi::xml_document* QCResourceRepository::GetXmlDocument(const std::string& name)
{
    Lock lock(m_mutex);
    QCResource* resource = FindToHandOut(name, QCResource::KindXmlDocument);
    if (!resource)
        return nullptr;
    if (!resource->loaded)
    {
        if (!LoadBytes(resource))
        {
            QCFileSystem::FreeResourceData(resource);
            return nullptr;
        }
        auto document = std::make_unique<pugi::xml_document>();
        pugi::xml_parse_result parsed =
            document->load_buffer(resource->data, resource->contentSize, pugi::parse_default, pugi::encoding_auto);
        // pugixml parses its own copy of the buffer, so the bytes can go at once. The parse result
        // keeps its status and offset, which the message below still needs.
        QCFileSystem::FreeResourceData(resource);
        if (!parsed)
        {
            std::fprintf(stderr, "%s: %s at byte %lld\n", name.c_str(), parsed.description(),
                         static_cast<long long>(parsed.offset));
            return nullptr;
        }
        // Ownership passes to the record only after a successful parse; on the error path above
        // the unique_ptr deletes the document.
        resource->data = document.release();
        resource->kind = QCResource::KindXmlDocument;
        resource->loaded = true;
        resource->referenceCount = 0;
    }
    ++resource->referenceCount;
    return static_cast<pugi::xml_document*>(resource->data);
}

void* QCResourceRepository::GetRawData(const std::string& name)
{
    Lock lock(m_mutex);
    QCResource* resource = FindToHandOut(name, QCResource::KindRawData);
    if (!resource)
        return nullptr;
    if (!resource->loaded)
    {
        if (QCFileSystem::Instance().LoadResourceData(resource) != 1)
        {
            QCFileSystem::FreeResourceData(resource);
            ReportError("Cant load res ");
            return nullptr;
        }
        resource->kind = QCResource::KindRawData;
        resource->loaded = true;
    }
    // A null result gives the caller nothing to release, so it is not counted. A counted one is
    // given back through ReleaseByName.
    if (resource->data)
        ++resource->referenceCount;
    return resource->data;
}

bool QCResourceRepository::ReleaseTexture(QCTexture* texture)
{
    // The default texture belongs to the renderer and is handed out uncounted, so releasing it
    // must not touch a record.
    if (!texture || texture == DefaultTexture())
        return false;
    Lock lock(m_mutex);
    QCResource* resource = FindByObject(texture);
    return resource && resource->Release();
}

bool QCResourceRepository::ReleaseXmlDocument(pugi::xml_document* document)
{
    Lock lock(m_mutex);
    QCResource* resource = FindByObject(document);
    return resource && resource->Release();
}

// The way to give back sounds and raw data, which have no release method of their own here. The
// name is resolved as in the Get calls, so pass the same text.
void QCResourceRepository::ReleaseByName(const std::string& name)
{
    Lock lock(m_mutex);
    if (QCResource* resource = FindResource(name))
        resource->Release();
}

void EnsureXmlLoaded(const pugi::xml_document* document, const std::string& path)
{
    if (document)
        return;
    // The Russian text says that the file failed to load because it is missing or has a syntax
    // error, such as a node that is not closed.
    std::string text = "Ошибка загрузки \"" + path + "\".\n" +
                       "Файл не найден или ошибка синтаксиса. Например: не закрыт какой-либо узел";
    QCMainWindow::ShowMessageBox(path.c_str(), text.c_str());
    ExitProgram(-1);
}
