/*
 * Serves HTTP/1.1, plain or over TLS, with one epoll thread that owns the sockets and a pool of
 * workers that run the handler. bind() has to succeed before run_in_background() does anything,
 * and use_tls() affects only connections accepted after it. The loop thread accepts, reads and
 * parses; a complete request goes through `work_` to a worker, which sends what the socket takes
 * at once and hands the connection back through `returned_`. The loop then sends the rest, waits
 * for the next request or closes. A connection belongs to one thread at a time, so `mutex_` guards
 * the two queues and not the connections.
 */
#include "apps/quarrow_devserver/http_listener.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <linux/sockios.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace quarrow {

namespace {

using Clock = std::chrono::steady_clock;

// How long a refused client may go on sending before its connection is dropped; reading its
// leftovers lets the refusal arrive instead of a reset.
constexpr auto DRAIN_TIME = std::chrono::seconds(2);
// Serves both as the epoll_wait() timeout and as the least time between two sweeps, so an expired
// deadline is noticed about this long after it passes, even with no traffic.
constexpr auto SWEEP_INTERVAL = std::chrono::milliseconds(50);
// Bounds one batch, not the number of connections: sockets left out of a full batch are reported
// by the next epoll_wait().
constexpr int MAX_EVENTS = 256;
constexpr std::size_t READ_CHUNK = 64 * 1024;
// So that a flood of connections cannot keep the waiting thread from the ones it has.
constexpr int MAX_ACCEPTS_PER_WAKE = 64;
// Out of descriptors, the listener waits for a connection to close, or this long.
constexpr auto ACCEPT_RETRY = std::chrono::seconds(1);
// A body or an answer that moves at least this many bytes has PROGRESS_GRACE more from then: a
// slow honest link gets through, a trickle does not.
constexpr std::size_t MIN_PROGRESS_BYTES = 16 * 1024;
constexpr auto PROGRESS_GRACE = std::chrono::seconds(5);
// An input buffer that grew past this for one large request is given back after it.
constexpr std::size_t KEPT_INPUT_CAPACITY = 2 * READ_CHUNK;

const char* reason(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // A status not listed still gets a phrase: 204 yields "OK" and 418 yields "Error".
    default: return status < 400 ? "OK" : "Error";
  }
}

// Our threads take no SIGPIPE from a peer that went away; writes see EPIPE instead.
void block_sigpipe() {
  // The mask holds for the calling thread alone, so loop() and work() each begin with this.
  // MSG_NOSIGNAL covers the direct send() calls, but OpenSSL does its own socket writes, where no
  // such flag is passed here.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// Gives the address without the port, so connections from one host share one entry in
// `per_client_`. A family other than IPv4 or IPv6 gives an empty string.
std::string peer_address(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
  }
  return text;
}

}  // namespace

// Owned by `connections_`. The loop thread works on it in every phase but busy; from dispatch()
// until the worker pushes it to `returned_`, only that worker may touch it. A busy connection is
// not closed, which keeps the raw pointers in both queues valid.
struct HttpListener::Connection {
  // A TLS connection starts in handshake, a plain one in waiting. The first byte of a request that
  // is not a line break leads to reading, and a complete request to busy, by way of held when too
  // much output is pending. After the answer comes writing if some of it is left, else waiting or
  // the close. A refusal leads to draining, which ends in the close.
  enum class Phase { handshake, waiting, reading, held, busy, writing, draining };

