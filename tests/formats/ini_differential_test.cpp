// Generated INI files read by us and by Python's configparser must give the same sections,
// keys, values (after percent processing), booleans, integers and the same failures.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>

#include "python_oracle.h"
#include "utils/formats/file_io.h"
#include "utils/formats/ini.h"

namespace korvane::formats {
namespace {

class IniCorpus {
public:
    explicit IniCorpus(unsigned seed) : rng_(seed) {}

    std::string file() {
        std::string out;
        const std::string eol = pick<std::string>({"\n", "\n", "\r\n", "\r"});
        if (chance(2)) out += "\xef\xbb\xbf";
        if (chance(8)) out += pick<std::string>({"# head", "stray = 1", "", ";x"}) + eol;
        out += "[" + pick<std::string>({"General", "S", "DEFAULT"}) + "]" + eol;
        const int lines = 3 + static_cast<int>(rng_() % 20);
        for (int i = 0; i < lines; ++i) {
            out += line();
            out += chance(10) ? pick<std::string>({"\n", "\r\n", "\r"}) : eol;
        }
        if (chance(3)) out += "[Z]\nk = \xe4\xb8" + eol;  // truncated UTF-8
        return out;
    }

private:
    bool chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
    template <typename T>
    T pick(std::initializer_list<T> items) {
        auto it = items.begin();
        std::advance(it, rng_() % items.size());
        return *it;
    }

    std::string blanks() { return pick<std::string>({"", "", " ", "  ", "\t", "\xe3\x80\x80", " \t"}); }

    std::string key() {
        if (chance(50)) return "k" + std::to_string(rng_() % 40);
        return pick<std::string>({"a", "A", "b", "key", "Key", "timer_task_fast", "x y", "ä", "Ä", "中", "k.1",
                                  "Δ", "δ", "[k]", "#k", "Ж", "ж"});
    }

    std::string value() {
        std::string v = blanks();
        const int pieces = static_cast<int>(rng_() % 4);
        for (int i = 0; i < pieces; ++i) {
            v += pick<std::string>({"text", "yes", "No", "ON", "0", "1", "42", "-7", "+3", "1_000", "1__0", "_5",
                                    " ", "%%", "%(a)s", "%(A)s", "%(key)s", "%(nope)s", "%(k1)s", "%(k2)s", "%(K3)s", "%", "%(", "%(a)",
                                    "100%", "; c", "# d", "=", ":", "中文", "\xe3\x80\x80", "\t", "%(b)s"});
        }
        return v + blanks();
    }

    std::string line() {
        switch (rng_() % 30) {
            case 0:
            case 1:
                return blanks() + "[" +
                       pick<std::string>({"S", "T", "U", "V", "W", "General", "general", "DEFAULT",
                                          "DEFAULT", " S ", "a]b", "x] y", "中文", "Ω", "s"}) +
                       "]" + (chance(10) ? " tail" : "");
            case 2: return "";
            case 3: return blanks() + pick<std::string>({"#", ";"}) + " note";
            case 4: return pick<std::string>({" ", "  ", "\t", "\xe3\x80\x80"}) + value() + "x";
            case 5: return chance(40) ? pick<std::string>({"words only", "= v", "[]", "[", "  "}) : "";
            default:
                return blanks() + key() + blanks() + pick<std::string>({"=", ":", " = ", " : "}) + value();
        }
    }

