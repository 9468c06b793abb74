// The one file that includes Boost.Beast and Asio (see http_server.h).
#include <utility>  // before Boost: GCC 12 in C++23 mode needs it for Asio's headers

#include "serve/http/http_server.h"

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace dialsmith::serve {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr auto IDLE_TIMEOUT = std::chrono::seconds(30);
constexpr auto LINGER_TIMEOUT = std::chrono::seconds(2);
constexpr auto STOP_GRACE = std::chrono::seconds(5);

std::string text(beast::string_view view) { return std::string(view.data(), view.size()); }

// The answer when a handler throws. Running out of memory is the case that
// matters: one request too large for the memory left must not end the
// server, whose other requests (and the next try) may well fit.
Response failure_response(const std::exception& failure) {
  const bool memory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
  std::string body = memory ? "The server ran out of memory for this request; nothing was changed.\n"
                            : std::string(failure.what()) + "\n";
  return Response{500, {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-store"}}, std::move(body),
                  {}};
}

}  // namespace

class Session;

struct HttpServer::Impl {
  // Declared before the io_context: sessions that the io_context destroys
  // unregister themselves here.
  std::mutex sessions_mutex;
  std::unordered_map<std::uint64_t, std::weak_ptr<Session>> sessions;
  std::uint64_t next_session = 0;
  bool closing = false;  // no new session starts

  ServerOptions options;
  BoundAddress address;
  Handler handler;
  HeadCheck head_check;

  net::io_context ioc;
  tcp::acceptor acceptor{net::make_strand(ioc)};
  std::optional<net::signal_set> signals;
  std::vector<std::thread> threads;

  std::mutex state_mutex;
  std::condition_variable state_changed;
  bool stop_requested = false;
  int signal_number = 0;
  bool stopped = false;
  std::size_t running_threads = 0;

  void accept();
  void request_stop(int signal);
};

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpServer::Impl& server, tcp::socket socket)
      : server_(server), stream_(std::move(socket)), timer_(stream_.get_executor()) {}

  ~Session() {
    std::lock_guard lock(server_.sessions_mutex);
    server_.sessions.erase(id_);
  }

  // Registers the session and starts reading; a server that is closing drops it.
  void start() {
    {
      std::lock_guard lock(server_.sessions_mutex);
      if (server_.closing) return;
      id_ = ++server_.next_session;
      server_.sessions[id_] = weak_from_this();
    }
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
  }

  // Both post to the session's strand, so they never run beside its handlers.
  void wake() {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->closed_ || !self->feed_) return;
      self->wake_pending_ = true;
      self->timer_.cancel();
    });
  }
  // A connection whose request is being answered ends after the answer, so a
  // write that was under way when the server stopped still gets its reply.
  void shut_down() {
    net::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->answering_) {
        self->last_answer_ = true;
      } else {
        self->close();
      }
    });
  }

 private:
  void read() {
    if (closed_) return;
    parser_.emplace();
    parser_->body_limit(server_.options.body_limit);
    stream_.expires_after(IDLE_TIMEOUT);
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&Session::on_header, shared_from_this()));
  }

  // The head has arrived. A client that asked whether to send its body
  // (`Expect: 100-continue`, as curl does for larger bodies) learns at once:
  // a refusal is the final answer, and the body is never read; otherwise
  // "100 Continue" and the body follow.
  void on_header(beast::error_code error, std::size_t) {
    if (closed_) return;
    if (error == http::error::body_limit) return on_read(error, 0);
    if (error) return close();  // the client left, went quiet, or sent no HTTP
    const auto& message = parser_->get();
    const bool expects_continue =
        message.version() >= 11 && beast::iequals(message[http::field::expect], "100-continue") && !parser_->is_done();
    if (!expects_continue) return read_body();
    if (server_.head_check) {
      answering_ = true;
      std::optional<Response> early;
      try {
        early = server_.head_check(request_head());
      } catch (const std::exception& failure) {
        early = failure_response(failure);
      }
      answering_ = false;
      // The body stays unread: the connection ends after the answer.
      if (early) return answer(std::move(*early), message.version(), false);
    }
    auto interim = std::make_shared<http::response<http::empty_body>>(http::status::continue_, message.version());
    http::async_write(stream_, *interim, [self = shared_from_this(), interim](beast::error_code error, std::size_t) {
      if (error || self->closed_) return self->close();
      self->read_body();
    });
  }

  void read_body() {
    stream_.expires_after(IDLE_TIMEOUT);
    http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::on_read, shared_from_this()));
  }

  // The request as far as it is known: method, target and headers.
  Request request_head() const {
    const auto& message = parser_->get();
    Request request;
    request.method = text(message.method_string());
    request.target = text(message.target());
    for (const auto& field : message) request.headers.push_back({text(field.name_string()), text(field.value())});
    return request;
  }

  void on_read(beast::error_code error, std::size_t) {
    if (closed_) return;
    const bool too_large = error == http::error::body_limit;
    if (error && !too_large) return close();  // the client left, went quiet, or sent no HTTP
    Request request = request_head();
    request.body_too_large = too_large;
    if (!too_large) request.body = std::move(parser_->get().body());
    const auto& message = parser_->get();
    answer_request(request, message.version(), message.keep_alive() && !too_large);
  }

  void answer_request(const Request& request, unsigned version, bool keep_alive) {
    answering_ = true;
    Response response;
    try {
      response = server_.handler(request);
    } catch (const std::exception& failure) {
      response = failure_response(failure);
    }
    answer(std::move(response), version, keep_alive);
  }

  void answer(Response response, unsigned version, bool keep_alive) {
    if (response.events) {
      answering_ = false;
      if (last_answer_) return close();
      return open_stream(std::move(response), version);
    }
    answering_ = true;
    send(std::move(response), version, keep_alive);
  }

  static void set_headers(http::fields& fields, const Response& response) {
    for (const Header& header : response.headers) fields.insert(header.name, header.value);
  }

  void send(Response response, unsigned version, bool keep_alive) {
    auto message = std::make_shared<http::response<http::string_body>>();
    message->version(version);
    message->result(static_cast<unsigned>(response.status));
    set_headers(message->base(), response);
    message->body() = std::move(response.body);
    message->keep_alive(keep_alive);
    message->prepare_payload();
    stream_.expires_after(IDLE_TIMEOUT);
    http::async_write(stream_, *message,
                      [self = shared_from_this(), message, keep_alive](beast::error_code error, std::size_t) {
                        self->answering_ = false;
                        if (error || self->closed_) return self->close();
                        if (self->last_answer_) return self->close();
                        if (keep_alive) return self->read();
                        self->linger();
                      });
  }

  // Ends a connection after an answer: the send side is shut, and what the
  // client still sends (a body too large to read) is read and dropped, so
  // that closing does not reset the connection before the client has read
  // the answer.
  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(LINGER_TIMEOUT);
    stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error || self->closed_) return self->close();
      self->linger_more();
    });
  }
  void linger_more() {
    stream_.async_read_some(net::buffer(scratch_), [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error || self->closed_) return self->close();
      self->linger_more();
    });
  }

  void open_stream(Response response, unsigned version) {
    feed_ = std::move(response.events);
    stream_head_.emplace();
    stream_head_->version(version);
    stream_head_->result(static_cast<unsigned>(response.status));
    set_headers(*stream_head_, response);
    stream_head_->chunked(true);
    stream_serializer_.emplace(*stream_head_);
    stream_.expires_never();
    http::async_write_header(stream_, *stream_serializer_,
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                               if (error || self->closed_) return self->close();
                               self->watch_for_hangup();
                               self->pump();
                             });
  }

  // A stream's client sends nothing more; a read ends only when it leaves.
  void watch_for_hangup() {
    stream_.socket().async_read_some(
        net::buffer(scratch_), net::bind_executor(stream_.get_executor(),
                                                  [self = shared_from_this()](beast::error_code error, std::size_t) {
                                                    if (error || self->closed_) return self->close();
                                                    self->watch_for_hangup();
                                                  }));
  }

  void pump() {
    if (closed_) return;
    std::string event = feed_->poll();
    if (event.empty()) return wait();
    write_chunk(std::move(event));
  }

  void write_chunk(std::string chunk_text) {
    chunk_ = std::move(chunk_text);
    net::async_write(stream_, http::make_chunk(net::buffer(chunk_)),
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       if (error || self->closed_) return self->close();
                       self->wait();
                     });
  }

  void wait() {
    if (closed_) return;
    if (wake_pending_) {
      wake_pending_ = false;
      return pump();
    }
    timer_.expires_after(server_.options.keep_alive_interval);
    timer_.async_wait([self = shared_from_this()](beast::error_code error) {
      if (self->closed_) return;
      if (error == net::error::operation_aborted) {
        self->wake_pending_ = false;
        return self->pump();
      }
      // Nothing happened for a while: a comment keeps proxies and the client's
      // connection from giving up on the stream.
      self->write_chunk(": keep-alive\n\n");
    });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    timer_.cancel();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }

  HttpServer::Impl& server_;
  std::uint64_t id_ = 0;
  beast::tcp_stream stream_;
  net::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::array<char, 1024> scratch_{};
  bool closed_ = false;
  bool answering_ = false;    // a request is being handled or its answer written
  bool last_answer_ = false;  // the server stops: close after this answer

  // An event stream.
  std::shared_ptr<EventFeed> feed_;
  std::optional<http::response<http::empty_body>> stream_head_;
  std::optional<http::response_serializer<http::empty_body>> stream_serializer_;
  std::string chunk_;
  bool wake_pending_ = false;
};