  // Also the connection's key in `connections_` and in epoll's event data.
  int fd = -1;
  SSL* ssl = nullptr;
  std::string client;
  Phase phase = Phase::waiting;
  // Checked by sweep() and ignored while held or busy, when the client is not the one being waited
  // for.
  Clock::time_point deadline;
  Clock::time_point idle_since;  // in the waiting phase
  std::size_t progress = 0;  // body bytes read since the deadline was last moved on
  std::size_t unsent_mark = 0;  // answer bytes not yet taken by the peer when last looked at
  // Adds EPOLLOUT to the watched events, which a handshake needs when TLS has to write before it
  // can read on.
  bool watching_output = false;
  std::string input;
  std::size_t scanned = 0;  // input already searched for the end of the head
  bool head_done = false;
  std::size_t head_size = 0;  // with the blank line
  RequestHead head;
  bool continue_sent = false;
  bool close_after = false;  // after the answer, set by the worker that made it
  std::string output;  // what of the answer is still to send

  // Clears what belongs to the finished request but leaves `input` alone, since that may already
  // hold the start of the next one.
  void next_request() {
    scanned = 0;
    head_done = false;
    head_size = 0;
    // Assigning a fresh head would keep the old body's room; moving it out frees that.
    const RequestHead done = std::move(head);
    head = RequestHead();
    continue_sent = false;
    progress = 0;
  }

  // Bytes read (> 0), 0 when the peer is gone or broke the protocol, -1 when nothing is ready.
  long read_some(char* buffer, std::size_t size) {
    if (ssl == nullptr) {
      const ssize_t n = ::recv(fd, buffer, size, 0);
      if (n > 0) return n;
      // An interrupted call counts as nothing ready. Epoll is used level-triggered, so unread
      // bytes are reported again.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return -1;
      return 0;
    }
    const int n = SSL_read(ssl, buffer, static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
    if (n > 0) return n;
    const int error = SSL_get_error(ssl, n);
    // OpenSSL's error queue belongs to the thread, not the connection. An entry left here could
    // make SSL_get_error() misjudge the next connection served on this thread.
    ERR_clear_error();
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE ? -1 : 0;
  }
};

HttpListener::HttpListener(ListenerLimits limits, Handler handler, ErrorAnswer error_answer)
    : limits_(limits), handler_(std::move(handler)), error_answer_(std::move(error_answer)) {
  // With no workers, requests would be queued and never answered.
  limits_.workers = std::max<std::size_t>(limits_.workers, 1);
}

// The threads have to be gone before the descriptors they use are closed. SSL_CTX_free() accepts
// null, so a plain listener needs no separate case.
HttpListener::~HttpListener() {
  stop();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (epoll_fd_ >= 0) ::close(epoll_fd_);
  if (wake_fd_ >= 0) ::close(wake_fd_);
  SSL_CTX_free(tls_);
}

// Prepares a complete context before replacing `tls_`, so a failed call leaves the earlier setting
// in force. A non-null `tls_` is what makes accept_all() start a handshake on new connections.
bool HttpListener::use_tls(const std::string& cert_file, const std::string& key_file, std::string& error) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  const bool ok = context != nullptr && SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
                  SSL_CTX_use_certificate_chain_file(context, cert_file.c_str()) == 1 &&
                  SSL_CTX_use_PrivateKey_file(context, key_file.c_str(), SSL_FILETYPE_PEM) == 1 &&
                  SSL_CTX_check_private_key(context) == 1;
  ERR_clear_error();
  if (!ok) {
    SSL_CTX_free(context);
    error = "cannot use the TLS certificate " + cert_file + " with the key " + key_file;
    return false;
  }
  // A renegotiation could make a write wait for input from the peer, which send_ready() counts as
  // a failure.
  SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
  // A partial write lets send_ready() count what went out before the socket filled. The moving
  // buffer is needed because work() starts sending from one string and write_output() continues
  // from another after an erase; by default OpenSSL rejects a retry from a different address.
  SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_free(tls_);
  tls_ = context;
  return true;
}

