// One reference-counted resource of the repository, and a named group of them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCResource
{
public:
    enum Kind : int32_t
    {
        KindNothing = 0,
        KindBytes = 1,
        KindTexture = 2,
        KindSound = 3,
        KindXmlDocument = 4,
        KindRawData = 5,
    };

    explicit QCResource(const std::string& name) : entryName(name) {}
    QCResource(const QCResource&) = delete;
    QCResource& operator=(const QCResource&) = delete;
    ~QCResource();

    // Drops one reference; true when none is left.
    bool Release();
    // Marks the resource to go at the next purge; true when nothing is loaded.
    bool RequestRelease();
    // Frees what is loaded unless it is referenced; true when nothing is loaded afterwards.
    bool Unload();

    std::string entryName;
    std::string groupPath;
    std::string password;
    // Bytes of the loaded data; a file read from a folder counts the zero byte appended to it.
    uint32_t size = 0;
    // The file's own length, without that zero byte, for parsers of binary data.
    uint32_t contentSize = 0;
    // The bytes, or the object made from them (texture, sound, XML document).
    void* data = nullptr;
    int32_t referenceCount = 0;
    int32_t kind = KindNothing;
    bool loaded = false;
    bool releaseRequested = false;
    // The loaded bytes, followed by one zero byte; a sound keeps playing from them.
    std::vector<unsigned char> bytes;
};

QCResource* CreateResource(const std::string& entryName);

class QCResourceGroup
{
public:
    QCResourceGroup(const std::string& groupName, const std::string& groupPassword)
        : name(groupName), password(groupPassword)
    {
    }

    QCResource* Find(const std::string& entryName) const;
    // Stores the resource under its entry name, replacing one of the same name.
    void AddEntry(QCResource* resource);
    QCResource* FindByObject(const void* object) const;
    // Unloads every unreferenced entry; the number of entries that have nothing loaded afterwards.
    int PurgeUnreferenced();
    // Marks the group and requests release of its entries; when none is loaded any more the entries are
    // deleted and the answer is true.
    bool MarkForRemoval();
    size_t EntryCount() const { return entries.size(); }

    std::string name;
    std::string password;
    std::map<std::string, std::unique_ptr<QCResource>> entries;
    bool markedForRemoval = false;
};
