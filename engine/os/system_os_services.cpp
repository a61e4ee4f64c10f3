/*
 * Starts the desktop's address opener as a child process, and answers clock, system name and
 * random number requests through the C and C++ libraries. A launch first collects helpers that
 * have exited, then checks the address, then spawns the helper and records its pid. The destructor
 * collects once more, without waiting for helpers still running.
 */
#include "engine/os/system_os_services.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

extern char** environ;

namespace engine {

bool is_openable_url(const std::string& url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // A UTF-8 byte such as 0xC3 passes; one space, tab or newline refuses the whole address.
        return b <= 0x20u || b == 0x7Fu;
    });
}

SystemOsServices::~SystemOsServices() {
    // The browser lives on; only the bookkeeping of ones already gone is collected.
    reap_finished();
}

void SystemOsServices::reap_finished() {
    // With WNOHANG, 0 means the child still runs, so its pid stays. A reaped pid goes, and so does
    // one for which waitpid fails.
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
                    children_.end());
}

bool SystemOsServices::open_url(const std::string& url) {
    reap_finished();
    if (!is_openable_url(url)) return false;
    // The helper's chatter must not reach our standard output.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string program = "xdg-open";
    std::string argument = url;
    // posix_spawnp takes pointers to non-const char, hence the local copies of both strings.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return false;
    children_.push_back(pid);
    return true;
}

std::string SystemOsServices::os_name() const {
    utsname info{};
    if (::uname(&info) != 0) return "Linux";
    return info.sysname;
}

LocalDateTime SystemOsServices::local_date_time() const { return local_date_time_now(); }

LocalDateTime local_date_time_now() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (!::localtime_r(&now, &parts)) return {};
    // tm counts years from 1900 and months from 0: tm_year 100 with tm_mon 0 becomes year 2000,
    // month 1.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

std::int64_t SystemOsServices::unix_time() const { return static_cast<std::int64_t>(std::time(nullptr)); }

std::uint32_t SystemOsServices::random_u32() { return static_cast<std::uint32_t>(entropy_()); }

}  // namespace engine
