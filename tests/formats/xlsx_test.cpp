#include "utils/formats/xlsx.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <random>

#include "python_oracle.h"
#include "utils/formats/file_io.h"
#include "utils/formats/xlsx_dates.h"

namespace korvane::formats {
namespace {

using Texts = std::vector<std::vector<std::string>>;

Texts texts_of(const Sheet& s) {
    Texts out;
    for (std::size_t r = 0; r < s.rows.size(); ++r) out.push_back(s.row_texts(r, s.max_column()));
    return out;
}

// A zip holding the given parts, written with minizip.
void write_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts) {
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : parts) {
        zipOpenNewFileInZip64(z, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
        zipWriteInFileInZip(z, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
}

const char* const kContentTypes = R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
const char* const kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* const kWorkbook =
    R"(<?xml version="1.0"?><x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<x:bookViews><x:workbookView activeTab="1"/></x:bookViews><x:sheets><x:sheet name="A" sheetId="1" r:id="rId1"/><x:sheet name="联系人" sheetId="2" r:id="rId2"/></x:sheets></x:workbook>)";
const char* const kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/../worksheets/sheet2.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)";
const char* const kShared =
    R"(<?xml version="1.0"?><x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<x:si><x:t>显示名称</x:t></x:si><x:si><x:r><x:t>ri</x:t></x:r><x:r><x:t xml:space="preserve">ch </x:t></x:r><x:rPh><x:t>ignored</x:t></x:rPh></x:si><x:si><x:t xml:space="preserve"> </x:t></x:si><x:si><x:t>a_x000D_b</x:t></x:si></x:sst>)";
const char* const kSheet1 = R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";
const char* const kSheet2 =
    R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
    R"(<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="C1" t="s"><x:v>1</x:v></x:c></x:row>)"
    R"(<x:row r="3"><x:c t="s"><x:v>2</x:v></x:c><x:c><x:v>42</x:v></x:c><x:c><x:v>4.2E+1</x:v></x:c><x:c><x:v>0.1</x:v></x:c>)"
    R"(<x:c t="b"><x:v>1</x:v></x:c><x:c t="inlineStr"><x:is><x:t>inline</x:t></x:is></x:c><x:c t="s"><x:v>3</x:v></x:c>)"
    R"(<x:c><x:f>SUM(B3:C3)</x:f><x:v>84</x:v></x:c><x:c t="e"><x:v>#N/A</x:v></x:c></x:row>)"
    R"(<x:row r="5"><x:c r="B5" s="1"/></x:row></x:sheetData></x:worksheet>)";

TEST(XlsxRead, HandMadeWorkbookWithPrefixesRunsAndSparseCells) {
    testing::TempDir dir;
    const std::string path = dir.file("book.xlsx");
    write_zip(path, {{"[Content_Types].xml", kContentTypes}, {"_rels/.rels", kRootRels}, {"xl/workbook.xml", kWorkbook},
                     {"xl/_rels/workbook.xml.rels", kWorkbookRels}, {"xl/sharedStrings.xml", kShared},
                     {"xl/worksheets/sheet1.xml", kSheet1}, {"xl/worksheets/sheet2.xml", kSheet2}});
    const Workbook wb = read_xlsx(path);
    ASSERT_EQ(wb.sheets.size(), 2u);
    EXPECT_EQ(wb.active, 1u);
    EXPECT_TRUE(wb.sheets[0].rows.empty());
    const Sheet& s = wb.active_sheet();
    EXPECT_EQ(s.name, "联系人");
    EXPECT_EQ(texts_of(s), (Texts{{"显示名称", "", "rich ", "", "", "", "", "", ""},
                                  {"", "", "", "", "", "", "", "", ""},
                                  {" ", "42", "42.0", "0.1", "True", "inline", "a\rb", "84", "#N/A"},
                                  {"", "", "", "", "", "", "", "", ""},
                                  {"", "", "", "", "", "", "", "", ""}}));
    EXPECT_EQ(s.rows[2][1].kind, CellKind::Number);
}

TEST(XlsxRead, NotAZipAndNotAWorkbookAreDifferentErrors) {
    testing::TempDir dir;
    const std::string text = dir.file("text.xlsx");
    testing::write_bytes(text, "显示名称,昵称\n");
    const std::string zip = dir.file("zip.xlsx");
    write_zip(zip, {{"readme.txt", "hello"}});
    const std::string bad_xml = dir.file("bad.xlsx");
    write_zip(bad_xml, {{"_rels/.rels", kRootRels}, {"xl/workbook.xml", "<workbook><sheets>"}});
    const std::pair<std::string, XlsxError::Kind> cases[] = {{text, XlsxError::Kind::NotZip},
                                                             {zip, XlsxError::Kind::NotWorkbook},
                                                             {bad_xml, XlsxError::Kind::NotWorkbook},
                                                             {dir.file("missing.xlsx"), XlsxError::Kind::Io}};
    for (const auto& [path, kind] : cases) {
        try {
            read_xlsx(path);
            ADD_FAILURE() << path << " read";
        } catch (const XlsxError& e) {
            EXPECT_EQ(e.kind(), kind) << path << ": " << e.what();
        }
    }
}

TEST(XlsxRead, NumbersInTheirNaturalText) {
    const std::pair<const char*, const char*> cases[] = {
        {"42", "42"},       {"-0", "0"},         {"007", "7"},       {"1.0", "1.0"},         {"4.2E+1", "42.0"},
        {"0.1", "0.1"},     {"1e16", "1e+16"},   {"1e15", "1000000000000000.0"},             {"0.0001", "0.0001"},
        {"1e-5", "1e-05"},  {"-2.5e-7", "-2.5e-07"}, {"123456789012345678901", "123456789012345678901"},
        {"0.30000000000000004", "0.30000000000000004"}, {"1e400", "inf"}, {"abc", "abc"}};
    for (const auto& [stored, text] : cases) EXPECT_EQ(natural_number_text(stored), text) << stored;
}

TEST(XlsxRead, DateCellsReadAsTheirText) {
    for (const char* code : {"mm-dd-yy", "yyyy\"年\"m\"月\"d\"日\"", "[$-409]h:mm AM/PM", "[h]:mm:ss", "yy/mm/dd@"}) {
        EXPECT_TRUE(is_date_format(code)) << code;
    }
    for (const char* code : {"General", "0.00", "\"d\"0", "[Red]0", "#,##0;[Red]-#,##0 \"days\"", "@"}) {
        EXPECT_FALSE(is_date_format(code)) << code;
    }
    EXPECT_TRUE(is_duration_format("[hh]:mm:ss"));
    EXPECT_FALSE(is_duration_format("hh:mm:ss"));
    const std::tuple<double, bool, bool, const char*> cases[] = {
        {45356.0, false, false, "2024-03-05 00:00:00"},
        {45356.4166666667, false, false, "2024-03-05 10:00:00"},
        {45356.5000057870, false, false, "2024-03-05 12:00:00.500000"},
        {0.25, false, false, "06:00:00"},
        {15.0, false, false, "1900-01-15 00:00:00"},
        {61.0, false, false, "1900-03-01 00:00:00"},
        {0.0, true, false, "00:00:00"},
        {1.0, true, false, "1904-01-02 00:00:00"},
        {1.5, false, true, "1 day, 12:00:00"},
        {-0.0416666666667, false, true, "-1 day, 23:00:00"},
        {0.25, false, true, "6:00:00"},
    };
    for (const auto& [serial, date1904, duration, text] : cases) {
        EXPECT_EQ(serial_date_text(serial, date1904, duration), text) << serial;
    }
    EXPECT_EQ(serial_date_text(3e6, false, false), std::nullopt);
}

TEST(XlsxWrite, RoundTripKeepsValuesSheetsAndActiveSheet) {
    testing::TempDir dir;
    const std::string path = dir.file("out.xlsx");
    Workbook wb = single_sheet_workbook("联系人", {{"显示名称", "昵称"}, {" 张三 ", "line\nbreak"}, {}, {"", "x"}});
    wb.sheets.push_back(Sheet{"Other", {{Cell{"3.5", CellKind::Number}, Cell{"True", CellKind::Boolean},
                                         Cell{"=1+2", CellKind::Formula}}}});
    wb.active = 1;
    write_xlsx(path, wb);
    const Workbook back = read_xlsx(path);
    ASSERT_EQ(back.sheets.size(), 2u);
    EXPECT_EQ(back.active, 1u);
    EXPECT_EQ(texts_of(back.sheets[0]), (Texts{{"显示名称", "昵称"}, {" 张三 ", "line\nbreak"}, {"", ""}, {"", "x"}}));
    EXPECT_EQ(back.sheets[1].rows[0][0].kind, CellKind::Number);
    EXPECT_EQ(texts_of(back.sheets[1]), (Texts{{"3.5", "True", "=1+2"}}));

    EXPECT_THROW(write_xlsx(dir.file("no/folder.xlsx"), wb), XlsxError);
    Workbook bad = wb;
    bad.sheets[1].name = "bad/name";
    EXPECT_THROW(write_xlsx(path, bad), XlsxError);
    EXPECT_EQ(texts_of(read_xlsx(path).sheets[0]), texts_of(back.sheets[0])) << "a failed write keeps the old file";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Damaged files from outside: every reading either succeeds or fails with XlsxError.
TEST(XlsxRead, DamagedWorkbooksFailCleanly) {
    testing::TempDir dir;
    const std::string path = dir.file("good.xlsx");
    Workbook wb = single_sheet_workbook("联系人", {{"显示名称", "昵称"}, {"张三", "42"}});
    wb.sheets[0].rows[1][1].kind = CellKind::Number;
    write_xlsx(path, wb);
    const std::string good = read_file(path);
    std::mt19937 rng(9);
    int failures = 0;
    for (int i = 0; i < 400; ++i) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 3) {
                case 0: bytes[at] = static_cast<char>(rng()); break;
                case 1: bytes.erase(at, 1 + rng() % 64); break;
                default: bytes.resize(at); break;
            }
            if (bytes.empty()) bytes = "x";
        }
        try {
            parse_xlsx(bytes);
        } catch (const XlsxError&) {
            ++failures;
        }
    }
    EXPECT_GT(failures, 0);
}

