/*
 * Turns the player's settings into sectioned text and back, and reads and writes that text as a
 * file. Loading parses the text key by key: a missing or malformed value keeps its default, and
 * only text that ProgressFile refuses as a whole gives up on parsing. Typed, stepped and parsed
 * volumes all go through set_volume, so the value stays a whole step.
 */
#include "game/settings.h"

#include <algorithm>
#include <cstdint>

#include "engine/io/file_system.h"
#include "game/progress_file.h"

namespace kelbix {

namespace {

constexpr const char* SOUND_SECTION = "sound";
constexpr const char* DISPLAY_SECTION = "display";

// Null both for a missing key and for a value of another kind, so callers need a single test. The
// pointer leads into the document's value, so it is for use while the document lives.
const std::int64_t* number_at(const ProgressFile& doc, const char* section, const char* key) {
    const ProgressFile::Value* value = doc.get(section, key);
    return value ? std::get_if<std::int64_t>(value) : nullptr;
}

bool switch_or(const ProgressFile& doc, const char* section, const char* key, bool fallback) {
    const std::int64_t* n = number_at(doc, section, key);
    if (!n || (*n != 0 && *n != 1)) return fallback;
    return *n == 1;
}

}  // namespace

void Settings::set_volume(int percent) {
    const int clamped = std::clamp(percent, 0, MAX_VOLUME);
    // Adding half a step before the integer division rounds to nearest: 84 gives 89 / 10 * 10 =
    // 80, 85 gives 90. At the top, 105 / 10 * 10 is still 100.
    volume_ = (clamped + VOLUME_STEP / 2) / VOLUME_STEP * VOLUME_STEP;
}

std::string Settings::serialize() const {
    ProgressFile doc;
    doc.set(SOUND_SECTION, "enabled", std::int64_t{sound_ ? 1 : 0});
    doc.set(SOUND_SECTION, "volume", std::int64_t{volume_});
    doc.set(DISPLAY_SECTION, "colour_marks", std::int64_t{colour_marks_ ? 1 : 0});
    return doc.serialize();
}

std::optional<Settings> Settings::parse(std::string_view text) {
    const std::optional<ProgressFile> doc = ProgressFile::parse(text);
    if (!doc) return std::nullopt;
    Settings s;
    s.sound_ = switch_or(*doc, SOUND_SECTION, "enabled", s.sound_);
    // The clamp comes while the number is still 64 bits wide, because narrowing first could turn a
    // huge value into a small or negative one.
    if (const std::int64_t* n = number_at(*doc, SOUND_SECTION, "volume"))
        s.set_volume(static_cast<int>(std::clamp<std::int64_t>(*n, 0, MAX_VOLUME)));
    s.colour_marks_ = switch_or(*doc, DISPLAY_SECTION, "colour_marks", s.colour_marks_);
    return s;
}

Settings Settings::load(const engine::FileSystem* files, const std::string& path) {
    if (!files) return {};
    const std::optional<std::string> text = files->read_text(path);
    if (!text) return {};
    std::optional<Settings> loaded = parse(*text);
    if (!loaded) {
        files->write_atomic(path + ".bad", *text);
        return {};
    }
    return *loaded;
}

bool Settings::save(const engine::FileSystem* files, const std::string& path) const {
    return files && files->write_atomic(path, serialize());
}

}  // namespace kelbix
