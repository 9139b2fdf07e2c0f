#include "fuzz/fuzz_checks.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <zlib.h>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "utils/chat/chat_entry.h"
#include "utils/core/console.h"
#include "utils/formats/csv.h"
#include "utils/formats/file_io.h"
#include "utils/formats/ini.h"
#include "utils/formats/xlsx.h"
#include "utils/formats/xml_stream.h"
#include "utils/massmsg/task_file.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/moments_text.h"
#include "utils/wordpress/http_client.h"
#include "utils/wordpress/wordpress_publisher.h"

namespace korvane::fuzz {

namespace {

void require(bool holds, const std::string& what) {
    if (!holds) throw PropertyViolated(what);
}

// Splits the input at 0x01 bytes into at most `n` fields (missing ones empty).
std::vector<std::string> fields(std::string_view input, std::size_t n) {
    std::vector<std::string> out(n);
    std::size_t f = 0;
    for (char c : input) {
        if (c == '\x01' && f + 1 < n) {
            ++f;
        } else {
            out[f] += c;
        }
    }
    return out;
}

// --- INI ----------------------------------------------------------------------------------

std::string ini_shape(const formats::IniDocument& doc) {
    std::string out;
    auto section = [&](const formats::IniSection& s) {
        out += "[" + s.name() + "]\n";
        for (const auto& e : s.entries()) out += e.key + "=" + e.value + "\x01";
    };
    section(doc.defaults());
    for (const auto& s : doc.sections()) section(s);
    return out;
}

// --- xlsx ---------------------------------------------------------------------------------

void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, unsigned long v) {
    put16(out, static_cast<unsigned>(v & 0xFFFF));
    put16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

// A zip of stored (uncompressed) parts, so the fuzzer reaches the XML without crafting deflate.
std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::string out, directory;
    for (const auto& [name, data] : parts) {
        const unsigned long crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        const unsigned long offset = out.size();
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0);
        put32(out, crc), put32(out, data.size()), put32(out, data.size());
        put16(out, static_cast<unsigned>(name.size())), put16(out, 0);
        out += name + data;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0);
        put32(directory, crc), put32(directory, data.size()), put32(directory, data.size());
        put16(directory, static_cast<unsigned>(name.size())), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
        directory += name;
    }
    const unsigned long directory_offset = out.size();
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0);
    put16(out, static_cast<unsigned>(parts.size())), put16(out, static_cast<unsigned>(parts.size()));
    put32(out, directory.size()), put32(out, directory_offset);
    put16(out, 0);
    return out;
}

const char* const kRootRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const char* const kWorkbook =
    R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="联系人" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char* const kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
const char* const kShared =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>显示名称</t></si><si><r><t>ri</t></r><r><t>ch</t></r></si></sst>)";
const char* const kStyles =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd hh:mm"/></numFmts>)"
    R"(<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="46"/></cellXfs></styleSheet>)";

std::string xml_events(formats::XmlStream& xml) {
    std::string out;
    for (auto e = xml.next(); e != formats::XmlStream::Event::Done; e = xml.next()) {
        switch (e) {
            case formats::XmlStream::Event::Start:
                out += "<" + std::string(xml.name());
                for (const char* a : {"r", "t", "s", "id"}) {
                    if (const auto* v = xml.attribute(a)) out += " " + std::string(a) + "=" + std::string(*v);
                }
                out += ">" + std::to_string(xml.depth());
                break;
            case formats::XmlStream::Event::End: out += "</" + std::string(xml.name()) + ">"; break;
            default: out += "[" + std::string(xml.text()) + "]"; break;
        }
    }
    return out;
}

// Events of the whole document, or "error" when it is refused.
std::string xml_reading(std::string_view doc, std::size_t step) {
    std::size_t at = 0;
    formats::XmlStream xml([&](char* buffer, std::size_t capacity) {
        const std::size_t n = std::min({step, capacity, doc.size() - at});
        std::memcpy(buffer, doc.data() + at, n);
        at += n;
        return n;
    });
    try {
        return xml_events(xml);
    } catch (const formats::XmlError&) {
        return "error";
    }
}

// --- task file ----------------------------------------------------------------------------

