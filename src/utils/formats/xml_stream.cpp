#include "utils/formats/xml_stream.h"

#include <algorithm>
#include <cstring>

namespace korvane::formats {

namespace {

constexpr std::size_t kChunk = 64 * 1024;

// Byte classes, looked up once per byte in the hot loops.
enum : unsigned char { kSpace = 1, kEndsName = 2, kBadNameStart = 4, kNeedsDecode = 8, kNeedsDecodeInAttribute = 16 };

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        for (unsigned char c : {' ', '\t', '\n', '\r'}) of[c] |= kSpace | kEndsName | kBadNameStart;
        for (unsigned char c : {'/', '>', '=', '\0'}) of[c] |= kEndsName | kBadNameStart;
        for (unsigned char c : {'-', '.', '"', '\'', '<', '&'}) of[c] |= kBadNameStart;
        for (unsigned char c = '0'; c <= '9'; ++c) of[c] |= kBadNameStart;
        for (unsigned char c : {'&', '\r'}) of[c] |= kNeedsDecode | kNeedsDecodeInAttribute;
        for (unsigned char c : {'\n', '\t', '<'}) of[c] |= kNeedsDecodeInAttribute;
    }
};
constexpr ByteClasses kClasses;

bool has(char c, unsigned char cls) { return (kClasses.of[static_cast<unsigned char>(c)] & cls) != 0; }
bool is_space(char c) { return has(c, kSpace); }
bool ends_name(char c) { return has(c, kEndsName); }
bool bad_name_start(char c) { return has(c, kBadNameStart); }

