#include "utils/formats/csv.h"

#include "utils/core/utf8.h"
#include "utils/formats/text_rules.h"

namespace korvane::formats {

namespace {

enum class State { StartRecord, StartField, InField, InQuoted, QuoteInQuoted, EatNewline };

// Feeds characters and end-of-line events; collects records.
class Reader {
public:
    explicit Reader(std::vector<CsvRecord>& out) : out_(out) {}

    void character(char c) {
        switch (state_) {
            case State::StartRecord:
                if (c == '\n' || c == '\r') {
                    state_ = State::EatNewline;
                    return;
                }
                state_ = State::StartField;
                [[fallthrough]];
            case State::StartField:
                if (c == '\n' || c == '\r') {
                    save_field();
                    state_ = State::EatNewline;
                } else if (c == '"') {
                    state_ = State::InQuoted;
                } else if (c == ',') {
                    save_field();
                } else {
                    field_.push_back(c);
                    state_ = State::InField;
                }
                return;
            case State::InField:
                if (c == '\n' || c == '\r') {
                    save_field();
                    state_ = State::EatNewline;
                } else if (c == ',') {
                    save_field();
                    state_ = State::StartField;
                } else {
                    field_.push_back(c);
                }
                return;
            case State::InQuoted:
                if (c == '"') {
                    state_ = State::QuoteInQuoted;
                } else {
                    field_.push_back(c);
                }
                return;
            case State::QuoteInQuoted:
                if (c == '"') {
                    field_.push_back(c);
                    state_ = State::InQuoted;
                } else if (c == ',') {
                    save_field();
                    state_ = State::StartField;
                } else if (c == '\n' || c == '\r') {
                    save_field();
                    state_ = State::EatNewline;
                } else {
                    field_.push_back(c);
                    state_ = State::InField;
                }
                return;
            case State::EatNewline:
                // Lines are split right after their end, so only the LF of a CR LF arrives here.
                return;
        }
    }

    void end_of_line() {
        switch (state_) {
            case State::StartRecord:
                finish_record();  // an empty line: a record without fields
                return;
            case State::StartField:
            case State::InField:
            case State::QuoteInQuoted:
                save_field();
                finish_record();
                return;
            case State::InQuoted:
                return;  // the line break belongs to the quoted field
            case State::EatNewline:
                finish_record();
                return;
        }
    }

    void end_of_input() {
        // An unterminated quoted field ends the last record with what it holds.
        if (state_ == State::InQuoted || !field_.empty()) {
            save_field();
            finish_record();
        }
    }

private:
    void save_field() {
        record_.push_back(std::move(field_));
        field_.clear();
    }
    void finish_record() {
        out_.push_back(std::move(record_));
        record_.clear();
        state_ = State::StartRecord;
    }

    std::vector<CsvRecord>& out_;
    State state_ = State::StartRecord;
    CsvRecord record_;
    std::string field_;
};

}  // namespace

bool looks_like_gbk(std::string_view bytes) {
    bool pairs = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) continue;
        if (lead == 0x80 || lead == 0xFF || i + 1 == bytes.size()) return false;
        const auto trail = static_cast<unsigned char>(bytes[++i]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
        pairs = true;
    }
    return pairs;
}

std::vector<CsvRecord> parse_csv(std::string_view bytes, InvalidUtf8 invalid) {
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    std::string cleaned;
    if (!utf8::is_valid(bytes)) {
        if (invalid == InvalidUtf8::Fail) {
            std::string message = "第 " + std::to_string(first_invalid_utf8_line(bytes)) + " 行：文件不是有效的 UTF-8 文本";
            if (looks_like_gbk(bytes)) {
                message += "；看起来是 GBK 编码（中文 Windows 上的表格程序存为 \"CSV\" 时用的编码）："
                           "请重新另存为 \"CSV UTF-8\"";
            }
            throw CsvError(message);
        }
        cleaned = utf8::sanitize(bytes);
        bytes = cleaned;
    }
    std::vector<CsvRecord> records;
    Reader reader(records);
    // Special characters are all ASCII, so the UTF-8 bytes can be fed one by one.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        reader.character(c);
        const bool line_ends =
            c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'));
        if (line_ends) reader.end_of_line();
    }
    if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') reader.end_of_line();
    reader.end_of_input();
    return records;
}

std::string render_csv(const std::vector<CsvRecord>& records, std::string_view line_end) {
    std::string out;
    for (const auto& record : records) {
        if (record.size() == 1 && record[0].empty()) {
            out += "\"\"";
        } else {
            for (std::size_t i = 0; i < record.size(); ++i) {
                if (i > 0) out += ',';
                const std::string& f = record[i];
                if (f.find_first_of(",\"\r\n") == std::string::npos) {
                    out += f;
                    continue;
                }
                out += '"';
                for (char c : f) {
                    if (c == '"') out += '"';
                    out += c;
                }
                out += '"';
            }
        }
        out += line_end;
    }
    return out;
}

}  // namespace korvane::formats
