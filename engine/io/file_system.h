#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Plain file access on real paths. Nothing throws: failures come back as false or nullopt.
class FileSystem {
public:
    struct Entry {
        std::string name;
        bool is_folder = false;
    };

    FileSystem() = default;
    // `on_changed` runs after every completed write_atomic() and remove(): where files live in
    // memory until synced (the browser's IndexedDB), it makes the change durable.
    explicit FileSystem(std::function<void()> on_changed) : on_changed_(std::move(on_changed)) {}

    bool exists(const std::string& path) const;
    bool is_folder(const std::string& path) const;
    // True only for a plain file (after symlinks); a FIFO, device or folder is not one.
    bool is_regular_file(const std::string& path) const;
    std::optional<std::string> read_text(const std::string& path) const;
    std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path) const;
    // Entries of a folder, sorted by name (byte order); empty when it cannot be listed.
    std::vector<Entry> list_folder(const std::string& path) const;
    bool make_folders(const std::string& path) const;
    bool remove(const std::string& path) const;
    // Moves a file or a folder in one step, within one file system: a reader sees it at the old
    // path or at the new one. Fails when `to` is a folder that is not empty.
    bool rename(const std::string& from, const std::string& to) const;

    // Writes a temporary file beside the target, flushes it to disk and renames it over the
    // target, so a reader sees either the old file or the new one, never a part. `mode` is the
    // permission the file has from its creation (0600 for credentials).
    bool write_atomic(const std::string& path, const void* data, std::size_t size,
                      unsigned mode = 0644) const;
    bool write_atomic(const std::string& path, const std::string& text, unsigned mode = 0644) const {
        return write_atomic(path, text.data(), text.size(), mode);
    }

private:
    void changed() const {
        if (on_changed_) on_changed_();
    }

    std::function<void()> on_changed_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// `path` opened for reading when it is a regular file, else null. Never blocks: a FIFO or device
// is refused before it is opened, and the opened descriptor is checked again, so a file swapped
// for one between the two looks is refused as well.
FileHandle open_regular_file(const std::string& path);

// `folder` joined with `name` by exactly one "/".
std::string join_path(const std::string& folder, const std::string& name);

}  // namespace engine
