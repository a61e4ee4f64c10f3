#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace kelbix::testing {

// A TCP socket on 127.0.0.1 that either listens and never accepts (connections complete in the
// backlog and then hear nothing) or is bound without listening (connections are refused).
class RawSocket {
public:
    explicit RawSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        if (fd_ < 0 || ::bind(fd_, generic, size) != 0) return;
        if (listening && ::listen(fd_, 8) != 0) return;
        if (::getsockname(fd_, generic, &size) == 0) port_ = ntohs(address.sin_port);
    }
    ~RawSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    int fd() const { return fd_; }
    // -1 when the socket could not be set up.
    int port() const { return port_; }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = -1;
};

}  // namespace kelbix::testing