    std::mt19937 rng_;
};

nlohmann::json our_reading(const std::string& bytes) {
    nlohmann::json out;
    IniDocument doc;
    try {
        doc = parse_ini(bytes);
    } catch (const IniError&) {
        out["error"] = true;
        return out;
    }
    out["sections"] = nlohmann::json::array();
    for (const auto& s : doc.sections()) {
        nlohmann::json items = nlohmann::json::array();
        for (const auto& k : doc.keys(s.name())) {
            nlohmann::json entry{{"key", k}};
            try {
                entry["value"] = *doc.get(s.name(), k);
            } catch (const IniError&) {
                entry["error"] = true;
                items.push_back(entry);
                continue;
            }
            try {
                entry["bool"] = doc.get_bool(s.name(), k);
            } catch (const IniError&) {
            }
            try {
                entry["int"] = std::to_string(doc.get_int(s.name(), k));
            } catch (const IniError&) {
            }
            items.push_back(entry);
        }
        out["sections"].push_back({{"name", s.name()}, {"items", items}});
    }
    return out;
}

// Python names its failures; we only ask that both sides fail on the same files and keys.
nlohmann::json normalised(nlohmann::json j) {
    if (j.contains("error")) return nlohmann::json{{"error", true}};
    for (auto& s : j["sections"]) {
        for (auto& e : s["items"]) {
            if (e.contains("error")) e["error"] = true;
        }
    }
    return j;
}

TEST(IniDifferential, GeneratedFilesReadAsConfigparserReadsThem) {
    KORVANE_REQUIRE_PYTHON("configparser");
    testing::TempDir dir;
    IniCorpus corpus(20240305);
    constexpr int kFiles = 600;
    std::vector<std::string> paths, texts;
    for (int i = 0; i < kFiles; ++i) {
        texts.push_back(corpus.file());
        paths.push_back(dir.file(std::to_string(i) + ".ini"));
        testing::write_bytes(paths.back(), texts.back());
    }
    const auto theirs = nlohmann::json::parse(testing::run_python_script("ini_read.py", paths));
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kFiles));
    int read_ok = 0;
    for (int i = 0; i < kFiles; ++i) {
        const auto ours = our_reading(texts[i]);
        EXPECT_EQ(ours, normalised(theirs[i])) << "file " << paths[i] << ":\n" << texts[i];
        if (!ours.contains("error")) ++read_ok;
    }
    // The corpus must exercise both sides of the rules, not only failures.
    EXPECT_GT(read_ok, kFiles / 5);
    EXPECT_LT(read_ok, kFiles);
}

TEST(IniDifferential, WrittenTextMatchesConfigparser) {
    KORVANE_REQUIRE_PYTHON("configparser");
    testing::TempDir dir;
    std::mt19937 rng(7);
    const std::vector<std::string> values = {"", "plain", "C:\\dir\\file.csv", "a%%b", "%(k0)s/x", "50%",
                                             "two\nlines", "中文 ", "%(", "True", "x = y", "; not a comment"};
    nlohmann::json docs = nlohmann::json::array();
    std::vector<IniDocument> ours;
    for (int d = 0; d < 200; ++d) {
        nlohmann::json sections = nlohmann::json::array();
        IniDocument doc;
        const int n = 1 + static_cast<int>(rng() % 4);
        for (int s = 0; s < n; ++s) {
            const std::string name = "S" + std::to_string(s);
            auto& sec = doc.add_section(name);
            nlohmann::json items = nlohmann::json::array();
            const int keys = static_cast<int>(rng() % 5);
            for (int k = 0; k < keys; ++k) {
                const std::string key = "k" + std::to_string(k);
                const std::string& v = values[rng() % values.size()];
                sec.set(key, v);
                items.push_back({key, v});
            }
            sections.push_back({name, items});
        }
        docs.push_back(sections);
        ours.push_back(std::move(doc));
    }
    const std::string input = dir.file("docs.json");
    write_file_atomically(input, docs.dump());
    testing::run_python_script("ini_write.py", {input, dir.path().string()});
    for (std::size_t d = 0; d < ours.size(); ++d) {
        const std::string theirs = read_file(dir.file(std::to_string(d) + ".ini"));
        std::string mine;
        try {
            mine = render_ini(ours[d], "\n");
        } catch (const IniError&) {
            mine = "ERROR";
        }
        EXPECT_EQ(mine, theirs) << "document " << d << ": " << docs[d].dump();
    }
}

}  // namespace
}  // namespace korvane::formats
