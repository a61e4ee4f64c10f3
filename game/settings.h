#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class FileSystem;
}

namespace kelbix {

// The player's choices beyond progress: sound, its volume and the colour marks. They live in a
// file of their own beside the progress file, in the same sectioned text format, so the progress
// file and the cloud save stay exactly as they are.
class Settings {
public:
    static constexpr const char* FILE_NAME = "kelbix3d_settings.cfg";
    static constexpr int DEFAULT_VOLUME = 80;
    static constexpr int VOLUME_STEP = 10;
    static constexpr int MAX_VOLUME = 100;

    bool sound() const { return sound_; }
    void set_sound(bool on) { sound_ = on; }
    // Percent, 0 to 100 in whole steps.
    int volume() const { return volume_; }
    // Clamped to 0..100 and rounded to the nearest step, so a hand-edited file cannot leave the
    // volume between the steps the buttons move in.
    void set_volume(int percent);
    void step_volume(int steps) { set_volume(volume_ + steps * VOLUME_STEP); }
    bool colour_marks() const { return colour_marks_; }
    void set_colour_marks(bool on) { colour_marks_ = on; }

    std::string serialize() const;
    // Empty for text outside the progress file's syntax. A missing key, or one holding anything
    // but its kind (0 or 1 for a switch, a whole number for the volume), keeps its default.
    static std::optional<Settings> parse(std::string_view text);

    // A missing file gives the defaults; so does a damaged one, which is kept at path + ".bad"
    // before the next write replaces it. Without files (a run without a player folder) nothing
    // is read.
    static Settings load(const engine::FileSystem* files, const std::string& path);
    // Written whole through the atomic helper; false when it failed or there are no files.
    bool save(const engine::FileSystem* files, const std::string& path) const;

    bool operator==(const Settings&) const = default;

private:
    bool sound_ = true;
    int volume_ = DEFAULT_VOLUME;
    bool colour_marks_ = false;
};

}  // namespace kelbix
