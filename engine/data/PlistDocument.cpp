#include "engine/data/PlistDocument.h"

#include "engine/platform/Globals.h"
#include "engine/resources/ResourceRepository.h"

#include <string>

namespace
{
// Gives the resource's reference back on every way out, also when parsing throws.
class RawDataReference
{
public:
    RawDataReference(QCResourceRepository& repository, const std::string& name) : m_repository(repository), m_name(name)
    {
    }
    ~RawDataReference() { m_repository.ReleaseByName(m_name); }
    RawDataReference(const RawDataReference&) = delete;
    RawDataReference& operator=(const RawDataReference&) = delete;

private:
    QCResourceRepository& m_repository;
    const std::string& m_name;
};
} // namespace

bool QCPlistDocument::Load(const char* resourceName, const char* key)
{
    QCResourceRepository* repository = QEN::gRepository;
    if (!repository || !resourceName)
        return false;
    const std::string name = resourceName;
    const void* data = repository->GetRawData(name);
    QCResource* resource = data ? repository->FindResource(name) : nullptr;
    if (!resource)
        return false;
    {
        RawDataReference reference(*repository, name);
        // The file's own bytes: a binary plist ends with its trailer, not with the zero byte kept after it.
        m_document.LoadFromMemory(data, resource->contentSize);
    }
    return key ? SelectEntry(key) : true;
}

bool QCPlistDocument::SelectEntry(const char* key)
{
    if (!m_document.HasKey(key))
        return false;
    m_selected.m_entries = m_document.GetValue(key).As<QEN::gDictionary>();
    return true;
}
