#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kelbix::testing {

// A plain TCP client to a loopback server that sends exactly the bytes it is given and reads
// HTTP/1.1 answers framed by their blank line and Content-Length.
class RawHttpClient {
public:
    using Clock = std::chrono::steady_clock;

    // `from` picks the loopback address the connection comes from; a small `receive_buffer` makes
    // a client that reads slowly hold the server's answer back.
    explicit RawHttpClient(int port, const char* from = "127.0.0.1", int receive_buffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd_ < 0) return;
        if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
        const int yes = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<std::uint16_t>(port));
        remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawHttpClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawHttpClient(const RawHttpClient&) = delete;
    RawHttpClient& operator=(const RawHttpClient&) = delete;

    bool connected() const { return connected_; }

    bool send(const std::string& bytes) {
        std::size_t sent = 0;
        while (connected_ && sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return connected_;
    }

    // Everything until the server closes, or what came within `wait`.
    std::string read_to_end(std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
        std::string text = std::move(pending_);
        pending_.clear();
        const auto deadline = Clock::now() + wait;
        char buffer[65536];
        while (Clock::now() < deadline) {
            const ssize_t n = receive(buffer, sizeof buffer, deadline);
            if (n <= 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

    // One read of at most `most` bytes, "" when none came within `wait`; for a client that reads
    // at a pace of its own.
    std::string read_some(std::size_t most, std::chrono::milliseconds wait) {
        std::string text(most, '\0');
        const ssize_t n = receive(text.data(), most, Clock::now() + wait);
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return text;
    }

    // Reads until `count` whole answers have arrived, or `wait` has passed.
    std::vector<std::string> read_answers(std::size_t count,
                                          std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
        std::vector<std::string> answers;
        const auto deadline = Clock::now() + wait;
        std::string answer;
        while (answers.size() < count && next_answer(answer, deadline)) answers.push_back(std::move(answer));
        return answers;
    }

    // Sends the request and reads its answer: the status, 0 when the connection failed; the body
    // into `body` when given.
    int exchange(const std::string& request, std::string* body = nullptr,
                 std::chrono::milliseconds wait = std::chrono::milliseconds(5000)) {
        std::string answer;
        if (!send(request) || !next_answer(answer, Clock::now() + wait)) {
            connected_ = false;
            return 0;
        }
        if (body != nullptr) *body = answer.substr(answer.find("\r\n\r\n") + 4);
        return status_of(answer);
    }

    // The status of a whole answer, 0 when it is none.
    static int status_of(const std::string& answer) {
        if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
        return std::stoi(answer.substr(9, 3));
    }

private:
    bool next_answer(std::string& answer, Clock::time_point deadline) {
        char buffer[65536];
        while (true) {
            const auto end = pending_.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto mark = pending_.find("Content-Length: ");
                const std::size_t length = mark < end ? std::stoul(pending_.substr(mark + 16)) : 0;
                if (pending_.size() >= end + 4 + length) {
                    answer = pending_.substr(0, end + 4 + length);
                    pending_.erase(0, end + 4 + length);
                    return true;
                }
            }
            if (Clock::now() >= deadline) return false;
            const ssize_t n = receive(buffer, sizeof buffer, deadline);
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

    ssize_t receive(char* buffer, std::size_t size, Clock::time_point deadline) {
        const auto left = std::max<long long>(
            1, std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count());
        timeval tv{static_cast<time_t>(left / 1000000), static_cast<suseconds_t>(left % 1000000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        return ::recv(fd_, buffer, size, 0);
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string pending_;
};

}  // namespace kelbix::testing