// --- differential tests against openpyxl ---------------------------------------------------

const std::vector<std::string> kTexts = {"显示名称", "张三", " lead", "trail ", " ", "a,b", "q\"q", "<&>", "line\nbreak",
                                         "😀", "0042", "=not formula", "True", "中文 text", "x"};

nlohmann::json reading_of(const Workbook& wb) {
    nlohmann::json sheets = nlohmann::json::array();
    for (const auto& s : wb.sheets) sheets.push_back({{"name", s.name}, {"rows", texts_of(s)}});
    return {{"active", wb.sheets[wb.active].name}, {"sheets", sheets}};
}

TEST(XlsxDifferential, OurWorkbooksReadByOpenpyxl) {
    KORVANE_REQUIRE_PYTHON("openpyxl");
    testing::TempDir dir;
    std::mt19937 rng(3);
    std::vector<Workbook> books;
    std::vector<std::string> paths;
    for (int b = 0; b < 40; ++b) {
        Workbook wb;
        const std::size_t sheets = 1 + rng() % 3;
        for (std::size_t s = 0; s < sheets; ++s) {
            Sheet sheet{"S" + std::to_string(s) + (s == 1 ? "联系人" : ""), {}};
            const std::size_t rows = rng() % 12;
            for (std::size_t r = 0; r < rows; ++r) {
                Row row(rng() % 9);
                for (auto& cell : row) {
                    switch (rng() % 6) {
                        case 0: break;  // empty
                        case 1: cell = {std::to_string(static_cast<int>(rng() % 2000) - 1000), CellKind::Number}; break;
                        case 2: cell = {natural_number_text(std::to_string((rng() % 100000) / 7.0)), CellKind::Number}; break;
                        case 3: cell = {rng() % 2 ? "True" : "False", CellKind::Boolean}; break;
                        default: cell = {kTexts[rng() % kTexts.size()], CellKind::Text}; break;
                    }
                }
                sheet.rows.push_back(std::move(row));
            }
            wb.sheets.push_back(std::move(sheet));
        }
        wb.active = rng() % sheets;
        paths.push_back(dir.file(std::to_string(b) + ".xlsx"));
        write_xlsx(paths.back(), wb);
        books.push_back(read_xlsx(paths.back()));
    }
    std::vector<std::string> args{"read"};
    args.insert(args.end(), paths.begin(), paths.end());
    const auto theirs = nlohmann::json::parse(testing::run_python_script("xlsx_oracle.py", args));
    for (std::size_t b = 0; b < books.size(); ++b) {
        EXPECT_EQ(reading_of(books[b]), theirs[b]) << paths[b];
    }
}

