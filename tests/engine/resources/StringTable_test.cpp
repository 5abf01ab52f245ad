/*
 * Loads spreadsheet workbooks into a string table and looks texts up by key, with chosen columns,
 * repeated loads and input that is no workbook. Load adds one entry per row of the first
 * worksheet, and GetText searches those entries for an exact key. A key that is not in the table
 * answers itself, while a key whose row has no text cell answers a fixed placeholder.
 */
#include "engine/resources/StringTable.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace
{
// Saved by LibreOffice Calc as "Excel 2003 XML" from fixtures/strings.csv.
pugi::xml_document LoadFixture()
{
    pugi::xml_document document;
    pugi::xml_parse_result parsed = document.load_file(QEN_TEST_FIXTURES "/strings.xml");
    EXPECT_TRUE(parsed) << parsed.description();
    return document;
}
} // namespace

TEST(StringTable, ReadsAWorkbookSavedByASpreadsheetProgram)
{
    pugi::xml_document document = LoadFixture();
    QCStringTable table;
    // The two numbers pick the key and the text column, counted from 1; 0, 0 reads the first and
    // the second cell.
    table.Load(document, 0, 0);
    EXPECT_EQ(table.GetEntryCount(), 10) << "the header row is an ordinary entry";

    struct Case
    {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"key", "text"},
        {"menu_play", "Play"},
        {"menu_options", "Options, settings"},
        {"greeting", "Привет — grüße"},
        {"Case", "upper"},
        {"case", "lower"},
        {"multiline", "line one\nline two"},
        {"markup", "<b> & 'quotes' \"double\""},
        // The empty cell that follows counts as the second cell, whatever index it carries.
        {"only_key", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(table.GetText(c.key), c.text) << c.key;

    const char* missing = "menu_quit";
    // EXPECT_EQ on two const char pointers compares addresses, not characters. The answer for a
    // missing key therefore lives just as long as the caller's own string.
    EXPECT_EQ(table.GetText(missing), missing) << "a missing key answers the same pointer";
    EXPECT_STREQ(table.GetText("MENU_PLAY"), "MENU_PLAY");
    EXPECT_STREQ(table.GetText("menu_pla"), "menu_pla");

    std::wstring wide;
    table.GetWideText(wide, "greeting");
    EXPECT_EQ(wide, L"Привет — grüße");
    table.GetWideText(wide, std::string("nothing"));
    EXPECT_EQ(wide, L"nothing");
}

TEST(StringTable, ChosenColumnsAndRowsWithoutThem)
{
    pugi::xml_document document = LoadFixture();
    QCStringTable table;
    table.Load(document, 1, 3);
    EXPECT_STREQ(table.GetText("menu_play"), "Spielen");
    EXPECT_STREQ(table.GetText("Case"), "groß");
    EXPECT_STREQ(table.GetText("only_key"), "Value not loaded") << "a row without a third cell";

    QCStringTable byText;
    // The columns may be swapped: the texts become the keys, so Play leads back to menu_play.
    byText.Load(document, 2, 1);
    EXPECT_STREQ(byText.GetText("Play"), "menu_play");
}

TEST(StringTable, UnprefixedWorkbookAppendsAndClears)
{
    const char* xml = R"(<?xml version="1.0"?>
<Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet"
 xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet">
 <Worksheet ss:Name="Sheet1"><Table>
  <Row><Cell><Data ss:Type="String">one</Data></Cell></Row>
  <Row><Cell><Data ss:Type="String">two</Data></Cell><Cell><Data ss:Type="String">zwei</Data></Cell></Row>
  <Row><Cell><Data ss:Type="String">two</Data></Cell><Cell><Data ss:Type="String">later</Data></Cell></Row>
 </Table></Worksheet>
 <Worksheet ss:Name="Sheet2"><Table>
  <Row><Cell><Data ss:Type="String">three</Data></Cell><Cell><Data ss:Type="String">drei</Data></Cell></Row>
 </Table></Worksheet>
</Workbook>)";
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml));
    QCStringTable table;
    table.Load(document, 0, 0);
    // The rows one, two and two make 3: a repeated key is kept as an entry of its own, and the
    // lookup takes the earlier one.
    EXPECT_EQ(table.GetEntryCount(), 3) << "only the first worksheet is read";
    EXPECT_STREQ(table.GetText("one"), "Value not loaded");
    EXPECT_STREQ(table.GetText("two"), "zwei") << "the upper of two rows wins";
    EXPECT_STREQ(table.GetText("three"), "three");

    pugi::xml_document fixture = LoadFixture();
    table.Load(fixture, 0, 0);
    // 3 entries from before and 10 from the fixture.
    EXPECT_EQ(table.GetEntryCount(), 13) << "loading again appends";
    EXPECT_STREQ(table.GetText("menu_play"), "Play");

    EXPECT_EQ(table.Clear(), 0);
    EXPECT_EQ(table.GetEntryCount(), 0);
    // Lookup in an emptied table falls back to the key as well.
    EXPECT_STREQ(table.GetText("two"), "two");

    pugi::xml_document other;
    ASSERT_TRUE(other.load_string("<plist><dict/></plist>"));
    table.Load(other, 0, 0);
    EXPECT_EQ(table.GetEntryCount(), 0) << "no workbook, nothing read";
}
