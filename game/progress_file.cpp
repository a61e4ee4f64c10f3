/*
 * Converts between a text of bracketed sections with key=value lines and an in-memory document of
 * whole numbers, quoted texts and lists of both. Reading passes one Cursor down through small
 * readers, each returning false at the first thing it cannot take, which makes parse give up the
 * whole text and return nullopt. Writing mirrors this with helpers that append to one string.
 * Sections and keys keep the order in which they were first added, so a document that is parsed
 * and serialized again keeps its order.
 */
#include "game/progress_file.h"

#include <charconv>
#include <unordered_map>
#include <utility>

namespace kelbix {

namespace {

// Plain range checks rather than isalnum, whose result depends on the locale and which must not be
// given a negative char.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A read position in the text; every reader leaves it just past what it took.
struct Cursor {
    // A view only: the text must outlive the cursor. The readers copy what they keep, so a parsed
    // document does not refer back to it.
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    // At the end this gives '\0', which matches none of the characters the readers test for, so
    // they can look ahead without a bounds check.
    char peek() const { return done() ? '\0' : text[at]; }
    void skip_blanks() {
        while (!done() && is_blank(text[at])) ++at;
    }
    // Takes a line end ("\n", "\r\n" or the end of the text); false when something else follows.
    bool take_line_end() {
        if (done()) return true;
        if (text[at] == '\n') {
            ++at;
            return true;
        }
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            at += 2;
            return true;
        }
        // A '\r' without '\n' after it is no line end.
        return false;
    }
};

bool read_name(Cursor& c, std::string& out) {
    const std::size_t start = c.at;
    while (!c.done() && is_name_char(c.text[c.at])) ++c.at;
    out.assign(c.text.substr(start, c.at - start));
    return !out.empty();
}

// Accepts an optional '-' and decimal digits, with no '+', blank or fraction. Of "1.5" it takes
// the 1, and the caller then fails on the ".".
bool read_number(Cursor& c, std::int64_t& out) {
    const std::size_t start = c.at;
    if (c.peek() == '-') ++c.at;
    const std::size_t digits = c.at;
    while (!c.done() && c.text[c.at] >= '0' && c.text[c.at] <= '9') ++c.at;
    if (c.at == digits) return false;
    const char* first = c.text.data() + start;
    const char* last = c.text.data() + c.at;
    const auto [ptr, ec] = std::from_chars(first, last, out);
    // Digits beyond the 64-bit range fail here instead of wrapping, so 9223372036854775808 makes
    // the whole parse fail.
    return ec == std::errc() && ptr == last;
}

// The caller has already seen the opening quote. Line breaks inside the quotes are kept as part of
// the text.
bool read_text(Cursor& c, std::string& out) {
    ++c.at;  // the opening quote
    out.clear();
    while (!c.done()) {
        const char ch = c.text[c.at++];
        if (ch == '"') return true;
        if (ch == '\\') {
            const char next = c.peek();
            // Just the two escapes write_text produces are accepted; "\n" spelled as backslash and
            // n fails, as does a backslash at the very end.
            if (next != '"' && next != '\\') return false;
            out.push_back(next);
            ++c.at;
        } else {
            out.push_back(ch);
        }
    }
    return false;
}

bool read_element(Cursor& c, ProgressFile::Element& out) {
    if (c.peek() == '"') {
        std::string text;
        if (!read_text(c, text)) return false;
        out = std::move(text);
        return true;
    }
    std::int64_t n = 0;
    if (!read_number(c, n)) return false;
    out = n;
    return true;
}

// Appends to `out`, which must come in empty. Blanks are skipped between elements but line breaks
// are not, so a list stays on one line.
bool read_list(Cursor& c, ProgressFile::List& out) {
    ++c.at;  // "["
    c.skip_blanks();
    if (c.peek() == ']') {
        ++c.at;
        return true;
    }
    for (;;) {
        ProgressFile::Element element;
        // After a comma an element must follow: "[1, ]" fails here, because "]" starts neither a
        // text nor a number.
        if (!read_element(c, element)) return false;
        out.push_back(std::move(element));
        c.skip_blanks();
        if (c.peek() == ']') {
            ++c.at;
            return true;
        }
        if (c.peek() != ',') return false;
        ++c.at;
        c.skip_blanks();
    }
}

bool read_value(Cursor& c, ProgressFile::Value& out) {
    if (c.peek() == '[') {
        ProgressFile::List list;
        if (!read_list(c, list)) return false;
        out = std::move(list);
        return true;
    }
    ProgressFile::Element element;
    if (!read_element(c, element)) return false;
    // Element and Value are different variants, so the alternative held is moved across by hand.
    if (auto* n = std::get_if<std::int64_t>(&element))
        out = *n;
    else
        out = std::move(std::get<std::string>(element));
    return true;
}

void write_text(std::string& out, const std::string& text) {
    out.push_back('"');
    for (const char ch : text) {
        // Escaping these two is what lets read_text find the true closing quote: a"b is written as
        // "a\"b".
        if (ch == '"' || ch == '\\') out.push_back('\\');
        out.push_back(ch);
    }
    out.push_back('"');
}

void write_element(std::string& out, const ProgressFile::Element& element) {
    if (const auto* n = std::get_if<std::int64_t>(&element))
        out += std::to_string(*n);
    else
        write_text(out, std::get<std::string>(element));
}

void write_value(std::string& out, const ProgressFile::Value& value) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) {
        out += std::to_string(*n);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
        write_text(out, *s);
    } else {
        const auto& list = std::get<ProgressFile::List>(value);
        out.push_back('[');
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) out += ", ";
            write_element(out, list[i]);
        }
        out.push_back(']');
    }
}

}  // namespace

