#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelbix {

// The progress file's text format: sections of key=value lines, kept in the order they were
// set or read. A value is a whole number, a text, or a list whose elements are each a whole
// number or a text.
//
// What parse() accepts, line by line (a line ends at "\n"; a "\r" before it is ignored, and so
// are blanks and tabs at either end of a line):
// - a blank line;
// - a header "[name]", name made of letters, digits, "_", "-" and ".";
// - "key=value": key as a name, no blanks around "="; every key belongs to the section above.
// Values:
// - a whole number: an optional "-" and decimal digits, within 64 bits;
// - a text: double quotes around any bytes, line breaks included; inside, a quote or a
//   backslash is preceded by a backslash, and no other backslash may appear;
// - a list: "[" elements "]" separated by commas, blanks allowed around each element; no
//   trailing comma, no list inside a list.
// A key set twice keeps its first place and takes the later value (repeated_keys() counts how
// often that happened); a header met twice reopens its section. Anything else (a key before any
// header, an unterminated text or list, other characters) makes the whole text unreadable.
// Reading takes time in proportion to the text, however many sections and keys it holds.
class ProgressFile {
public:
    using Element = std::variant<std::int64_t, std::string>;
    using List = std::vector<Element>;
    using Value = std::variant<std::int64_t, std::string, List>;

    struct Entry {
        std::string key;
        Value value;
        bool operator==(const Entry&) const = default;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        bool operator==(const Section&) const = default;
    };

    // Adds the section and the key at the end when new; replaces the value in place otherwise.
    void set(const std::string& section, const std::string& key, Value value);
    // Null when the section or the key is absent.
    const Value* get(const std::string& section, const std::string& key) const;
    const std::vector<Section>& sections() const { return sections_; }

    // A header line, a blank line, the section's key=value lines; a blank line between sections.
    std::string serialize() const;
    // Empty for text that is not in the syntax above.
    static std::optional<ProgressFile> parse(std::string_view text);
    // Values parse() read and then dropped for a later line with the same section and key.
    std::size_t repeated_keys() const { return repeated_keys_; }

    // The same sections, keys and values; how the text was spelled does not count.
    bool operator==(const ProgressFile& other) const { return sections_ == other.sections_; }

private:
    std::vector<Section> sections_;
    std::size_t repeated_keys_ = 0;
};

}  // namespace kelbix
