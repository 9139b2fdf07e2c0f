#include "utils/formats/csv.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

#include "python_oracle.h"
#include "utils/formats/file_io.h"

namespace korvane::formats {
namespace {

using Records = std::vector<CsvRecord>;

TEST(CsvRead, QuotingLineBreaksAndEmptyRecords) {
    const std::pair<const char*, Records> cases[] = {
        {"a,b\r\nc\n", {{"a", "b"}, {"c"}}},
        {"\xEF\xBB\xBF你好,回复|您好\n", {{"你好", "回复|您好"}}},
        {"\"x, y\",\"say \"\"hi\"\"\"\n", {{"x, y", "say \"hi\""}}},
        {"\"two\r\nlines\",z\n", {{"two\r\nlines", "z"}}},
        {"a\n\nb\n", {{"a"}, {}, {"b"}}},
        {"a,\n,\n", {{"a", ""}, {"", ""}}},
        {"\"\"\n", {{""}}},
        {"ab\"c\"d,\"q\"tail\n", {{"ab\"c\"d", "qtail"}}},
        {"last", {{"last"}}},
        {"\"open\nend", {{"open\nend"}}},
        {"a\rb\r\n", {{"a"}, {"b"}}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parse_csv(text), expected) << text;
}

TEST(CsvRead, InvalidUtf8FailsOrIsReplaced) {
    const std::string text = "ok,1\n\"bad\n\xff\",2\n";
    try {
        parse_csv(text, InvalidUtf8::Fail);
        ADD_FAILURE() << "invalid UTF-8 accepted";
    } catch (const CsvError& e) {
        EXPECT_STREQ(e.what(), "第 3 行：文件不是有效的 UTF-8 文本");
    }
    EXPECT_EQ(parse_csv(text, InvalidUtf8::Replace), (Records{{"ok", "1"}, {"bad\n\xEF\xBF\xBD", "2"}}));
}

// A file saved as "CSV" by a spreadsheet program on Chinese Windows is GBK: the message says so
// and how to save it; other bytes that are not UTF-8 do not get that advice.
TEST(CsvRead, GbkFilesAreNamedInTheMessage) {
    const std::pair<std::string, bool> cases[] = {
        {"\xC4\xE3\xBA\xC3,\xBB\xD8\xB8\xB4|\xC4\xFA\xBA\xC3\r\n", true},  // 你好,回复|您好
        {"key,value\n\xD7\xCA\xC1\xCF,\xB8\xBD\xBC\xFE|a.pdf\n", true},    // 资料,附件|a.pdf on line 2
        {"ok\n\xff\xfe,1\n", false},
        {"\xC4\xE3\xBA", false},  // a lead byte at the end
        {"caf\xE9,1\n", false},    // Latin-1
    };
    for (const auto& [bytes, gbk] : cases) {
        try {
            parse_csv(bytes, InvalidUtf8::Fail);
            ADD_FAILURE() << "accepted";
        } catch (const CsvError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.find("GBK") != std::string::npos, gbk) << what;
            EXPECT_EQ(what.find("CSV UTF-8") != std::string::npos, gbk) << what;
        }
    }
}

TEST(CsvWrite, Rfc4180) {
    EXPECT_EQ(render_csv({{"标签名称"}, {"a,b"}, {"say \"x\""}, {""}, {"line\nbreak", "plain"}, {}}),
              "标签名称\r\n\"a,b\"\r\n\"say \"\"x\"\"\"\r\n\"\"\r\n\"line\nbreak\",plain\r\n\r\n");
}

std::string random_csv_text(std::mt19937& rng, bool with_invalid) {
    static const std::vector<std::string> pieces = {
        "a", "b", "文本", "附件", " ", ",", ",", "\"", "\"\"", "\n", "\r\n", "\r", "x y", "\t", "\xe3\x80\x80",
        "'", "\\", "0", "\xef\xbb\xbf"};
    static const std::vector<std::string> bad = {"\xff", "\xe4\xb8", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"};
    std::string out;
    if (rng() % 10 == 0) out += "\xef\xbb\xbf";
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
        if (with_invalid && rng() % 30 == 0) {
            out += bad[rng() % bad.size()];
        } else {
            out += pieces[rng() % pieces.size()];
        }
    }
    return out;
}

TEST(CsvDifferential, GeneratedFilesReadAsPythonCsvReadsThem) {
    KORVANE_REQUIRE_PYTHON("csv");
    testing::TempDir dir;
    std::mt19937 rng(11);
    std::vector<std::string> texts, paths;
    for (int i = 0; i < 800; ++i) {
        texts.push_back(random_csv_text(rng, i % 2 == 0));
        paths.push_back(dir.file(std::to_string(i) + ".csv"));
        testing::write_bytes(paths.back(), texts.back());
    }
    for (const char* mode : {"replace", "strict"}) {
        std::vector<std::string> args{mode};
        args.insert(args.end(), paths.begin(), paths.end());
        const auto theirs = nlohmann::json::parse(testing::run_python_script("csv_read.py", args));
        ASSERT_EQ(theirs.size(), texts.size());
        const InvalidUtf8 policy = std::string(mode) == "strict" ? InvalidUtf8::Fail : InvalidUtf8::Replace;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            nlohmann::json ours;
            try {
                ours = parse_csv(texts[i], policy);
            } catch (const CsvError&) {
                ours = nullptr;
            }
            EXPECT_EQ(ours, theirs[i]) << mode << " " << paths[i];
        }
    }
}

TEST(CsvDifferential, WrittenTextMatchesPythonCsvWriter) {
    KORVANE_REQUIRE_PYTHON("csv");
    testing::TempDir dir;
    std::mt19937 rng(12);
    static const std::vector<std::string> fields = {"", "标签", "a,b", "q\"q", "\"", "line\nbreak", "cr\r", " lead",
                                                    "trail ", "x", "\t", ",", "'"};
    nlohmann::json docs = nlohmann::json::array();
    std::vector<std::vector<CsvRecord>> ours;
    for (int d = 0; d < 200; ++d) {
        std::vector<CsvRecord> records(rng() % 5);
        for (auto& r : records) {
            r.resize(rng() % 4);
            for (auto& f : r) f = fields[rng() % fields.size()];
        }
        docs.push_back(records);
        ours.push_back(records);
    }
    write_file_atomically(dir.file("in.json"), docs.dump());
    testing::run_python_script("csv_write.py", {dir.file("in.json"), dir.path().string()});
    for (std::size_t d = 0; d < ours.size(); ++d) {
        EXPECT_EQ(render_csv(ours[d]), read_file(dir.file(std::to_string(d) + ".csv"))) << docs[d].dump();
    }
}

}  // namespace
}  // namespace korvane::formats
