#include "engine/scene/ObjectList.h"

#include "engine/scene/Message.h"

#include <algorithm>

using QEN::QC_BASE;

// Marks a running pass; the outermost one to end drops empty slots and deletes what waits for it.
class QCObjectList::Pass
{
public:
    explicit Pass(QCObjectList& list) : m_list(list) { ++m_list.m_passDepth; }
    ~Pass()
    {
        if (--m_list.m_passDepth == 0)
            m_list.EndPass();
    }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    bool IsOutermost() const { return m_list.m_passDepth == 1; }

private:
    QCObjectList& m_list;
};

void QCObjectList::Add(QC_BASE* object)
{
    m_objects.push_back(object);
}

bool QCObjectList::Remove(QC_BASE* object)
{
    if (!object)
        return false;
    auto it = std::find(m_objects.begin(), m_objects.end(), object);
    if (it == m_objects.end())
        return false;
    if (m_passDepth > 0)
    {
        // A running pass holds indices into the queue: leave a hole instead of shifting them.
        *it = nullptr;
        m_hasHoles = true;
    }
    else
    {
        m_objects.erase(it);
    }
    return true;
}

void QCObjectList::Clear()
{
    if (m_passDepth > 0)
    {
        // An object of the running pass may be inside its own handler: delete it after the pass.
        for (QC_BASE*& object : m_objects)
        {
            if (object)
                m_doomed.push_back(object);
            object = nullptr;
        }
        m_hasHoles = true;
        return;
    }
    std::deque<QC_BASE*> objects;
    objects.swap(m_objects);
    for (QC_BASE* object : objects)
        delete object;
}

size_t QCObjectList::GetCount() const
{
    return m_objects.size() - std::count(m_objects.begin(), m_objects.end(), nullptr);
}

bool QCObjectList::Visits(uint8_t group, uint8_t filterValue) const
{
    switch (m_filterMode)
    {
    case FILTER_AT_MOST:
        return group <= filterValue;
    case FILTER_EQUAL:
        return group == filterValue;
    case FILTER_AT_LEAST:
        return group >= filterValue;
    case FILTER_NOT_EQUAL:
        return group != filterValue;
    default:
        return true;
    }
}

void QCObjectList::Compact()
{
    if (!m_hasHoles)
        return;
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
    m_hasHoles = false;
}

void QCObjectList::EndPass()
{
    Compact();
    m_current = nullptr;
    m_previous = nullptr;
    // A destructor may clear this list again: keep deleting until nothing waits.
    while (!m_doomed.empty())
    {
        std::vector<QC_BASE*> doomed;
        doomed.swap(m_doomed);
        for (QC_BASE* object : doomed)
            delete object;
    }
}

void QCObjectList::Tick()
{
    if (m_objects.empty())
        return;
    Pass pass(*this);
    m_current = nullptr;
    // The size is read every time: objects appended by a handler are visited in this pass.
    for (size_t i = 0; i < m_objects.size(); ++i)
    {
        QC_BASE* object = m_objects[i];
        if (!object)
            continue;
        m_previous = m_current ? m_current : object;
        m_current = object;
        if (object->sortKey > m_previous->sortKey && m_orderBroken < UINT8_MAX)
            ++m_orderBroken;
        if (!Visits(object->updateGroup, m_updateFilter))
            continue;
        const int32_t result = object->HandleMessage(MSG_TICK, 0.0f, 0.0f, 0.0f, 0);
        if (m_objects[i] != object)
        {
            // Removed or cleared by a handler: no longer ours to delete here.
            m_current = nullptr;
            continue;
        }
        if (result == MSG_FINISHED)
        {
            m_objects[i] = nullptr;
            m_hasHoles = true;
            m_doomed.push_back(object);
            m_current = nullptr;
        }
        else if (result == MSG_HANDLED)
        {
            return;
        }
    }
    // A pass nested in another pass of this list leaves the order alone; the next complete pass sorts.
    if (m_orderBroken > 0 && pass.IsOutermost())
    {
        Compact();
        std::stable_sort(m_objects.begin(), m_objects.end(),
                         [](const QC_BASE* a, const QC_BASE* b) { return a->sortKey > b->sortKey; });
        m_orderBroken = 0;
    }
}

void QCObjectList::Draw()
{
    if (m_objects.empty())
        return;
    Pass pass(*this);
    // Objects appended while drawing lie beyond the start index and wait for the next frame.
    for (size_t i = m_objects.size(); i-- > 0;)
    {
        QC_BASE* object = m_objects[i];
        if (!object || !Visits(object->drawGroup, m_drawFilter))
            continue;
        if (object->HandleMessage(MSG_DRAW, 0.0f, 0.0f, 0.0f, 0) == MSG_HANDLED)
            return;
    }
}

int32_t QCObjectList::Broadcast(int32_t message, float a, float b, float c, intptr_t param, const char* name,
                                const char* lastName, uint32_t id)
{
    if (m_objects.empty())
        return 0;
    Pass pass(*this);
    int32_t result = 0;
    for (size_t i = 0; i < m_objects.size(); ++i)
    {
        QC_BASE* object = m_objects[i];
        if (!object)
            continue;
        m_current = object;
        if (name && object->name != name)
            continue;
        if (lastName && object->lastName != lastName)
            continue;
        if (id != 0 && object->id != id)
            continue;
        result = object->HandleMessage(message, a, b, c, param);
    }
    return result;
}