TEST(XlsxDifferential, OpenpyxlWorkbooksReadByUs) {
    KORVANE_REQUIRE_PYTHON("openpyxl");
    testing::TempDir dir;
    std::mt19937 rng(4);
    const std::vector<nlohmann::json> values = {42, -7, 0, 123456789012LL, 1.5, 0.1, 1e16, 1e-7, -0.0, 2.5e300,
                                                true, false, "", "=A1",
                                                {{"dt", "2024-03-05T10:00:00"}}, {{"dt", "2024-03-05T10:00:00.500"}},
                                                {{"dt", "1900-01-15T00:00:00"}}, {{"dt", "1900-03-01T06:30:00"}},
                                                {{"d", "2023-12-05"}}, {{"t", "10:05:00"}}, {{"t", "00:00:00.250"}},
                                                {{"td", 1.5}}, {{"td", 0.0001}}};
    nlohmann::json workbooks = nlohmann::json::array();
    for (int b = 0; b < 40; ++b) {
        nlohmann::json sheets = nlohmann::json::array();
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int s = 0; s < n; ++s) {
            nlohmann::json cells = nlohmann::json::array();
            for (int c = static_cast<int>(rng() % 30); c > 0; --c) {
                nlohmann::json v = rng() % 2 ? nlohmann::json(kTexts[rng() % kTexts.size()]) : values[rng() % values.size()];
                cells.push_back({1 + rng() % 15, 1 + rng() % 10, v});
            }
            sheets.push_back({{"name", "表" + std::to_string(s)}, {"cells", cells}});
        }
        workbooks.push_back({{"active", rng() % n}, {"sheets", sheets}});
    }
    testing::write_bytes(dir.file("workbooks.json"), workbooks.dump());
    testing::run_python_script("xlsx_oracle.py", {"write", dir.file("workbooks.json"), dir.path().string()});
    std::vector<std::string> args{"read"};
    for (std::size_t b = 0; b < workbooks.size(); ++b) args.push_back(dir.file(std::to_string(b) + ".xlsx"));
    const auto theirs = nlohmann::json::parse(testing::run_python_script("xlsx_oracle.py", args));
    for (std::size_t b = 0; b < workbooks.size(); ++b) {
        EXPECT_EQ(reading_of(read_xlsx(args[b + 1])), theirs[b]) << args[b + 1] << "\n" << workbooks[b].dump();
    }
}

