// The catalogue of resource groups and their resources, loaded on first use and reference-counted.
#pragma once

#include "engine/resources/Resource.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QCSound;
class QCTexture;

namespace pugi
{
class xml_document;
}

// Names: "group entry" addresses one group; a single name searches the main repository, then every group.
// Used from the loader thread and the main thread: every operation takes the repository's lock.
class QCResourceRepository
{
public:
    QCResourceRepository() = default;
    ~QCResourceRepository();
    QCResourceRepository(const QCResourceRepository&) = delete;
    QCResourceRepository& operator=(const QCResourceRepository&) = delete;

    // 1 added; 0 main repository (empty name) without files; -1 null name, missing group or no entries;
    // -110 a group of that name with the same number of entries is open.
    int AddGroup(const char* name, const char* password);
    // True, or for the empty name whether the main repository is empty. A group with loaded resources stays,
    // marked, until a purge has unloaded them and it is removed again.
    bool RemoveGroup(const char* name);
    // Unloads what nothing references; the number of unreferenced resources seen.
    int Purge();

    QCResource* FindResource(const std::string& name);
    // The resource whose loaded object this is: main repository first, then the groups in order.
    QCResource* FindByObject(const void* object);

    // The renderer's default texture when the resource is missing or unreadable.
    QCTexture* GetTexture(const std::string& name);
    // Null when missing or not an Ogg Vorbis stream; streamed: decoded whole when it is made.
    QCSound* GetSound(const std::string& name, int32_t bufferCount, bool streamed);
    pugi::xml_document* GetXmlDocument(const std::string& name);
    // The bytes, followed by a zero byte; the record holds their size.
    void* GetRawData(const std::string& name);

    // True when that was the last reference. A release never unloads: the purge does.
    bool ReleaseTexture(QCTexture* texture);
    bool ReleaseXmlDocument(pugi::xml_document* document);
    void ReleaseByName(const std::string& name);

    QCResourceGroup* FindGroup(const std::string& name);
    size_t GetGroupCount();
    size_t GetMainResourceCount();

private:
    QCResource* FindSingleName(const std::string& name);
    // Reads the resource's bytes; false when nothing could be read.
    bool LoadBytes(QCResource* resource);
    // The named resource to hand out as the given kind; null, said on standard error, when there is none or it is
    // loaded as another kind.
    QCResource* FindToHandOut(const std::string& name, int32_t kind);

    std::map<std::string, std::unique_ptr<QCResource>> m_main;
    std::list<std::unique_ptr<QCResourceGroup>> m_groups;
    std::recursive_mutex m_mutex;
};

// Ends the process with -1 after a message box when a required XML document could not be loaded.
void EnsureXmlLoaded(const pugi::xml_document* document, const std::string& path);
