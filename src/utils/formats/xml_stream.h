#pragma once
// A pull reader of XML that reads its input in chunks, so a part of any size is read with a
// small buffer instead of a tree of the whole document. It checks well-formedness (matching
// tags, quoted attributes, known entities, one root) and gives names without their prefix.
// Text comes decoded: entities and character references replaced, line ends as "\n".
// A document type declaration is refused (the parts it reads never carry one, and refusing it
// leaves no room for entity expansion).

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::formats {

class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlStream {
public:
    // Fills the buffer with up to `capacity` bytes and returns how many; 0 at the end.
    using Source = std::function<std::size_t(char* buffer, std::size_t capacity)>;

    enum class Event { Start, End, Text, Done };

    explicit XmlStream(Source source);
    // The whole document in memory.
    explicit XmlStream(std::string_view document);

    // The next event. An empty element gives Start then End. Throws XmlError.
    Event next();

    // The local name of the element of the last Start or End.
    std::string_view name() const { return name_; }
    // The decoded value of an attribute of the last Start, by local name; nullptr when absent.
    // Valid until the next call of next().
    const std::string_view* attribute(std::string_view local_name) const;
    // The decoded text of the last Text event (character data and CDATA sections).
    std::string_view text() const { return text_; }
    // Elements open after the last event: 1 inside the root element.
    std::size_t depth() const { return open_.size(); }

private:
    bool fill();
    // The byte at offset i, reading more when needed; fails at the end of the input.
    char at(std::size_t i) { return i < buffer_.size() ? buffer_[i] : at_refill(i); }
    char at_refill(std::size_t i);
    bool ensure(std::size_t bytes);
    std::size_t find(char c, std::size_t from);
    std::size_t find(std::string_view what, std::size_t from);
    [[noreturn]] void fail(const std::string& why) const;
    void compact();
    // Each reads one piece of markup or text; true when it makes an event.
    bool read_tag();
    bool read_text();
    std::string_view decode(std::size_t begin, std::size_t end, bool attribute, bool entities);
    std::string_view local(std::string_view qualified) const;

    Source source_;
    std::unique_ptr<char[]> chunk_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool at_end_ = false;
    bool started_ = false;
    std::size_t consumed_ = 0;  // bytes dropped from the front of the buffer, for messages

    std::vector<std::string> open_;  // qualified names of the open elements
    bool seen_root_ = false;
    bool pending_end_ = false;
    Event event_ = Event::Done;
    std::string end_name_;
    std::string_view name_;
    std::string_view text_;
    struct Attribute {
        std::string_view qualified, local, value;
    };
    std::vector<Attribute> attributes_;
    struct Span {
        std::size_t name_begin, name_end, value_begin, value_end;
    };
    std::vector<Span> spans_;  // attributes of the tag being read, as buffer offsets
};

}  // namespace korvane::formats
