// kelbix-driver: reads one command a line from standard input, answers each with one JSON line.
#include <cstdlib>
#include <iostream>
#include <string>

#include "apps/driver/driver.h"

int main(int argc, char** argv) {
    kelbix::DriverOptions options;
    std::string error;
    if (!kelbix::parse_driver_args(argc, argv, options, error)) {
        std::cerr << "kelbix-driver: " << error << "\n"
                  << "usage: kelbix-driver [--user-dir DIR] [--content-dir DIR] [--service-origin URL]"
                     " [--ca-file PATH] [--no-display] [--render] [--audio] [--size WxH]\n"
                  << "  without --service-origin the game stays offline; the window build uses "
                  << KELBIX_SERVICE_ORIGIN << "\n";
        return 2;
    }
    if (options.render && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    kelbix::Driver driver(options);
    if (!driver.setup_error().empty()) std::cerr << "kelbix-driver: " << driver.setup_error() << "\n";
    std::string line;
    while (!driver.quit_requested() && std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // Bytes that are not UTF-8 (an unknown command, say) are replaced rather than thrown on.
        std::cout << driver.execute(line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << std::endl;
    }
    return 0;
}
