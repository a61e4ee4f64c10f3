// Lines a QA script sends the driver: each line of the input is one command, answered as
// kelbix-driver answers it on standard output. A first line that starts with "--" is read as the
// driver's command line instead.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/driver/driver.h"

namespace {

constexpr std::size_t MAX_COMMANDS = 64;
// advance and wait_idle are bounded by the driver at an hour of virtual time and five minutes of
// real time; a run keeps to a few seconds of either, so a time-out means a real hang.
constexpr double MAX_SECONDS = 4.0;

// Whether the line would take the run beyond its seconds; counts them otherwise.
bool too_long(const std::string& line, double& spent) {
    std::istringstream in(line);
    std::string command, seconds;
    in >> command >> seconds;
    if (command != "advance" && command != "wait_idle") return false;
    if (seconds.empty()) return false;
    const double value = std::strtod(seconds.c_str(), nullptr);
    if (!(value <= MAX_SECONDS - spent)) return true;
    if (value > 0.0) spent += value;
    return false;
}

void parse_arguments(std::string_view line) {
    std::vector<std::string> words{"kelbix-driver"};
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    kelbix::DriverOptions options;
    std::string error;
    if (!kelbix::parse_driver_args(static_cast<int>(words.size()), argv.data(), options, error) && error.empty())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.rfind("--", 0) == 0) {
        parse_arguments(input.substr(0, input.find('\n')));
        return 0;
    }

    // Offline, with the world and the interface but no renderer, in a user folder of its own.
    kelbix::DriverOptions options;
    options.content_dir = KELBIX_SOURCE_DIR;
    kelbix::Driver driver(options);
    double spent = 0.0;
    for (std::size_t n = 0; n < MAX_COMMANDS && !input.empty() && !driver.quit_requested(); ++n) {
        const std::size_t end = input.find('\n');
        const std::string line(input.substr(0, end));
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        if (line.find_first_not_of(" \t\r") == std::string::npos || too_long(line, spent)) continue;
        (void)driver.execute(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return 0;
}
