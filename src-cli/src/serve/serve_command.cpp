// `dialsmith serve FILE`: the browser tuner. Binds the address, prints the
// address to open with its access token, serves until SIGINT or SIGTERM, and
// exits 0 once a write in progress has finished.
#include <memory>
#include <string>

#include "commands/commands.h"
#include "dialsmith_core/base/log.h"
#include "app/output.h"
#include "serve/access.h"
#include "serve/api.h"
#include "serve/http/http_server.h"
#include "platform/open_browser.h"
#include "serve/state.h"
#include "platform/watcher.h"

namespace dialsmith::commands {
namespace {

std::shared_ptr<spdlog::logger> serve_log() { return dialsmith_core::log::logger("dialsmith::serve"); }

// Turns a bind failure into the user's message. AddressInUse suggests --port 0 and BadAddress adds
// a hint about --host. Other kinds fall through to the generic message after the switch.
FrontError start_error(const serve::ServerStartError& error, const cli::ServeArgs& args) {
  using Kind = serve::ServerStartError::Kind;
  // The host goes through url_host before the port is appended.
  const std::string where = serve::url_host(args.host) + ":" + std::to_string(args.port);
  switch (error.kind) {
    case Kind::AddressInUse:
      return with_context("Failed to start the server",
                          FrontError("port " + std::to_string(args.port) + " on " + args.host +
                                     " is already in use; choose another with --port N, or --port 0 for any free port"));
    case Kind::BadAddress:
      return with_context("Failed to start the server",
                          FrontError("cannot listen on " + where + ": " + error.message +
                                     " (--host takes an IP address of this machine, or localhost)"));
    case Kind::Other:
      break;
  }
  return with_context("Failed to start the server", FrontError("cannot listen on " + where + ": " + error.message));
}

}  // namespace

CommandResult handle_serve(cli::ServeArgs args) {
  // A file that cannot be read is an error now; later it is a state the page shows.
  if (auto text = read_config_file(args.file); !text) return std::unexpected(std::move(text.error()));
  const std::string shown = display_path(args.file);
  // The state is loaded before the socket is bound, so the first request already finds a document.
  // The result of reload is not needed here.
  serve::ServeState state(args.file, shown);
  state.reload();

  auto token = serve::random_token();
  if (!token) return std::unexpected(with_context("Failed to make an access token", FrontError(token.error())));

  auto server = serve::HttpServer::bind({.host = args.host, .port = args.port});
  // Returning here happens before any server thread has started.
  if (!server) return std::unexpected(start_error(server.error(), args));
  const serve::BoundAddress& bound = (*server)->address();
  // Access gets the bound host and port, not the requested ones, so with --port 0 the page address
  // has the port actually chosen. The notify callback holds `server` by reference, and both live
  // until this function returns.
  const serve::Api api(state, serve::Access(std::move(*token), {bound.host, bound.port, bound.loopback, bound.unspecified}),
                       [&server] { (*server)->notify(); });

  output::flush_each_write();
  (*server)->start([&api](const serve::Request& request) { return api.handle(request); },
                   [&api](const serve::Request& head) { return api.check_head(head); });

  auto watcher = serve::FileWatcher::start(args.file, [&] {
    // The server's own write was already taken by load_locked. The version is then unchanged, so
    // reload returns false and nothing is logged or announced twice.
    if (!state.reload()) return;  // the server's own write, already announced
    serve_log()->info("{} changed on disk; reloaded", shown);
    (*server)->notify();
  });
  // If watching fails, only a warning is logged; serving goes on without outside changes being
  // followed.
  if (!watcher) serve_log()->warn("changes made by other programs are not followed: {}", watcher.error());

  // This covers a wildcard address too, since it is not loopback.
  if (!bound.loopback) {
    serve_log()->warn("listening on {}, not only on this machine: anyone who can reach this address with the token "
                      "can change {}",
                      bound.host, shown);
  }
  const std::string url = api.access().page_url();
  output::line("Serving " + shown + " at " + url);
  output::line("Press Ctrl-C to stop.");
  if (args.open) {
    if (auto opened = serve::open_in_browser(url); !opened) {
      serve_log()->warn("could not open a browser ({}); open the address yourself", opened.error());
    }
  }

  (*server)->run_until_signal();
  // The watcher is destroyed before the server stops, so its callback, which reaches into `state`
  // and `server`, cannot run during shutdown.
  if (watcher) watcher->reset();
  (*server)->stop();
  serve_log()->info("stopped");
  // An empty result is success, so the command exits 0.
  return {};
}

}  // namespace dialsmith::commands
