// The translated texts of the game: key and text columns of an "XML Spreadsheet 2003" workbook.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pugi
{
class xml_node;
}

class QCStringTable
{
public:
    QCStringTable() = default;
    ~QCStringTable();
    QCStringTable(const QCStringTable&) = delete;
    QCStringTable& operator=(const QCStringTable&) = delete;

    // Appends every row of the first worksheet's table; columns are 1-based, 0 means key 1 and text 2.
    void Load(const pugi::xml_node& document, int32_t keyColumn, int32_t textColumn);
    // The text of the first row with exactly this key; the key itself (the same pointer) when none has it.
    const char* GetText(const char* key) const;
    void GetWideText(std::wstring& out, const char* key) const;
    void GetWideText(std::wstring& out, const std::string& key) const;
    // Deletes every entry; answers 0.
    int Clear();
    int32_t GetEntryCount() const { return m_entryCount; }

private:
    struct Entry
    {
        int32_t row;
        std::string key;
        std::string text;
    };

    std::vector<std::unique_ptr<Entry>> m_entries;
    int32_t m_entryCount = 0;
    int32_t m_keyColumn = 0;
    int32_t m_textColumn = 0;
};
