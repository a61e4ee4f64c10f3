/*
 * Breaks text into lines for drawing: first at each newline, then greedily at spaces, measuring
 * every candidate line with the given font size. Each paragraph yields at least one line, so blank
 * lines survive wrapping.
 */
#include "engine/ui/text_wrap.h"

#include <string_view>

namespace engine {

// A newline at the end gives a last empty line: "a\n" becomes "a" and "", and empty text one empty
// line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.emplace_back(text, start);
            return lines;
        }
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
}

std::vector<std::string> wrap_text(const std::string& text, float width, float font_px,
                                   const TextMeasurer& measurer) {
    std::vector<std::string> lines;
    // Spaces where a line breaks belong to neither line.
    auto finish = [&lines](std::string& line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(std::move(line));
    };
    for (const std::string& paragraph : split_lines(text)) {
        std::string line;
        bool line_has_word = false;
        std::size_t start = 0;
        // The `<=` lets an empty paragraph run once, with one empty word.
        while (start <= paragraph.size()) {
            std::size_t end = paragraph.find(' ', start);
            if (end == std::string::npos) end = paragraph.size();
            const std::string_view word(paragraph.data() + start, end - start);
            // Until a first word is found nothing is kept, so leading spaces are dropped.
            if (!line_has_word) {
                line.assign(word);
                line_has_word = !word.empty();
            } else {
                std::string candidate = line;
                candidate += ' ';
                candidate += word;
                // Empty words come from runs of spaces. They are added unmeasured, so spaces alone
                // never start a new line; finish() trims them if the line breaks there.
                if (word.empty() || measurer.measure(candidate, font_px) <= width) {
                    line = std::move(candidate);
                } else {
                    finish(line);
                    line.assign(word);
                }
            }
            start = end + 1;
        }
        finish(line);
    }
    return lines;
}

}  // namespace engine