// The message is set first so that each early return carries it, and it is cleared only on
// success. A second call on a bound listener fails.
bool HttpListener::bind(const std::string& host, int port, std::string& error) {
  error = "cannot listen on " + host + ":" + std::to_string(port);
  if (listen_fd_ >= 0) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  for (addrinfo* at = found; at != nullptr && listen_fd_ < 0; at = at->ai_next) {
    const int fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd, at->ai_addr, at->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
      listen_fd_ = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (listen_fd_ < 0) return false;
  // The port is read back from the socket because a request for port 0 lets the kernel choose one.
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                               : reinterpret_cast<sockaddr_in&>(address).sin_port);
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_fd_ < 0 || wake_fd_ < 0) return false;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listen_fd_;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, listen_fd_, &event);
  event.data.fd = wake_fd_;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event);
  error.clear();
  return true;
}

// Does nothing before a successful bind() or while already running. `stopping_` is reset before
// any thread starts, or the threads would end at once.
void HttpListener::run_in_background() {
  if (listen_fd_ < 0 || loop_thread_.joinable()) return;
  stopping_ = false;
  for (std::size_t i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work(); });
  loop_thread_ = std::thread([this] { loop(); });
}

// Joins the loop first, so that no more work is queued, then the workers, each of which finishes
// the request it is on. Requests still queued are dropped unanswered. Only then are the
// connections closed, when no thread can be using them.
void HttpListener::stop() {
  if (!loop_thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a worker cannot check its wait condition, miss the change and
    // then sleep through the notification.
    stopping_ = true;
  }
  const std::uint64_t one = 1;
  // Wakes the loop out of epoll_wait() at once instead of after its timeout.
  [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
  loop_thread_.join();
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  work_.clear();
  returned_.clear();
  held_.clear();
  // close_connection() erases from `connections_`, so the descriptors are copied before the
  // closing starts.
  std::vector<int> open;
  for (const auto& [fd, connection] : connections_) open.push_back(fd);
  for (const int fd : open) close_connection(fd);
}

std::string HttpListener::serialise(const HttpAnswer& answer, bool keep_alive, bool head_only) {
  std::string text;
  text.reserve(160 + answer.body.size());
  text += "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
  text += "Content-Type: " + answer.content_type + "\r\n";
  // Counts the body even when `head_only` leaves it out, as an answer to HEAD announces the length
  // that GET would send.
  text += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
  for (const auto& [key, value] : answer.headers) text += key + ": " + value + "\r\n";
  text += keep_alive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (!head_only) text += answer.body;
  return text;
}

// Sends until all is taken or the socket is full, and returns the number of bytes taken, which may
// be 0 or less than the size; -1 means the connection is broken. Keeping the remainder and trying
// again is up to the caller. Both kinds of thread call this, each for a connection it holds.
long long HttpListener::send_ready(Connection& connection, std::string_view data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    if (connection.ssl == nullptr) {
      const ssize_t n = ::send(connection.fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return -1;
    }
    const int n = SSL_write(connection.ssl, data.data() + sent,
                            static_cast<int>(std::min<std::size_t>(data.size() - sent, INT_MAX)));
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    const int error = SSL_get_error(connection.ssl, n);
    ERR_clear_error();
    if (error == SSL_ERROR_WANT_WRITE) break;
    return -1;
  }
  return static_cast<long long>(sent);
}

void HttpListener::loop() {
  block_sigpipe();
  epoll_event events[MAX_EVENTS];
  while (!stopping_) {
    const int count = ::epoll_wait(epoll_fd_, events, MAX_EVENTS, static_cast<int>(SWEEP_INTERVAL.count()));
    // Events that came with the stop are left unhandled; stop() closes the connections itself.
    if (stopping_) break;
    for (int i = 0; i < count; ++i) {
      const int fd = events[i].data.fd;
      if (fd == listen_fd_) {
        accept_all();
      } else if (fd == wake_fd_) {
        // Reading resets the eventfd counter. Several workers may have signalled since the last
        // read, and one wake-up is enough, because take_back_returned() empties the whole queue.
        std::uint64_t value = 0;
        [[maybe_unused]] const auto got = ::read(wake_fd_, &value, sizeof value);
      } else if (const auto it = connections_.find(fd); it != connections_.end()) {
        // Connections are looked up by descriptor, not by a stored pointer, because an earlier
        // event in this batch may have closed this one, for instance when accept_all() made room.
        on_event(*it->second, events[i].events);
      }
    }
    take_back_returned();
    if (Clock::now() - last_sweep_ >= SWEEP_INTERVAL) sweep();
    // Comes last because both steps before it change `pending_output_`: returned answers add to
    // it, and closing a late writer lowers it.
    release_held();
  }
}

void HttpListener::work() {
  block_sigpipe();
  while (true) {
    Connection* connection = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      // Stopping takes precedence over queued requests.
      if (stopping_) return;
      connection = work_.front();
      work_.pop_front();
    }
    // Refers into the connection's own head, so it is valid only until next_request() below.
    const HttpRequest& request = connection->head.request;
    HttpAnswer answer;
    try {
      answer = handler_(request);
    } catch (...) {
      // An exception leaving a thread's function would end the process, so whatever the handler
      // throws becomes a 500 for this one request.
      answer = error_answer_(500);
    }
    const bool keep_alive = connection->head.keep_alive;
    std::string bytes = serialise(answer, keep_alive, request.method == "HEAD");
    // An answer the socket takes whole is finished here and never enters the writing phase. Only
    // the unsent remainder goes to the loop.
    const long long sent = send_ready(*connection, bytes);
    connection->close_after = sent < 0 || !keep_alive;
    connection->output.clear();
    if (sent >= 0 && static_cast<std::size_t>(sent) < bytes.size()) {
      bytes.erase(0, static_cast<std::size_t>(sent));
      connection->output = std::move(bytes);
    }
    connection->next_request();
    {
      std::lock_guard lock(mutex_);
      // Gives the connection back to the loop thread, which may close it straight away, so nothing
      // after this may touch it. The write to `wake_fd_` follows the push so that the woken loop
      // finds the entry.
      returned_.push_back(connection);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_fd_, &one, sizeof one);
  }
}