bool xml_char(unsigned long cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// Writes the UTF-8 form of `cp` at `out`; returns the byte after it.
char* put_utf8(char* out, unsigned long cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

XmlStream::XmlStream(Source source) : source_(std::move(source)) {}

XmlStream::XmlStream(std::string_view document)
    : source_([document](char* buffer, std::size_t capacity) mutable {
          const std::size_t n = std::min(capacity, document.size());
          std::memcpy(buffer, document.data(), n);
          document.remove_prefix(n);
          return n;
      }) {}

void XmlStream::fail(const std::string& why) const {
    throw XmlError(why + " (near byte " + std::to_string(consumed_ + pos_) + ")");
}

bool XmlStream::fill() {
    if (at_end_) return false;
    // Read into a chunk of its own: growing the buffer first would clear a whole chunk for a
    // source that hands over a few bytes at a time.
    if (!chunk_) chunk_ = std::make_unique<char[]>(kChunk);
    const std::size_t n = source_(chunk_.get(), kChunk);
    buffer_.append(chunk_.get(), n);
    if (n == 0) at_end_ = true;
    return n != 0;
}

bool XmlStream::ensure(std::size_t bytes) {
    while (buffer_.size() - pos_ < bytes) {
        if (!fill()) return false;
    }
    return true;
}

std::size_t XmlStream::find(char c, std::size_t from) {
    for (;;) {
        if (from < buffer_.size()) {
            const void* hit = std::memchr(buffer_.data() + from, c, buffer_.size() - from);
            if (hit != nullptr) return static_cast<std::size_t>(static_cast<const char*>(hit) - buffer_.data());
        }
        from = std::max(from, buffer_.size());
        if (!fill()) return std::string::npos;
    }
}

std::size_t XmlStream::find(std::string_view what, std::size_t from) {
    for (;;) {
        const std::size_t at = find(what[0], from);
        if (at == std::string::npos) return at;
        while (buffer_.size() < at + what.size()) {
            if (!fill()) return std::string::npos;
        }
        if (buffer_.compare(at, what.size(), what) == 0) return at;
        from = at + 1;
    }
}

// Drops the bytes read so far, once they are most of the buffer (so each byte moves at most once).
void XmlStream::compact() {
    if (pos_ < kChunk / 2 || pos_ < buffer_.size() / 2) return;
    consumed_ += pos_;
    buffer_.erase(0, pos_);
    pos_ = 0;
}

std::string_view XmlStream::local(std::string_view qualified) const {
    const std::size_t colon = qualified.rfind(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

const std::string_view* XmlStream::attribute(std::string_view local_name) const {
    for (const auto& a : attributes_) {
        if (a.local == local_name) return &a.value;
    }
    return nullptr;
}

char XmlStream::at_refill(std::size_t i) {
    while (i >= buffer_.size()) {
        if (!fill()) fail("the document ends inside a tag");
    }
    return buffer_[i];
}

// Replaces entities and line ends in place (the result is never longer than the source).
std::string_view XmlStream::decode(std::size_t begin, std::size_t end, bool attribute, bool entities) {
    char* const start = buffer_.data() + begin;
    char* const stop = buffer_.data() + end;
    char* q = start;
    // Most values hold nothing to replace: skip to the first byte that needs work.
    const unsigned char special = attribute ? kNeedsDecodeInAttribute : kNeedsDecode;
    while (q < stop && !has(*q, special)) ++q;
    char* out = q;
    while (q < stop) {
        const char c = *q;
        if (c == '&' && entities) {
            char* semi = static_cast<char*>(std::memchr(q, ';', static_cast<std::size_t>(stop - q)));
            if (semi == nullptr) fail("an '&' that starts no entity");
            const std::string_view ref(q + 1, static_cast<std::size_t>(semi - q - 1));
            if (ref == "lt") {
                *out++ = '<';
            } else if (ref == "gt") {
                *out++ = '>';
            } else if (ref == "amp") {
                *out++ = '&';
            } else if (ref == "quot") {
                *out++ = '"';
            } else if (ref == "apos") {
                *out++ = '\'';
            } else if (ref.size() >= 2 && ref[0] == '#') {
                const bool hex = ref[1] == 'x';
                const std::string_view digits = ref.substr(hex ? 2 : 1);
                unsigned long cp = 0;
                if (digits.empty() || digits.size() > 8) fail("a bad character reference");
                for (char d : digits) {
                    int v = -1;
                    if (d >= '0' && d <= '9') v = d - '0';
                    else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                    else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                    if (v < 0) fail("a bad character reference");
                    cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                }
                if (!xml_char(cp)) fail("a character reference to a character XML does not allow");
                out = put_utf8(out, cp);
            } else {
                fail("an unknown entity &" + std::string(ref.substr(0, 32)) + ";");
            }
            q = semi + 1;
        } else if (c == '\r') {
            *out++ = attribute ? ' ' : '\n';
            q += q + 1 < stop && q[1] == '\n' ? 2 : 1;
        } else if (attribute && (c == '\n' || c == '\t')) {
            *out++ = ' ';
            ++q;
        } else if (attribute && c == '<') {
            fail("a '<' inside an attribute value");
        } else {
            *out++ = *q++;
        }
    }
    return {start, static_cast<std::size_t>(out - start)};
}

XmlStream::Event XmlStream::next() {
    if (pending_end_) {
        pending_end_ = false;
        end_name_ = std::move(open_.back());
        open_.pop_back();
        name_ = local(end_name_);
        attributes_.clear();
        return Event::End;
    }
    compact();
    attributes_.clear();
    if (!started_) {
        started_ = true;
        if (ensure(3) && buffer_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    }
    for (;;) {
        if (!ensure(1)) {
            if (!open_.empty()) fail("the document ends inside <" + open_.back() + ">");
            if (!seen_root_) fail("the document has no element");
            return Event::Done;
        }
        const bool found = buffer_[pos_] == '<' ? read_tag() : read_text();
        if (found) return event_;
    }
}

bool XmlStream::read_text() {
    std::size_t end = find('<', pos_);
    if (end == std::string::npos) end = buffer_.size();
    if (open_.empty()) {
        for (std::size_t i = pos_; i < end; ++i) {
            if (!is_space(buffer_[i])) fail("text outside the root element");
        }
        pos_ = end;
        return false;
    }
    text_ = decode(pos_, end, false, true);
    pos_ = end;
    event_ = Event::Text;
    return true;
}

bool XmlStream::read_tag() {
    if (!ensure(2)) fail("the document ends inside a tag");
    const char second = buffer_[pos_ + 1];
    if (second == '?') {
        const std::size_t end = find("?>", pos_ + 2);
        if (end == std::string::npos) fail("an unclosed processing instruction");
        pos_ = end + 2;
        return false;
    }
    if (second == '!') {
        ensure(9);
        if (buffer_.compare(pos_, 4, "<!--") == 0) {
            const std::size_t end = find("-->", pos_ + 4);
            if (end == std::string::npos) fail("an unclosed comment");
            pos_ = end + 3;
            return false;
        }
        if (buffer_.compare(pos_, 9, "<![CDATA[") == 0) {
            if (open_.empty()) fail("a CDATA section outside the root element");
            const std::size_t end = find("]]>", pos_ + 9);
            if (end == std::string::npos) fail("an unclosed CDATA section");
            text_ = decode(pos_ + 9, end, false, false);
            pos_ = end + 3;
            event_ = Event::Text;
            return true;
        }
        if (buffer_.compare(pos_, 9, "<!DOCTYPE") == 0) fail("a document type declaration is not allowed");
        fail("unknown markup after '<!'");
    }

    // One pass over the tag; the buffer may grow meanwhile, so positions are kept as offsets
    // and views are made once the whole tag is in.
    std::size_t i = second == '/' ? pos_ + 2 : pos_ + 1;
    const std::size_t name_begin = i;
    while (!ends_name(at(i))) ++i;
    const std::size_t name_end = i;
    if (name_end == name_begin || (second != '/' && bad_name_start(second))) fail("a malformed tag");

    if (second == '/') {
        while (is_space(at(i))) ++i;
        if (at(i) != '>') fail("a malformed end tag");
        const std::string_view name(buffer_.data() + name_begin, name_end - name_begin);
        if (open_.empty() || open_.back() != name) {
            fail("</" + std::string(name.substr(0, 64)) + "> closes no open element of that name");
        }
        end_name_ = std::move(open_.back());
        open_.pop_back();
        name_ = local(end_name_);
        pos_ = i + 1;
        event_ = Event::End;
        return true;
    }

    spans_.clear();
    bool empty = false;
    for (;;) {
        const std::size_t before = i;
        while (is_space(at(i))) ++i;
        const char c = at(i);
        if (c == '>') break;
        if (c == '/') {
            if (at(i + 1) != '>') fail("a '/' inside a tag");
            empty = true;
            ++i;
            break;
        }
        if (i == before || bad_name_start(c)) fail("a malformed attribute");
        const std::size_t attr_begin = i;
        while (!ends_name(at(i))) ++i;
        const std::size_t attr_end = i;
        while (is_space(at(i))) ++i;
        if (at(i) != '=') fail("an attribute without a value");
        ++i;
        while (is_space(at(i))) ++i;
        const char quote = at(i);
        if (quote != '"' && quote != '\'') fail("an unquoted attribute value");
        const std::size_t value_end = find(quote, i + 1);
        if (value_end == std::string::npos) fail("an unclosed attribute value");
        spans_.push_back({attr_begin, attr_end, i + 1, value_end});
        i = value_end + 1;
    }
    // The whole tag is in the buffer now.
    const char* p = buffer_.data();
    const std::string_view qualified(p + name_begin, name_end - name_begin);
    for (const auto& span : spans_) {
        const std::string_view attr(p + span.name_begin, span.name_end - span.name_begin);
        for (const auto& a : attributes_) {
            if (a.qualified == attr) fail("the attribute " + std::string(attr.substr(0, 64)) + " appears twice");
        }
        attributes_.push_back({attr, local(attr), decode(span.value_begin, span.value_end, true, true)});
    }
    if (open_.empty() && seen_root_) fail("a second root element");
    seen_root_ = true;
    open_.emplace_back(qualified);
    name_ = local(qualified);
    pending_end_ = empty;
    pos_ = i + 1;
    event_ = Event::Start;
    return true;
}

}  // namespace korvane::formats
