#pragma once

#include "apps/quarrow_devserver/http_answer.h"
#include "apps/quarrow_devserver/http_request.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct ssl_ctx_st;

namespace quarrow {

// What one listener lets a client do before it gives up on the client.
struct ListenerLimits {
  // From a request's first byte (or a TLS connection's start) to the end of its head. A body, and
  // an answer being sent, get more time while their bytes keep moving.
  std::chrono::milliseconds request_timeout{10000};
  // A kept-alive connection waiting for its next request.
  std::chrono::milliseconds idle_timeout{15000};
  // Sending what of one answer did not go out at once; more while the client keeps taking it.
  std::chrono::milliseconds write_timeout{30000};
  std::size_t max_connections = 512;
  std::size_t max_client_connections = 128;  // per client address
  std::size_t max_head_bytes = 16 * 1024;
  std::size_t max_body_bytes = 1024 * 1024;
  // Answer bytes waiting on clients that read slowly, all connections together; past it no new
  // request is handled until some of them have gone out.
  std::size_t max_pending_output_bytes = 256 * 1024 * 1024;
  std::size_t workers = 8;
};

// HTTP/1.1 with keep-alive, over TCP or TLS. One thread waits on every connection at once and
// reads each request whole under its deadline; only complete requests reach the worker threads,
// which run the handler and send its answer in one write. What the socket does not take at once
// goes back to the waiting thread to finish. So a slow client holds a connection slot, never a
// worker.
class HttpListener {
 public:
  using Handler = std::function<HttpAnswer(const HttpRequest&)>;
  // The answer to a request refused before it reached the handler, by status.
  using ErrorAnswer = std::function<HttpAnswer(int status)>;

  HttpListener(ListenerLimits limits, Handler handler, ErrorAnswer error_answer);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  // Serves TLS with that certificate chain and key (PEM files). Before bind().
  bool use_tls(const std::string& cert_file, const std::string& key_file, std::string& error);
  // Port 0 binds a free port.
  bool bind(const std::string& host, int port, std::string& error);
  // Starts the waiting thread and the workers; returns at once.
  void run_in_background();
  // Closes every connection and joins every thread.
  void stop();

  int port() const { return port_; }

  // The bytes sent for an answer; HEAD answers carry the length but no body.
  static std::string serialise(const HttpAnswer& answer, bool keep_alive, bool head_only);

 private:
  struct Connection;
  enum class Progress { more, busy, closed };

  void loop();
  void work();
  void accept_all();
  void pause_accepting();
  void resume_accepting();
  // Closes the connection that has waited longest between requests; false when none is waiting.
  bool close_longest_idle();
  void dispatch(Connection& connection);
  void release_held();
  void on_event(Connection& connection, unsigned events);
  void read_input(Connection& connection);
  Progress process_input(Connection& connection);
  void refuse(Connection& connection, int status);
  void close_connection(int fd);
  void take_back_returned();
  void sweep();
  void watch(Connection& connection, bool add);
  void write_output(Connection& connection);
  void note_progress(Connection& connection, std::size_t bytes);
  // What of the answer the peer has not taken yet: ours and the socket's.
  static std::size_t unsent(const Connection& connection);
  void resume(Connection& connection);
  // Sends what the socket takes now: the bytes sent, or -1 when the connection has failed.
  static long long send_ready(Connection& connection, std::string_view data);

  ListenerLimits limits_;
  Handler handler_;
  ErrorAnswer error_answer_;
  ssl_ctx_st* tls_ = nullptr;
  int listen_fd_ = -1;
  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  int port_ = 0;

  // Touched by the waiting thread only (and by stop() once it has ended).
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
  std::unordered_map<std::string, std::size_t> per_client_;
  std::chrono::steady_clock::time_point last_sweep_{};
  bool accepting_paused_ = false;
  std::chrono::steady_clock::time_point paused_at_{};
  std::size_t pending_output_ = 0;  // of connections in the writing phase
  std::deque<int> held_;  // connections with a whole request, waiting for pending_output_ to fall

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::deque<Connection*> work_;
  std::deque<Connection*> returned_;
  std::atomic<bool> stopping_{false};
  std::thread loop_thread_;
  std::vector<std::thread> workers_;
};

}  // namespace quarrow