// Clients beyond the per-wake limit stay in the backlog and keep the listening socket readable, so
// the next wake-up continues with them.
void HttpListener::accept_all() {
  for (int accepted = 0; accepted < MAX_ACCEPTS_PER_WAKE; ++accepted) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int fd = ::accept4(listen_fd_, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // The client gave up before being accepted, or a signal came in between. Neither says
      // anything about the next one in the backlog.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // The client stays in the backlog and the socket stays readable: watching it now would
      // only spin.
      if (errno == EMFILE || errno == ENFILE) pause_accepting();
      return;
    }
    std::string client = peer_address(address);
    const auto known = per_client_.find(client);
    // Copied as a number because close_longest_idle() may erase the entry `known` points to. The
    // per-client limit is tested first, so a client that has used up its own share does not cost
    // another its idle connection.
    const std::size_t from_client = known == per_client_.end() ? 0 : known->second;
    // A full server makes room by dropping the connection idle the longest, which its client
    // reopens when it needs one; only clients all in the middle of requests are turned away.
    if (from_client >= limits_.max_client_connections ||
        (connections_.size() >= limits_.max_connections && !close_longest_idle())) {
      // Told why in plain HTTP; a TLS client just sees the connection end.
      if (tls_ == nullptr) {
        const std::string refusal = serialise(error_answer_(503), false, false);
        [[maybe_unused]] const auto sent = ::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL);
      }
      ::close(fd);
      continue;
    }
    const int yes = 1;
    // Answers go out in one write; Nagle would only hold the last segment back.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto connection = std::make_unique<Connection>();
    connection->fd = fd;
    connection->client = std::move(client);
    if (tls_ != nullptr) {
      connection->ssl = SSL_new(tls_);
      if (connection->ssl == nullptr || SSL_set_fd(connection->ssl, fd) != 1) {
        // The connection is not yet counted or stored, so freeing these two is enough; SSL_free()
        // accepts null.
        SSL_free(connection->ssl);
        ::close(fd);
        continue;
      }
      SSL_set_accept_state(connection->ssl);
      connection->phase = Connection::Phase::handshake;
      connection->deadline = Clock::now() + limits_.request_timeout;
    } else {
      connection->idle_since = Clock::now();
      connection->deadline = connection->idle_since + limits_.idle_timeout;
    }
    // Every connection counted here is uncounted in close_connection().
    ++per_client_[connection->client];
    // The reference stays valid after the move, since only the owning pointer moves and not the
    // connection.
    Connection& added = *connection;
    connections_.emplace(fd, std::move(connection));
    watch(added, true);
  }
}

