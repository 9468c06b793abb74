// A server in the test process: a copy of a configuration text in a fresh
// directory, the state, the routes, the file watch and the HTTP server on a
// free loopback port, wired as `dialsmith serve` wires them.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "dialsmith_core/widgets/kinds/core.h"
#include "serve/api.h"
#include "serve/http/http_server.h"
#include "serve/state.h"
#include "platform/watcher.h"
#include "serve_client.h"
#include "test_files.h"

namespace dialsmith::testing {

// The one token the server's Access is built with; get() and put() send it as a Bearer header, so
// a test never has to read a token from the server.
inline constexpr const char* TEST_TOKEN = "00112233445566778899aabbccddeeff";

// Replaces a file as an editor that saves by rename does.
inline void replace_file(const fs::path& path, const std::string& text) {
  // The temporary sits in the same directory as the target, so the rename replaces the file in one
  // step and the watcher never sees a half-written file.
  const fs::path temporary = path.parent_path() / (".~" + path.filename().string());
  write_file(temporary, text);
  fs::rename(temporary, path);
}

// Members are built in declaration order, so dir_ exists before place() writes into it for file_,
// and state_ is made from that path; the constructor turns every setup failure into a test failure
// instead of throwing.
class ServerUnderTest {
 public:
  enum class Layout {
    Plain,    // DIR/wezterm.lua
    Symlink,  // DIR/wezterm.lua -> DIR/real/wezterm.lua: the link is served
  };

  // On a failed bind the constructor returns early, leaving server_ null (port() then answers 0)
  // and api_ and watcher_ empty.
  explicit ServerUnderTest(const std::string& text, Layout layout = Layout::Plain)
      : file_(place(dir_.path(), text, layout)), state_(file_, "wezterm.lua") {
    // The static local runs the registration once per test binary however many servers are built;
    // each construction still checks the cached result.
    static const bool registered = dialsmith_core::widgets::implementations::register_core_widgets().has_value();
    EXPECT_TRUE(registered);
    // The state is loaded before any socket exists, so the first request already sees the file.
    state_.reload();
    // Port 0 lets the system pick a free port; the real one is read back from address().
    auto server = serve::HttpServer::bind({.host = "127.0.0.1", .port = 0});
    if (!server) {
      ADD_FAILURE() << "bind: " << server.error().message;
      return;
    }
    server_ = std::move(*server);
    const serve::BoundAddress& bound = server_->address();
    // Access gets the bound host and port, known only after bind, and api_ must be set before
    // start() because both callbacks call through it.
    api_.emplace(state_, serve::Access(TEST_TOKEN, {bound.host, bound.port, bound.loopback, bound.unspecified}),
                 [this] { server_->notify(); });
    server_->start([this](const serve::Request& request) { return api_->handle(request); },
                   [this](const serve::Request& head) { return api_->check_head(head); });
    auto watcher = serve::FileWatcher::start(file_, [this] {
      // A reload that reports no change sends no notification.
      if (state_.reload()) server_->notify();
    });
    if (watcher) {
      watcher_ = std::move(*watcher);
    } else {
      ADD_FAILURE() << "watch: " << watcher.error();
    }
  }

  ~ServerUnderTest() {
    // The watcher goes first because its callback uses state_ and server_.
    watcher_.reset();
    if (server_) server_->stop();
  }

  // Stops the server as SIGTERM does.
  void stop() {
    watcher_.reset();
    if (server_) server_->stop();
  }

  std::uint16_t port() const { return server_ ? server_->address().port : 0; }
  const fs::path& file() const { return file_; }
  const fs::path& dir() const { return dir_.path(); }
  std::string file_bytes() const { return read_file(file_); }
  std::string version() const { return state_.version(); }
  std::string document() const { return state_.document(); }

  HttpReply get(const std::string& target) const {
    return http_request(port(), "GET", target, {{"Authorization", std::string("Bearer ") + TEST_TOKEN}});
  }
  HttpReply put(const std::string& id, const nlohmann::json& body) const {
    return http_request(port(), "PUT", "/api/widgets/" + id, {{"Authorization", std::string("Bearer ") + TEST_TOKEN}},
                        body.dump());
  }

 private:
  // In the Symlink layout the link target is relative, so it resolves inside the temporary
  // directory.
  static fs::path place(const fs::path& dir, const std::string& text, Layout layout) {
    const fs::path file = dir / "wezterm.lua";
    if (layout == Layout::Plain) {
      write_file(file, text);
    } else {
      fs::create_directory(dir / "real");
      write_file(dir / "real" / "wezterm.lua", text);
      fs::create_symlink("real/wezterm.lua", file);
    }
    return file;
  }

  TempDir dir_;
  fs::path file_;
  serve::ServeState state_;
  std::unique_ptr<serve::HttpServer> server_;
  std::optional<serve::Api> api_;
  std::unique_ptr<serve::FileWatcher> watcher_;
};

// The value of a widget in a document, or null.
inline nlohmann::json widget_value(const std::string& document, const std::string& id) {
  // Parsing without exceptions yields a discarded value on bad text, which is not an object, so
  // malformed input answers null, as does an id that no widget has.
  const nlohmann::json parsed = nlohmann::json::parse(document, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("widgets")) return nullptr;
  for (const auto& widget : parsed["widgets"]) {
    if (widget.value("id", "") == id) return widget["value"];
  }
  return nullptr;
}

inline std::string document_version(const std::string& document) {
  const nlohmann::json parsed = nlohmann::json::parse(document, nullptr, false);
  // An empty string when the text is not a JSON object or has no version.
  return parsed.is_object() ? parsed.value("version", "") : "";
}

}  // namespace dialsmith::testing
