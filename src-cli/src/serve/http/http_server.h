// The HTTP server of `serve`: Boost.Beast over Asio, kept behind this header
// so that no other file includes them (they compile slowly).
//
// One io_context with a small pool of threads runs every connection with
// asynchronous operations; each connection has its own strand. A handler runs
// on a pool thread. An event stream holds no thread while it waits: it sleeps
// on its own timer (15 s, then a keep-alive comment) and `notify` wakes
// every stream at once. Idle keep-alive connections are closed after 30 s.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "serve/http/http_types.h"

namespace dialsmith::serve {

struct ServerOptions {
  std::string host = "127.0.0.1";  // an IP address, or "localhost"
  std::uint16_t port = 0;          // 0: any free port
  std::size_t threads = 4;
  std::size_t body_limit = MAX_BODY_BYTES;
  std::chrono::milliseconds keep_alive_interval = std::chrono::seconds(15);
};

struct ServerStartError {
  enum class Kind { AddressInUse, BadAddress, Other };
  Kind kind = Kind::Other;
  std::string message;  // the system's text
};

struct BoundAddress {
  std::string host;  // the address as text ("127.0.0.1", "::1")
  std::uint16_t port = 0;
  bool loopback = false;
  bool unspecified = false;
};

class HttpServer {
 public:
  // Resolves and binds the address; nothing is served until `start`.
  static std::expected<std::unique_ptr<HttpServer>, ServerStartError> bind(const ServerOptions& options);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  // Stops the server if it still runs.
  ~HttpServer();

  const BoundAddress& address() const;

  // Starts accepting and the worker threads; `handler` answers every request,
  // `head_check` (optional) those that send `Expect: 100-continue`, first.
  // A handler or check that throws, running out of memory included, answers
  // 500 and the server goes on.
  void start(Handler handler, HeadCheck head_check = {});
  // Wakes every open event stream: each polls its feed again.
  void notify();
  // Blocks until SIGINT or SIGTERM arrives (or `stop` is called), then stops.
  // Returns the signal's number, 0 when stopped otherwise.
  int run_until_signal();
  // Stops accepting, closes every connection once its handler has finished
  // (a write in progress completes), and joins the threads. Idempotent.
  void stop();

 private:
  struct Impl;
  friend class Session;  // a connection, in http_server.cpp
  explicit HttpServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dialsmith::serve
