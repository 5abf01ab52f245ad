// One loaded property-list document and a copy of one dictionary selected from it.
#pragma once

#include "engine/data/Plist.h"

class QCPlistDocument
{
public:
    QCPlistDocument() = default;

    // Loads the repository resource, then selects key when it is not null. False, changing nothing, when the
    // resource is missing or has no data. Plist errors are raised as by QEN::gPlist::LoadFromMemory.
    bool Load(const char* resourceName, const char* key);
    // Replaces the selection by a copy of the dictionary under key (its change callback stays); false, leaving
    // the selection, when the document has no such key.
    bool SelectEntry(const char* key);

    QEN::gPlist& GetDocument() { return m_document; }
    const QEN::gPlist& GetDocument() const { return m_document; }
    QEN::gPlist& GetSelectedEntry() { return m_selected; }
    const QEN::gPlist& GetSelectedEntry() const { return m_selected; }

private:
    QEN::gPlist m_document;
    QEN::gPlist m_selected;
};