// Keeps the listening socket registered with no events of interest. close_connection() turns it on
// again as soon as a descriptor is freed, and sweep() does so after ACCEPT_RETRY at the latest.
void HttpListener::pause_accepting() {
  if (accepting_paused_) return;
  epoll_event event{};
  event.data.fd = listen_fd_;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, listen_fd_, &event);
  accepting_paused_ = true;
  paused_at_ = Clock::now();
}

void HttpListener::resume_accepting() {
  if (!accepting_paused_) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listen_fd_;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_MOD, listen_fd_, &event);
  accepting_paused_ = false;
}

// Only connections between requests qualify, so a handshake or a half-read request is not
// sacrificed. Returns false when there is none, and accept_all() then turns the newcomer away.
bool HttpListener::close_longest_idle() {
  const Connection* longest = nullptr;
  for (const auto& [fd, connection] : connections_) {
    if (connection->phase != Connection::Phase::waiting || !connection->input.empty()) continue;
    if (longest == nullptr || connection->idle_since < longest->idle_since) longest = connection.get();
  }
  if (longest == nullptr) return false;
  close_connection(longest->fd);
  return true;
}

// `add` has to match what epoll knows: true after an accept and for a connection coming back from
// a worker, as dispatch() took it out; false for one still registered. The phase has to be set
// beforehand, since it selects the events.
void HttpListener::watch(Connection& connection, bool add) {
  epoll_event event{};
  // While an answer is being sent, further requests wait in the socket.
  event.events = connection.phase == Connection::Phase::writing ? EPOLLOUT
                                                               : EPOLLIN | (connection.watching_output ? EPOLLOUT : 0u);
  event.data.fd = connection.fd;
  ::epoll_ctl(epoll_fd_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, connection.fd, &event);
}

void HttpListener::on_event(Connection& connection, unsigned events) {
  // An event of the same wake-up may still come for a connection no longer watched.
  if (connection.phase == Connection::Phase::busy || connection.phase == Connection::Phase::held) return;
  if (connection.phase == Connection::Phase::writing) {
    if ((events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) write_output(connection);
    return;
  }
  if (connection.phase == Connection::Phase::handshake) {
    // Takes as many events as the handshake needs: each call continues where the last one stopped,
    // until it returns 1.
    const int done = SSL_accept(connection.ssl);
    if (done != 1) {
      const int error = SSL_get_error(connection.ssl, done);
      ERR_clear_error();
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
        close_connection(connection.fd);
        return;
      }
      const bool want_output = error == SSL_ERROR_WANT_WRITE;
      if (want_output != connection.watching_output) {
        connection.watching_output = want_output;
        watch(connection, false);
      }
      return;
    }
    if (connection.watching_output) {
      connection.watching_output = false;
      watch(connection, false);
    }
    connection.phase = Connection::Phase::waiting;
    connection.idle_since = Clock::now();
    connection.deadline = connection.idle_since + limits_.idle_timeout;
  } else if ((events & (EPOLLIN | EPOLLERR | EPOLLHUP)) == 0) {
    return;
  }
  // Also reached right after a handshake, because the first request may have come with its last
  // message and already be inside the TLS library, where epoll cannot see it.
  read_input(connection);
}