void HttpServer::Impl::accept() {
  acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code error, tcp::socket socket) {
    if (error == net::error::operation_aborted || !acceptor.is_open()) return;
    if (!error) {
      // No memory for one more connection: that one is dropped (its socket
      // closes), and the server still accepts the next.
      try {
        std::make_shared<Session>(*this, std::move(socket))->start();
      } catch (const std::exception&) {
      }
    }
    accept();
  });
}

void HttpServer::Impl::request_stop(int signal) {
  std::lock_guard lock(state_mutex);
  if (!stop_requested) signal_number = signal;
  stop_requested = true;
  state_changed.notify_all();
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpServer::~HttpServer() { stop(); }

std::expected<std::unique_ptr<HttpServer>, ServerStartError> HttpServer::bind(const ServerOptions& options) {
  using Kind = ServerStartError::Kind;
  beast::error_code error;
  const std::string host = options.host == "localhost" ? "127.0.0.1" : options.host;
  const net::ip::address address = net::ip::make_address(host, error);
  if (error) return std::unexpected(ServerStartError{Kind::BadAddress, "not an IP address"});

  auto impl = std::make_unique<Impl>();
  impl->options = options;
  const tcp::endpoint endpoint(address, options.port);
  impl->acceptor.open(endpoint.protocol(), error);
  if (!error) impl->acceptor.set_option(net::socket_base::reuse_address(true), error);
  if (!error) impl->acceptor.bind(endpoint, error);
  if (!error) impl->acceptor.listen(net::socket_base::max_listen_connections, error);
  if (error) {
    const Kind kind = error == net::error::address_in_use          ? Kind::AddressInUse
                      : error == boost::system::errc::address_not_available ? Kind::BadAddress
                                                                   : Kind::Other;
    return std::unexpected(ServerStartError{kind, error.message()});
  }
  const tcp::endpoint bound = impl->acceptor.local_endpoint(error);
  if (error) return std::unexpected(ServerStartError{Kind::Other, error.message()});
  impl->address = BoundAddress{address.to_string(), bound.port(), address.is_loopback(), address.is_unspecified()};
  return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
}

const BoundAddress& HttpServer::address() const { return impl_->address; }

void HttpServer::start(Handler handler, HeadCheck head_check) {
  impl_->handler = std::move(handler);
  impl_->head_check = std::move(head_check);
  // Signals are caught from here on, so one that arrives while the address is
  // being printed already ends the server gracefully.
  impl_->signals.emplace(impl_->ioc, SIGINT, SIGTERM);
  impl_->signals->async_wait([impl = impl_.get()](beast::error_code error, int signal) {
    if (!error) impl->request_stop(signal);
  });
  net::dispatch(impl_->acceptor.get_executor(), [impl = impl_.get()] { impl->accept(); });
  const std::size_t count = std::max<std::size_t>(1, impl_->options.threads);
  impl_->running_threads = count;
  for (std::size_t i = 0; i < count; ++i) {
    impl_->threads.emplace_back([impl = impl_.get()] {
      // An exception out of a completion handler (memory running out while
      // an answer is written) ends that connection, whose session it
      // destroys, and not the thread: run() picks up the remaining work.
      while (true) {
        try {
          impl->ioc.run();
          break;
        } catch (const std::exception&) {
        }
      }
      std::lock_guard lock(impl->state_mutex);
      --impl->running_threads;
      impl->state_changed.notify_all();
    });
  }
}

void HttpServer::notify() {
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(impl_->sessions_mutex);
    for (const auto& [id, weak] : impl_->sessions) {
      if (auto session = weak.lock()) live.push_back(std::move(session));
    }
  }
  for (const auto& session : live) session->wake();
}

