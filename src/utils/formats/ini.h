#pragma once
// The INI format of the configuration file.
//
// Reading: section headers "[name]" (names compared with case), key lines "key = value" or
// "key: value" (keys compared without case, blanks around both dropped), whole-line comments
// starting with "#" or ";", indented continuation lines joined with a line break, a DEFAULT
// section whose keys serve every section lacking them, and "%(name)s" / "%%" interpolation.
// Duplicate sections or keys, stray lines and lines before the first header are errors.
//
// Writing: sections in document order, "key = value" lines, an empty line after each section;
// a value with a lone "%" makes the whole render fail before anything is written.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::formats {

class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct IniEntry {
    std::string key;    // as written in the file
    std::string value;  // raw: continuation lines joined, percent signs not yet processed
    int line = 0;       // line of the key in the file; 0 for entries built in code
};

class IniSection {
public:
    IniSection() = default;
    explicit IniSection(std::string name, int line = 0) : name_(std::move(name)), line_(line) {}

    const std::string& name() const { return name_; }
    int line() const { return line_; }
    const std::vector<IniEntry>& entries() const { return entries_; }

    // The entry whose key equals the given one without regard to case, or null.
    const IniEntry* find(std::string_view key) const;
    // Sets a key's raw value (replacing the entry with the same key) or appends it.
    void set(const std::string& key, const std::string& value);

    // Appends an entry as read; the parser checks for duplicates first.
    void append(IniEntry entry) { entries_.push_back(std::move(entry)); }

private:
    std::string name_;
    int line_ = 0;
    std::vector<IniEntry> entries_;
};

class IniDocument {
public:
    // Sections in file order; DEFAULT is never among them.
    const std::vector<IniSection>& sections() const { return sections_; }
    const IniSection& defaults() const { return defaults_; }
    IniSection& defaults() { return defaults_; }

    const IniSection* section(std::string_view name) const;
    IniSection* section(std::string_view name);
    // Appends a new section (throws IniError when one of that name exists already).
    IniSection& add_section(const std::string& name);

    // The value of a key of a section (or of DEFAULT), after percent processing. Empty when
    // the section or the key is missing. Throws IniError on a lone "%", a malformed or
    // missing reference, or references nested too deep.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    // Typed reads of get(); a missing key or an unreadable value throws IniError.
    bool get_bool(std::string_view section, std::string_view key) const;
    std::int64_t get_int(std::string_view section, std::string_view key) const;

    // The keys of a section as the reader compares them (lower case): the section's own keys in
    // file order, then the DEFAULT keys it lacks. Empty for a missing section.
    std::vector<std::string> keys(std::string_view section) const;

    // Every key of a section as the reader compares them (lower case), the section's own keys
    // in file order, then the DEFAULT keys it lacks; values after percent processing.
    std::vector<std::pair<std::string, std::string>> items(std::string_view section) const;

private:
    std::vector<IniSection> sections_;
    IniSection defaults_{"DEFAULT"};
};

// Parses the bytes of an INI file (UTF-8). Throws IniError naming the line on the first problem.
IniDocument parse_ini(std::string_view text);
// Reads and parses a file; errors of reading are IniError as well.
IniDocument load_ini(const std::string& path);

// "1", "yes", "true", "on" / "0", "no", "false", "off", without regard to case.
bool ini_boolean(std::string_view value);
// Optional sign and decimal digits, single underscores between digits allowed, blanks around
// ignored. Values beyond the 64-bit range saturate (the readers clamp them into ranges anyway).
std::int64_t ini_integer(std::string_view value);

// Throws IniError when a "%" in the value is neither part of "%%" nor of a "%(name)s" reference.
void check_ini_percent(std::string_view value);

// The platform's text line end: CR LF on Windows, LF elsewhere.
std::string_view native_line_end();

// The text of the document: DEFAULT first when it has keys, then the sections in order, each
// "[name]", then "key = value" lines (line breaks inside a value continue on a line starting
// with a tab), then an empty line. Throws IniError when a value fails check_ini_percent.
std::string render_ini(const IniDocument& doc, std::string_view line_end = native_line_end());
// Renders the document and replaces the file atomically; the folder is not created.
// Throws IniError (percent check) or FileError (writing).
void save_ini(const std::string& path, const IniDocument& doc, std::string_view line_end = native_line_end());

}  // namespace korvane::formats
