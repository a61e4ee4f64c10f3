#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace kelbix::testing {

// A cpp-httplib server on 127.0.0.1 and a free port, served from a thread of its own from
// construction (so set the routes first) until destruction.
class ServerThread {
public:
    explicit ServerThread(httplib::Server& server) : server_(server) {
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only works on a server that is already accepting.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~ServerThread() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    // -1 when no port could be bound.
    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server& server_;
    std::thread thread_;
    int port_ = -1;
};

}  // namespace kelbix::testing