// Reads until nothing is ready, which TLS requires: decrypted bytes left in the library would
// raise no event.
void HttpListener::read_input(Connection& connection) {
  char buffer[READ_CHUNK];
  const int fd = connection.fd;
  while (true) {
    const long n = connection.read_some(buffer, sizeof buffer);
    if (n < 0) return;
    if (n == 0) {
      close_connection(fd);
      return;
    }
    // What a refused client still sends is read and thrown away until it closes or DRAIN_TIME
    // ends.
    if (connection.phase == Connection::Phase::draining) continue;
    // Noted before process_input() can change it, so bytes that arrive together with the end of
    // the head do not count as body progress.
    const bool in_body = connection.head_done;
    connection.input.append(buffer, static_cast<std::size_t>(n));
    if (in_body) note_progress(connection, static_cast<std::size_t>(n));
    // Anything but `more` means the connection is held, belongs to a worker or no longer exists,
    // so it must not be touched again here.
    if (process_input(connection) != Progress::more) return;
  }
}

// Takes at most one request out of `input`. A refusal also returns `more`, so that read_input()
// goes on to drain the connection.
HttpListener::Progress HttpListener::process_input(Connection& connection) {
  using Phase = Connection::Phase;
  if (connection.phase == Phase::draining) return Progress::more;
  if (!connection.head_done) {
    // Blank lines between requests are allowed.
    const auto start = connection.input.find_first_not_of("\r\n");
    if (start == std::string::npos) {
      connection.input.clear();
      return Progress::more;
    }
    if (start > 0) connection.input.erase(0, start);
    if (connection.phase == Phase::waiting) {
      // The time for a request runs from its first real byte. Blank lines alone leave the idle
      // deadline as it was.
      connection.phase = Phase::reading;
      connection.deadline = Clock::now() + limits_.request_timeout;
    }
    // The search steps back three bytes because the blank line may be split between reads. If 100
    // bytes were searched and the last three were "\r\n\r", starting at 97 finds the end once the
    // final "\n" arrives.
    const std::size_t from = connection.scanned >= 3 ? connection.scanned - 3 : 0;
    const auto end = connection.input.find("\r\n\r\n", from);
    if (end == std::string::npos || end > limits_.max_head_bytes) {
      connection.scanned = connection.input.size();
      // An end found beyond the limit also gets here, and as the input is then longer than the
      // limit, it is refused like a head that has no end yet.
      if (connection.input.size() <= limits_.max_head_bytes) return Progress::more;
      refuse(connection, 431);
      return Progress::more;
    }
    connection.head = parse_request_head(std::string_view(connection.input).substr(0, end));
    connection.head_size = end + 4;
    if (connection.head.status != 0) {
      refuse(connection, connection.head.status);
      return Progress::more;
    }
    // Refused on its announcement alone, before a byte of it is read.
    if (connection.head.content_length > limits_.max_body_bytes) {
      refuse(connection, 413);
      return Progress::more;
    }
    connection.head_done = true;
  }
  // With the blank line at 120 the head takes 124 bytes, and a body of 10 makes 134 needed. If 140
  // have arrived, the last 6 stay in `input` as the start of the next request.
  const std::size_t needed = connection.head_size + connection.head.content_length;
  if (connection.input.size() < needed) {
    if (connection.head.expects_continue && !connection.continue_sent) {
      // Sent once per request, and only if the body is not already here. The few bytes have to go
      // out whole, as nothing is kept for a later attempt.
      connection.continue_sent = true;
      const std::string_view go_on = "HTTP/1.1 100 Continue\r\n\r\n";
      if (send_ready(connection, go_on) != static_cast<long long>(go_on.size())) {
        close_connection(connection.fd);
        return Progress::closed;
      }
    }
    return Progress::more;
  }
  std::string& body = connection.head.request.body;
  if (connection.input.size() == needed) {
    // The buffer goes with the request, so an idle connection keeps none of a large one's room.
    connection.input.erase(0, connection.head_size);
    body = std::move(connection.input);
    connection.input.clear();
    connection.input.shrink_to_fit();
  } else {
    body = connection.input.substr(connection.head_size, connection.head.content_length);
    connection.input.erase(0, needed);
    if (connection.input.capacity() > KEPT_INPUT_CAPACITY) connection.input.shrink_to_fit();
  }
  // Holds new requests back while slow clients leave too many answer bytes in memory. The parsed
  // request stays in the connection until release_held() passes it on, oldest first.
  if (pending_output_ > limits_.max_pending_output_bytes) {
    connection.phase = Phase::held;
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, connection.fd, nullptr);
    held_.push_back(connection.fd);
    return Progress::busy;
  }
  dispatch(connection);
  return Progress::busy;
}

