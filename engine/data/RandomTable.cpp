/*
 * Reads weighted type names from XML and draws one by walking the running sum of their weights,
 * with a generator reseeded from the clock at each pick.
 */
#include "engine/data/RandomTable.h"

#include "engine/platform/MainWindow.h"
#include "engine/platform/Text.h"

#include <pugixml.hpp>

QCRandomTable::QCRandomTable() : m_clock(&GetTimeSeconds) {}

bool QCRandomTable::Load(const pugi::xml_node& node)
{
    m_entries.clear();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        if (child.type() != pugi::node_element)
            continue;
        m_entries.push_back({child.attribute("type").value(), StringToFloat(child.attribute("probability").value())});
    }
    return true;
}

std::string QCRandomTable::PickType()
{
    // 32-bit arithmetic, wrapping.
    m_generator.SetSeed(static_cast<uint32_t>(m_clock()) * 1000u);
    const float draw = m_generator.RangeFloat(0.0f, 1.0f);
    float sum = 0.0f;
    for (const Entry& entry : m_entries)
    {
        sum += entry.probability;
        // With weights 0.2 and 0.3, a draw of 0.4 passes 0.2 and stops at 0.5, the second entry.
        // The strict comparison keeps an entry of weight 0 from being picked.
        if (sum > draw)
            return entry.type;
    }
    return std::string();
}