// A folder of this process's own, removed at exit.
struct TempFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("korvane-fuzz-" + std::to_string(::getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

std::string temp_path(const char* name) {
    static const TempFolder folder;
    return (folder.path / name).string();
}

struct QuietConsole {
    QuietConsole() : old(set_console_sink([](const std::string&) {})) {}
    ~QuietConsole() { set_console_sink(std::move(old)); }
    LineSink old;
};

// --- WordPress ------------------------------------------------------------------------------

// A site that answers each request with the next status of the input and a body of it.
class ScriptedSite : public wordpress::HttpClient {
public:
    ScriptedSite(std::string statuses, std::string upload_body, std::string lookup_body)
        : statuses_(std::move(statuses)), upload_body_(std::move(upload_body)), lookup_body_(std::move(lookup_body)) {}

    wordpress::HttpResponse send(const wordpress::HttpRequest& request) override {
        static const long kStatuses[] = {201, 200, 400, 500, 302, 0};
        const unsigned char pick = n_ < statuses_.size() ? static_cast<unsigned char>(statuses_[n_]) : 0;
        ++n_;
        wordpress::HttpResponse response{kStatuses[pick % std::size(kStatuses)], {}};
        const bool lookup = request.method == "GET";
        response.body = lookup ? lookup_body_ : upload_body_;
        for (const auto& [name, value] : request.headers) {
            if (name == "Content-Type" && value == "application/json") last_create_status = response.status;  // the article
        }
        return response;
    }
    long last_create_status = -1;

private:
    std::string statuses_, upload_body_, lookup_body_;
    std::size_t n_ = 0;
};

}  // namespace

void check_ini(std::string_view input) {
    formats::IniDocument doc;
    try {
        doc = formats::parse_ini(input);
    } catch (const formats::IniError&) {
        return;
    }
    for (const auto& s : doc.sections()) {
        for (const auto& key : doc.keys(s.name())) {
            try {
                doc.get(s.name(), key);
            } catch (const formats::IniError&) {
                // a lone "%" or a bad reference: reported to the operator, not a crash
            }
        }
    }
    std::string rendered;
    try {
        rendered = formats::render_ini(doc, "\n");
    } catch (const formats::IniError&) {
        return;  // the writer refuses values the percent rules reject
    }
    formats::IniDocument again;
    try {
        again = formats::parse_ini(rendered);
    } catch (const formats::IniError& e) {
        throw PropertyViolated(std::string("the writer's text does not read back: ") + e.what());
    }
    require(ini_shape(again) == ini_shape(doc), "the document changed through the writer");
}

void check_csv(std::string_view input) {
    for (const auto mode : {formats::InvalidUtf8::Fail, formats::InvalidUtf8::Replace}) {
        std::vector<formats::CsvRecord> records;
        try {
            records = formats::parse_csv(input, mode);
        } catch (const formats::CsvError&) {
            require(mode == formats::InvalidUtf8::Fail, "the replacing reader failed");
            continue;
        }
        // Written as the program writes CSV files: byte-order mark first.
        const std::string rendered = std::string(formats::kUtf8Bom) + formats::render_csv(records);
        std::vector<formats::CsvRecord> again;
        try {
            again = formats::parse_csv(rendered, formats::InvalidUtf8::Fail);
        } catch (const formats::CsvError& e) {
            throw PropertyViolated(std::string("the writer's text does not read back: ") + e.what());
        }
        require(again == records, "the records changed through the writer");
    }
}

void check_xlsx(std::string_view input) {
    try {
        formats::parse_xlsx(input);
    } catch (const formats::XlsxError&) {
    }
}

void check_xlsx_sheet(std::string_view input) {
    const std::string whole = xml_reading(input, std::size_t{1} << 20);
    require(xml_reading(input, 1) == whole, "one byte at a time reads differently");
    require(xml_reading(input, 7) == whole, "seven bytes at a time read differently");
    const std::string book = stored_zip({{"_rels/.rels", kRootRels},
                                         {"xl/workbook.xml", kWorkbook},
                                         {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                         {"xl/sharedStrings.xml", kShared},
                                         {"xl/styles.xml", kStyles},
                                         {"xl/worksheets/sheet1.xml", std::string(input)}});
    try {
        const formats::Workbook wb = formats::parse_xlsx(book);
        require(whole != "error", "a sheet the XML reader refuses was read");
        for (const auto& row : wb.sheets.at(0).rows) require(row.size() <= 16384, "a row wider than a sheet");
    } catch (const formats::XlsxError&) {
    }
}

void check_task_file(std::string_view input) {
    QuietConsole quiet;
    const std::string path = temp_path("tasks.json");
    formats::write_file_atomically(path, input);
    std::vector<std::string> log;
    const massmsg::TaskQueue queue =
        massmsg::load_mass_message_tasks(path, [&](const std::string& line) { log.push_back(line); }, false);
    if (queue.tasks.empty()) return;
    require(queue.next_task_id == massmsg::next_id_after(queue.tasks), "the next ID is not after every ID");
    massmsg::save_mass_message_tasks(path, queue.tasks);
    const massmsg::TaskQueue again = massmsg::load_mass_message_tasks(path, [](const std::string&) {}, false);
    require(again.tasks == queue.tasks, "a saved queue loads differently");
    require(formats::read_file(path) == massmsg::render_task_file(again.tasks), "saving twice gives another text");
}

void check_moments_text(std::string_view input) {
    QuietConsole quiet;
    const auto f = fields(input, 4);
    const platform::LocalTime now{2024, 3, 5, 9, 30, 0, 0, 2};
    try {
        moments::parse_circle_Name(f[0], f[1], f[2], now);
    } catch (const moments::TextReplaceError&) {
    }
    try {
        const moments::TimelinePost post = moments::extract_info(f[0], f[3], now, f[2]);
        require(post.now_time.empty() || post.now_time.size() == std::string("2024年03月05日 09:30").size(),
                "a relative time gives a malformed date: " + post.now_time);
    } catch (const moments::TextReplaceError&) {
    } catch (const std::runtime_error&) {
        // a relative time centuries back is refused
    }
}

void check_chat_entry(std::string_view input) {
    const std::string name(input);
    chat::is_unread_chat_entry(name);
    chat::is_time_separator(name);
    if (const auto entry = chat::parse_chat_entry(name)) {
        require(entry->count_part.find("条未读") != std::string::npos, "the count part holds no 条未读");
        try {
            chat::unread_count(entry->count_part);
        } catch (const std::invalid_argument&) {
        }
    }
}

void check_wordpress_response(std::string_view input) {
    QuietConsole quiet;
    const auto f = fields(input, 4);
    static const std::string image = [] {
        const std::string path = temp_path("春天.jpg");
        formats::write_file_atomically(path, std::string("\xFF\xD8jpeg", 6));
        return path;
    }();
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop(clock);
    LiveSettings settings;
    settings.set_text("wordpress_api", f[3].empty() ? "https://example.com/wp-json/wp/v2/posts" : f[3]);
    settings.set_text("wordpress_username", "editor");
    settings.set_text("wordpress_password", "pass");
    settings.set_text("circle_database", temp_path("none.xlsx"));
    std::atomic<bool> stop{false};
    flow::FlowContext context(desktop, settings, stop, [](const std::string&) {}, {}, [](const std::string&) {});
    ScriptedSite site(f[0], f[1], f[2]);
    moments::MomentsDatabase database(temp_path("none.xlsx"), clock);
    wordpress::WordpressPublisher publisher(context, site, database);
    try {
        const auto outcome = publisher.publish_wp_post(temp_path("none.xlsx"), "春天来了", {image}, "key");
        require(outcome != wordpress::PublishOutcome::published || site.last_create_status == 201,
                "published without a 201");
    } catch (const nlohmann::json::exception&) {
        // a media look-up answered 200 with a body that is not JSON: the run's catch-all reports it
    }
}

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"ini", check_ini},           {"csv", check_csv},
        {"xlsx", check_xlsx},         {"xlsx_sheet", check_xlsx_sheet},
        {"task_file", check_task_file}, {"moments_text", check_moments_text},
        {"chat_entry", check_chat_entry}, {"wordpress_response", check_wordpress_response},
    };
    return all;
}

}  // namespace korvane::fuzz