int HttpServer::run_until_signal() {
  {
    std::unique_lock lock(impl_->state_mutex);
    impl_->state_changed.wait(lock, [&] { return impl_->stop_requested; });
  }
  stop();
  std::lock_guard lock(impl_->state_mutex);
  return impl_->signal_number;
}

void HttpServer::stop() {
  Impl& impl = *impl_;
  {
    std::lock_guard lock(impl.state_mutex);
    if (impl.stopped) return;
    impl.stopped = true;
  }
  impl.request_stop(0);
  net::post(impl.acceptor.get_executor(), [&impl] {
    beast::error_code ignored;
    impl.acceptor.close(ignored);
  });
  if (impl.signals) {
    net::post(impl.ioc, [&impl] {
      beast::error_code ignored;
      impl.signals->cancel(ignored);
    });
  }
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(impl.sessions_mutex);
    impl.closing = true;
    for (const auto& [id, weak] : impl.sessions) {
      if (auto session = weak.lock()) live.push_back(std::move(session));
    }
  }
  for (const auto& session : live) session->shut_down();
  live.clear();
  // Every connection closes once its running handler is done; the threads
  // then run out of work. A connection that does not go in time is cut off.
  {
    std::unique_lock lock(impl.state_mutex);
    if (!impl.state_changed.wait_for(lock, STOP_GRACE, [&] { return impl.running_threads == 0; })) impl.ioc.stop();
  }
  for (std::thread& thread : impl.threads) thread.join();
  impl.threads.clear();
}

}  // namespace dialsmith::serve
