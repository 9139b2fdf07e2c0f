#include "utils/formats/xml_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace korvane::formats {
namespace {

// Every event as one line: "<name a=v>", "</name>", "text", so readings compare as strings.
std::string events(XmlStream& xml) {
    std::string out;
    for (auto e = xml.next(); e != XmlStream::Event::Done; e = xml.next()) {
        if (e == XmlStream::Event::Start) {
            out += "<" + std::string(xml.name());
            for (const char* a : {"r", "t", "id", "v"}) {
                if (const auto* value = xml.attribute(a)) out += " " + std::string(a) + "=" + std::string(*value);
            }
            out += ">@" + std::to_string(xml.depth());
        } else if (e == XmlStream::Event::End) {
            out += "</" + std::string(xml.name()) + ">";
        } else {
            out += "[" + std::string(xml.text()) + "]";
        }
        out += '\n';
    }
    return out;
}

std::string read_whole(const std::string& doc) {
    XmlStream xml{std::string_view(doc)};
    return events(xml);
}

// The same document handed over `step` bytes at a time: tags, entities and CR LF pairs then
// straddle the chunk boundaries.
std::string read_in_steps(const std::string& doc, std::size_t step) {
    std::size_t at = 0;
    XmlStream xml([&](char* buffer, std::size_t capacity) {
        const std::size_t n = std::min({step, capacity, doc.size() - at});
        std::memcpy(buffer, doc.data() + at, n);
        at += n;
        return n;
    });
    return events(xml);
}

const std::string kDocument =
    "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- a comment -->\n"
    "<x:sheet xmlns:x=\"urn:x\" x:id='a&amp;b'>\r\n"
    "  <x:c r=\"A1\" t=\"s\"><x:v>1 &lt; 2 &#x4E2D;&#25991; &#x1F600;</x:v></x:c>\r\n"
    "  <c r=\"B1\" t=\"inline&#10;Str\" v=\"tab\there\"/>"
    "<t><![CDATA[<raw> & kept\r\n]]>tail\r\rtwo</t>"
    "</x:sheet>\n<!-- after -->\n";

TEST(XmlStream, ReadsTheSameWhateverTheChunkSize) {
    const std::string whole = read_whole(kDocument);
    EXPECT_EQ(whole,
              "<sheet id=a&b>@1\n[\n  ]\n<c r=A1 t=s>@2\n<v>@3\n[1 < 2 中文 😀]\n</v>\n</c>\n[\n  ]\n"
              "<c r=B1 t=inline\nStr v=tab here>@2\n</c>\n<t>@2\n[<raw> & kept\n]\n[tail\n\ntwo]\n</t>\n</sheet>\n");
    for (std::size_t step : {1, 2, 3, 7, 64}) EXPECT_EQ(read_in_steps(kDocument, step), whole) << "step " << step;
}

TEST(XmlStream, RefusesWhatIsNotWellFormed) {
    const char* const cases[] = {
        "",                                  // no element
        "<a>",                               // unclosed
        "<a></b>",                           // mismatched
        "<a/><b/>",                          // two roots
        "text<a/>",                          // text outside the root
        "<a x='1' x='2'/>",                  // attribute twice
        "<a x=1/>",                          // unquoted
        "<a x='1'y='2'/>",                   // no space between attributes
        "<a x='<'/>",                        // '<' in a value
        "<a>&nbsp;</a>",                     // unknown entity
        "<a>&amp</a>",                       // unterminated entity
        "<a>&#0;</a>",                       // a character XML does not allow
        "<a>&#xD800;</a>",                   // a surrogate
        "<a>&#x110000;</a>",                 // beyond Unicode
        "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>",  // no document type declarations
        "<a><!-- open </a>",                 // unclosed comment
        "<a><![CDATA[ open </a>",            // unclosed CDATA
        "<a x='1",                           // ends inside a tag
        "<1a/>",                             // bad name
        "<a></a >x",                         // text after the root
        "<a/ >",                             // stray slash
    };
    for (const char* doc : cases) {
        EXPECT_THROW(read_whole(doc), XmlError) << doc;
        EXPECT_THROW(read_in_steps(doc, 1), XmlError) << doc;
    }
}

}  // namespace
}  // namespace korvane::formats