// Replaces the value in place if the key exists, else appends it. Names are later written
// unquoted, so they must be non-empty and use only is_name_char characters to be read back.
void ProgressFile::set(const std::string& section, const std::string& key, Value value) {
    Section* target = nullptr;
    for (auto& s : sections_)
        if (s.name == section) target = &s;
    if (!target) {
        sections_.push_back({section, {}});
        target = &sections_.back();
    }
    for (auto& entry : target->entries) {
        if (entry.key == key) {
            entry.value = std::move(value);
            return;
        }
    }
    target->entries.push_back({key, std::move(value)});
}

// The pointer leads into the document's own storage: a later set may move or overwrite what it
// points to. Null means the section or key is absent.
const ProgressFile::Value* ProgressFile::get(const std::string& section, const std::string& key) const {
    for (const auto& s : sections_) {
        if (s.name != section) continue;
        for (const auto& entry : s.entries)
            if (entry.key == key) return &entry.value;
    }
    return nullptr;
}

// A section "progress" with level 3 gives "[progress]", an empty line, then "level=3"; another
// empty line precedes the next section.
std::string ProgressFile::serialize() const {
    std::string out;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0) out.push_back('\n');
        out += "[" + sections_[i].name + "]\n\n";
        for (const auto& entry : sections_[i].entries) {
            out += entry.key;
            out.push_back('=');
            write_value(out, entry.value);
            out.push_back('\n');
        }
    }
    return out;
}

std::optional<ProgressFile> ProgressFile::parse(std::string_view text) {
    ProgressFile doc;
    // Where each section and each key already stands, so a long file is read in one pass.
    std::unordered_map<std::string, std::size_t> section_at;
    // Runs parallel to doc.sections_: key_at[i] maps the keys of section i to their index in its
    // entries. Both must grow together. Indices stay valid when the vectors reallocate, where
    // pointers would not.
    std::vector<std::unordered_map<std::string, std::size_t>> key_at;
    std::size_t current = 0;
    bool in_section = false;
    Cursor c{text, 0};
    while (!c.done()) {
        c.skip_blanks();
        // Also true once trailing blanks reach the end of the text, so the loop then stops
        // normally.
        if (c.take_line_end()) continue;
        if (c.peek() == '[') {
            ++c.at;
            std::string section;
            if (!read_name(c, section) || c.peek() != ']') return std::nullopt;
            ++c.at;
            // A section without keys still counts as present.
            const auto [found, added] = section_at.try_emplace(section, doc.sections_.size());
            if (added) {
                doc.sections_.push_back({std::move(section), {}});
                key_at.emplace_back();
            }
            // A header seen before leads back to its first section, and the keys that follow are
            // merged into it without counting as repeats.
            current = found->second;
            in_section = true;
        } else {
            std::string key;
            // Fails on a key before any header. No blanks may surround "=": "level =3" stops here,
            // "level= 3" in read_value.
            if (!in_section || !read_name(c, key) || c.peek() != '=') return std::nullopt;
            ++c.at;
            Value value;
            if (!read_value(c, value)) return std::nullopt;
            auto& entries = doc.sections_[current].entries;
            const auto [found, added] = key_at[current].try_emplace(key, entries.size());
            if (added) {
                entries.push_back({std::move(key), std::move(value)});
            } else {
                // The last value wins but keeps the first one's place: a=1 then a=2 leaves a=2 and
                // a count of 1, by which loses_values learns that a value was dropped.
                entries[found->second].value = std::move(value);
                ++doc.repeated_keys_;
            }
        }
        c.skip_blanks();
        // Anything but blanks after a header or value rejects the text, so two entries cannot
        // share a line.
        if (!c.take_line_end()) return std::nullopt;
    }
    return doc;
}

}  // namespace kelbix