void HttpListener::dispatch(Connection& connection) {
  // Taken out of epoll before a worker gets it, or the loop could act on the socket at the same
  // time. A held connection was already taken out.
  if (connection.phase != Connection::Phase::held) ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, connection.fd, nullptr);
  connection.phase = Connection::Phase::busy;
  {
    std::lock_guard lock(mutex_);
    work_.push_back(&connection);
  }
  work_ready_.notify_one();
}

void HttpListener::release_held() {
  while (!held_.empty() && pending_output_ <= limits_.max_pending_output_bytes) {
    const auto it = connections_.find(held_.front());
    held_.pop_front();
    if (it != connections_.end() && it->second->phase == Connection::Phase::held) dispatch(*it->second);
  }
}

// Sends the error, ends only the sending side and keeps reading. Closing with unread input would
// make the kernel reset the connection, and the client might lose the answer.
void HttpListener::refuse(Connection& connection, int status) {
  const std::string answer = serialise(error_answer_(status), false, false);
  // The socket's buffer is empty here, so one attempt sends it all.
  send_ready(connection, answer);
  if (connection.ssl != nullptr) {
    SSL_shutdown(connection.ssl);
    ERR_clear_error();
  }
  ::shutdown(connection.fd, SHUT_WR);
  connection.phase = Connection::Phase::draining;
  connection.deadline = Clock::now() + DRAIN_TIME;
  connection.input.clear();
  connection.input.shrink_to_fit();
}

// The one place where a connection ends: it undoes the epoll entry, the pending byte count, the
// per-client count and the ownership. The object is destroyed here, so callers must not use it
// afterwards.
void HttpListener::close_connection(int fd) {
  const auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  Connection& connection = *it->second;
  if (connection.phase != Connection::Phase::busy && connection.phase != Connection::Phase::held) {
    ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
  }
  // `pending_output_` is the sum of the unsent output of connections in the writing phase, so what
  // this one still had leaves with it.
  if (connection.phase == Connection::Phase::writing) pending_output_ -= connection.output.size();
  SSL_free(connection.ssl);
  ::close(fd);
  const auto client = per_client_.find(connection.client);
  if (client != per_client_.end() && --client->second == 0) per_client_.erase(client);
  connections_.erase(it);
  resume_accepting();
}

void HttpListener::take_back_returned() {
  std::deque<Connection*> back;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that workers are not kept waiting for the lock while the connections are
    // handled.
    back.swap(returned_);
  }
  for (Connection* connection : back) {
    if (!connection->output.empty()) {
      connection->phase = Connection::Phase::writing;
      connection->deadline = Clock::now() + limits_.write_timeout;
      // The starting point against which sweep() measures how much the peer has taken.
      connection->unsent_mark = unsent(*connection);
      pending_output_ += connection->output.size();
      connection->watching_output = true;
      watch(*connection, true);
      continue;
    }
    if (connection->close_after) {
      connection->phase = Connection::Phase::draining;  // not busy: its watch is already gone
      close_connection(connection->fd);
      continue;
    }
    // Has to come before resume(), which may dispatch a request already buffered and take the
    // connection out of epoll again. The other way round, the loop would watch a socket a worker
    // is using.
    watch(*connection, true);
    resume(*connection);
  }
}

