/*
 * Reads key and text pairs out of a spreadsheet document and looks texts up by key. Load walks
 * down to the rows and appends one entry per row; the lookups search those entries from the front,
 * so after several loads the earliest row with a key wins. A key without an entry comes back as
 * its own text.
 */
#include "engine/resources/StringTable.h"

#include "engine/platform/Text.h"

#include <pugixml.hpp>

#include <cstring>

namespace
{
const char kNotLoaded[] = "Value not loaded";

// Element names compare without a namespace prefix: spreadsheet programs write "Worksheet" or "ss:Worksheet".
bool HasLocalName(const pugi::xml_node& node, const char* name)
{
    if (node.type() != pugi::node_element)
        return false;
    const char* full = node.name();
    // "ss:Worksheet" is compared from after its colon, as "Worksheet"; a name without a colon is
    // compared whole.
    const char* colon = std::strrchr(full, ':');
    return std::strcmp(colon ? colon + 1 : full, name) == 0;
}

pugi::xml_node Child(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (HasLocalName(child, name))
            return child;
    // A null node has no children, so Load can chain these lookups: a missing level yields no rows
    // instead of an error.
    return pugi::xml_node();
}

// Recurses into formatting elements and joins the text in document order: a bold "New" followed by
// a plain " game" gives "New game".
void AppendText(const pugi::xml_node& node, std::string& out)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
    {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += child.value();
        else if (child.type() == pugi::node_element)
            AppendText(child, out);
    }
}

// The text content of the cell's first child element (its data element).
std::string CellValue(const pugi::xml_node& cell)
{
    std::string value;
    for (pugi::xml_node child = cell.first_child(); child; child = child.next_sibling())
    {
        if (child.type() == pugi::node_element)
        {
            AppendText(child, value);
            break;
        }
    }
    return value;
}
} // namespace

QCStringTable::~QCStringTable()
{
    Clear();
}

void QCStringTable::Load(const pugi::xml_node& document, int32_t keyColumn, int32_t textColumn)
{
    pugi::xml_node row = Child(Child(Child(Child(document, "Workbook"), "Worksheet"), "Table"), "Row");
    m_keyColumn = keyColumn == 0 ? 1 : keyColumn;
    m_textColumn = textColumn == 0 ? 2 : textColumn;
    for (int32_t rowNumber = 1; row; row = row.next_sibling(), ++rowNumber)
    {
        // Both fields start as kNotLoaded, which stays when the row is too short to reach a
        // column.
        auto entry = std::make_unique<Entry>(Entry{rowNumber, kNotLoaded, kNotLoaded});
        int32_t cellNumber = 1;
        for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling(), ++cellNumber)
        {
            if (cellNumber == m_keyColumn)
                entry->key = CellValue(cell);
            if (cellNumber == m_textColumn)
                entry->text = CellValue(cell);
        }
        m_entries.push_back(std::move(entry));
    }
    m_entryCount = static_cast<int32_t>(m_entries.size());
}

const char* QCStringTable::GetText(const char* key) const
{
    if (!key)
        return key;
    // Entries are held by pointer, so a returned text stays valid while Load appends more; Clear
    // or destruction ends it.
    for (const auto& entry : m_entries)
        if (entry->key == key)
            return entry->text.c_str();
    return key;
}

void QCStringTable::GetWideText(std::wstring& out, const char* key) const
{
    // A null key becomes an empty one, because GetText would hand the null on to the conversion.
    out = Utf8ToWide(GetText(key ? key : ""));
}

void QCStringTable::GetWideText(std::wstring& out, const std::string& key) const
{
    GetWideText(out, key.c_str());
}

int QCStringTable::Clear()
{
    m_entries.clear();
    m_entryCount = 0;
    return 0;
}
