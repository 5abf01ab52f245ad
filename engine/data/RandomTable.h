#pragma once
// Picks one name out of a list of names, each with its own (unnormalised) probability.

#include "engine/data/Random.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pugi
{
class xml_node;
}

class QCRandomTable
{
public:
    // Calendar seconds since 1970; the table reseeds from it at every pick.
    using Clock = int64_t (*)();

    QCRandomTable();

    // Replaces all entries by one per child element: attributes "type" and "probability". Always true.
    bool Load(const pugi::xml_node& node);
    // The type of the first entry whose running sum of probabilities exceeds the draw; empty when none does.
    // Every pick within the same second of the clock returns the same type.
    std::string PickType();

    // The wall clock unless replaced.
    void SetClock(Clock clock) { m_clock = clock; }

private:
    struct Entry
    {
        std::string type;
        float probability;
    };

    QCRandom m_generator{0};
    std::vector<Entry> m_entries;
    Clock m_clock;
};
