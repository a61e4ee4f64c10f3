/*
 * Implements file queries, whole-file reads and durable changes on top of std::filesystem and
 * POSIX calls. Reads go through read_text, and read_bytes only converts its result. A write goes
 * to a temporary file that is synced, closed and renamed over the target, after which the parent
 * folder is synced. Successful writes, renames and removals end by calling the change hook, so the
 * hook runs when the new state is already in place.
 */
#include "engine/io/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {

namespace fs = std::filesystem;

namespace {

// A rename lasts through a power cut only once the folder holding the new name is synced.
void sync_parent_folder(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has no parent part, so the current folder is synced instead. This is best
    // effort: callers are not told of a failure.
    const int dir_fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
}

}  // namespace

bool FileSystem::exists(const std::string& path) const {
    // The error_code overload reports trouble through ec instead of throwing, so a path that
    // cannot be examined counts as absent.
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool FileSystem::is_folder(const std::string& path) const {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool FileSystem::is_regular_file(const std::string& path) const {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::string> FileSystem::read_text(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

std::optional<std::vector<std::uint8_t>> FileSystem::read_bytes(const std::string& path) const {
    auto text = read_text(path);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

std::vector<FileSystem::Entry> FileSystem::list_folder(const std::string& path) const {
    std::vector<Entry> out;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return out;
    for (const auto& entry : it) {
        std::error_code kind_ec;
        // An entry whose kind cannot be determined is still listed, as a non-folder.
        out.push_back({entry.path().filename().string(), entry.is_directory(kind_ec)});
    }
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

bool FileSystem::make_folders(const std::string& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false when the folder already exists, so success is judged by
    // what is there afterwards.
    return is_folder(path);
}

bool FileSystem::remove(const std::string& path) const {
    std::error_code ec;
    // Folders go with all their contents. On an error remove_all returns the largest unsigned
    // value, which passes the > 0 test, so ec must be checked too. A missing path removes nothing
    // and gives false.
    const bool removed = fs::remove_all(path, ec) > 0 && !ec;
    if (removed) changed();
    return removed;
}

bool FileSystem::rename(const std::string& from, const std::string& to) const {
    if (from.empty() || to.empty() || std::rename(from.c_str(), to.c_str()) != 0) return false;
    sync_parent_folder(to);
    changed();
    return true;
}

bool FileSystem::write_atomic(const std::string& path, const void* data, std::size_t size,
                              unsigned mode) const {
    // The temporary name is unique per process, so two writers never share one.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    // Being in the target's folder keeps the later rename within one file system. O_TRUNC empties
    // a leftover of the same name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          static_cast<mode_t>(mode));
    if (fd < 0) return false;
    // open() applies the umask; the mode asked for is what the file must have.
    ::fchmod(fd, static_cast<mode_t>(mode));
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        // write() may take only part: if 4 of 10 bytes go out, the next pass sends 6 from offset
        // 4.
        done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a power cut could leave the new name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) ok = false;
    // close() can report a delayed write error, so it also has to succeed before the target is
    // replaced.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    sync_parent_folder(path);
    changed();
    return true;
}

FileHandle open_regular_file(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    // O_NONBLOCK: opening a FIFO put here after the look above returns at once instead of
    // waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // fstat() looks at the descriptor itself, so a later swap of the path cannot change the
    // answer.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was wanted only for the open; reads through the returned handle use
    // ordinary blocking mode.
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    // fdopen() takes over the descriptor only on success, so here it must still be closed by hand.
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    return FileHandle(file);
}

std::string join_path(const std::string& folder, const std::string& name) {
    // Adding a slash to an empty folder would turn a relative name into an absolute path.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace engine