void HttpListener::write_output(Connection& connection) {
  const long long sent = send_ready(connection, connection.output);
  if (sent < 0) {
    close_connection(connection.fd);
    return;
  }
  connection.output.erase(0, static_cast<std::size_t>(sent));
  pending_output_ -= static_cast<std::size_t>(sent);
  if (!connection.output.empty()) return;
  connection.output.shrink_to_fit();
  if (connection.close_after) {
    close_connection(connection.fd);
    return;
  }
  connection.phase = Connection::Phase::waiting;
  connection.watching_output = false;
  watch(connection, false);
  resume(connection);
}

// A connection that has answered waits for its next request, which may already be here.
void HttpListener::resume(Connection& connection) {
  connection.phase = Connection::Phase::waiting;
  connection.idle_since = Clock::now();
  connection.deadline = connection.idle_since + limits_.idle_timeout;
  connection.watching_output = false;
  // A pipelined request may be waiting in our buffer, or TLS records in the library's.
  if (!connection.input.empty() && process_input(connection) != Progress::more) return;
  // A plain socket needs no such read, since epoll reports its unread bytes on the next wait.
  if (connection.ssl != nullptr) read_input(connection);
}

std::size_t HttpListener::unsent(const Connection& connection) {
  int queued = 0;
  // SIOCOUTQ gives the bytes in the kernel's send queue that the peer has not yet acknowledged. If
  // the call fails, only `output` is counted.
  if (::ioctl(connection.fd, SIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
  return connection.output.size() + static_cast<std::size_t>(queued);
}

void HttpListener::note_progress(Connection& connection, std::size_t bytes) {
  connection.progress += bytes;
  if (connection.progress < MIN_PROGRESS_BYTES) return;
  connection.progress = 0;
  // Two reads of 10000 and 8000 bytes make 18000, past the 16384 needed, so the count restarts at
  // 0 and at least five seconds remain. Taking the later time means progress never shortens a
  // deadline.
  connection.deadline = std::max(connection.deadline, Clock::now() + PROGRESS_GRACE);
}

void HttpListener::sweep() {
  const auto now = Clock::now();
  last_sweep_ = now;
  // Descriptors may have been freed by something other than a connection.
  if (accepting_paused_ && now - paused_at_ >= ACCEPT_RETRY) resume_accepting();
  // Collected first, because closing erases from the map being walked.
  std::vector<int> late;
  for (const auto& [fd, connection] : connections_) {
    const auto phase = connection->phase;
    if (phase != Connection::Phase::busy && phase != Connection::Phase::held && connection->deadline <= now) {
      late.push_back(fd);
    }
  }
  for (const int fd : late) {
    Connection& connection = *connections_.at(fd);
    if (connection.phase == Connection::Phase::writing) {
      // Counted by what the peer took, also from the socket's own buffer, which can hold seconds
      // of a slow link's worth.
      const std::size_t left = unsent(connection);
      // With a mark of 100000 and 80000 left, 96384 is within the mark, so the peer gets more
      // time. With 90000 left the sum is 106384, too little has moved, and the connection is
      // closed.
      if (connection.unsent_mark >= left + MIN_PROGRESS_BYTES) {
        connection.unsent_mark = left;
        connection.deadline = now + PROGRESS_GRACE;
        continue;
      }
    }
    if (connection.phase == Connection::Phase::reading) {
      // Only a client in the middle of a request is told. refuse() sets a new deadline for
      // draining, and a later sweep closes the connection if the client has not.
      refuse(connection, 408);
    } else {
      close_connection(fd);
    }
  }
}

}  // namespace quarrow