// --- workbooks saved by other programs ------------------------------------------------------
// They read as the values the operator sees in them: formula cells as their cached results,
// booleans (also LibreOffice's TRUE() formulas) as True/False, date cells of every kind in one
// text form.

// exceljs.xlsx as written; libreoffice.xlsx is the same book opened and saved by LibreOffice,
// which calculated the one formula exceljs left without a value.
Texts exceljs_book(const std::string& d5) {
    return {{"显示名称", "数量", "单价", "合计", "已加", "日期", "备注"},
            {"张三", "2", "21", "42", "True", "2024-03-05 14:30:00", "0042"},
            {"李四", "3", "1.5", "4.5", "False", "2024-03-06 00:00:00", "第一行\n第二行"},
            {"王五", "", "2", "王五先生", "True", "", ""},
            {"赵六", "4", "5", d5, "", "", ""}};
}

TEST(XlsxProducers, EachCellReadsAsTheValueShown) {
    const std::pair<const char*, Texts> cases[] = {
        {"exceljs.xlsx", exceljs_book("=B5*C5")},  // no cached value: the formula text
        {"libreoffice.xlsx", exceljs_book("20")},
        {"sheetjs.xlsx",
         {{"显示名称", "时间", "合计", "已加", "日"},
          {"张三", "2024-03-05 14:30:00", "3", "True", "2024-03-05 00:00:00"},
          {"李四", "2024-03-06 08:05:09.250000", "", "False", "#DIV/0!"}}},
    };
    for (const auto& [file, expected] : cases) {
        const Workbook wb = read_xlsx(std::string(KORVANE_PRODUCER_WORKBOOKS) + "/" + file);
        ASSERT_EQ(wb.sheets.size(), 1u) << file;
        EXPECT_EQ(wb.sheets[0].name, "联系人") << file;
        EXPECT_EQ(texts_of(wb.sheets[0]), expected) << file;
    }
}

TEST(XlsxProducers, IsoDateCellsReadLikeOtherDates) {
    const std::pair<const char*, const char*> cases[] = {
        {"2024-03-05T14:30:00.000Z", "2024-03-05 14:30:00"},
        {"2024-03-05", "2024-03-05 00:00:00"},
        {"2024-03-05T14:30", "2024-03-05 14:30:00"},
        {"2024-03-05 14:30:07,5", "2024-03-05 14:30:07.500000"},
        {"2024-03-05T14:30:07.1234567+08:00", "2024-03-05 14:30:07.123456"},
        {"2024-02-29T00:00:00-0500", "2024-02-29 00:00:00"},
        {"T08:05:09", "08:05:09"},
        {"23:59", "23:59:00"},
    };
    for (const auto& [iso, text] : cases) EXPECT_EQ(iso_date_text(iso), text) << iso;
    for (const char* bad : {"", "2023-02-29", "2024-13-01", "2024-03-05T24:00", "2024-3-5", "2024-03-05T14:30Zx",
                            "2024-03-05T14:30:00+25:00", "yesterday", "0000-01-01"}) {
        EXPECT_EQ(iso_date_text(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace korvane::formats
