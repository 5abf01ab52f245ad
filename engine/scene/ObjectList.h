// An owning list of scheduled objects with the tick, draw and broadcast passes.
#pragma once

#include "engine/scene/Base.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class QCObjectList
{
public:
    // How an object's group is compared with the list's filter value; any other mode visits every object.
    enum FilterMode : int32_t
    {
        FILTER_AT_MOST = 2,
        FILTER_EQUAL = 3,
        FILTER_ALWAYS = 4,
        FILTER_AT_LEAST = 5,
        FILTER_NOT_EQUAL = 6,
    };

    QCObjectList() = default;
    // Frees the queue only: owners call Clear first.
    ~QCObjectList() = default;
    QCObjectList(const QCObjectList&) = delete;
    QCObjectList& operator=(const QCObjectList&) = delete;

    // Appends; the list owns the object from now on. No duplicate check.
    void Add(QEN::QC_BASE* object);
    // Hands ownership back to the caller; false when the object is not in the list.
    bool Remove(QEN::QC_BASE* object);
    // Deletes every object in list order. During a pass of this list the deletion waits for the pass end.
    void Clear();

    // MSG_TICK first to last; -113 deletes the object, -109 stops the pass; then the list is sorted by key.
    void Tick();
    // MSG_DRAW last to first; -109 ends the pass.
    void Draw();
    // Delivers to every object matching the filters (null name, null last name or id 0: any); the last result.
    int32_t Broadcast(int32_t message, float a, float b, float c, intptr_t param, const char* name,
                      const char* lastName, uint32_t id);

    void SetFilterMode(int32_t mode) { m_filterMode = mode; }
    void SetUpdateFilter(uint8_t value) { m_updateFilter = value; }
    void SetDrawFilter(uint8_t value) { m_drawFilter = value; }

    // Objects held, in list order.
    size_t GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }

private:
    class Pass;

    bool Visits(uint8_t group, uint8_t filterValue) const;
    // Drops the slots emptied during passes.
    void Compact();
    void EndPass();

    QEN::QC_BASE* m_current = nullptr;
    uint8_t m_orderBroken = 0;
    QEN::QC_BASE* m_previous = nullptr;
    uint8_t m_updateFilter = 1;
    int32_t m_filterMode = FILTER_AT_LEAST;
    uint8_t m_drawFilter = 1;
    // A pass never erases: removed and finished objects leave a null slot until the outermost pass ends.
    std::deque<QEN::QC_BASE*> m_objects;
    std::vector<QEN::QC_BASE*> m_doomed;
    int m_passDepth = 0;
    bool m_hasHoles = false;
};
