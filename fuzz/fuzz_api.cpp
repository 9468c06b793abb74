// Fuzzes the server's routes: the bytes of a whole HTTP request (request
// line, headers, body) through the same Api::handle the server calls, on a
// real file in a temporary directory. The request is split by hand (Beast
// stays in serve/http/); "@VERSION@" anywhere in the input stands for the
// file's current version, so the fuzzer reaches writes that are not stale.
//
// A run aborts when the answer has no well-formed status or a header that
// could split the response (a CR or LF in a name or value), when the file
// changed although the answer was not 200, or when a file that compiled as
// Lua no longer does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "dialsmith_core/lua/compile_check.h"
#include "dialsmith_core/widgets/kinds/core.h"
#include "serve/access.h"
#include "serve/api.h"
#include "serve/state.h"

namespace {

namespace fs = std::filesystem;
using dialsmith::serve::Api;
using dialsmith::serve::Request;
using dialsmith::serve::Response;
using dialsmith::serve::ServeState;

constexpr std::string_view TOKEN = "00112233445566778899aabbccddeeff";

// A small annotated configuration with one widget of each kind.
constexpr std::string_view CONFIG = R"(local wezterm = require 'wezterm'
local config = wezterm.config_builder()
local ui = {}
-- <<TUNER-START>>
-- @ui:slider(min=8, max=32, step=1, tooltip="Font size in points") type=int
config.font_size = 13
-- @ui:slider(min=0.8, max=2.0, step=0.05)
config.line_height = 1.15
-- @ui:select(options="Tokyo Night, Dracula (Official), Catppuccin Mocha") type=string
config.color_scheme = 'Tokyo Night'
-- @ui:color_picker(format="hex", alpha=false) type=color
config.colors = config.colors or {}
config.colors.background = "#1a1b26"
-- @ui:theme_selector(themes="builtin", filter="all") type=string
ui.tab_bar_theme = "tokyonight"
-- <<TUNER-END>>
return config
)";

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz_api: %s\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_all(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

struct Fixture {
  fs::path dir;
  fs::path file;
  bool original_compiles = false;

  Fixture() {
    if (!dialsmith_core::widgets::implementations::register_core_widgets()) std::abort();
    std::string pattern = (fs::temp_directory_path() / "fuzz_api.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    file = dir / "wezterm.lua";
    original_compiles = !dialsmith_core::lua::lua_compile_error(CONFIG).has_value();
    if (!original_compiles) std::abort();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(instance().dir, ignored);
    });
  }
  static Fixture& instance() {
    static Fixture fixture;
    return fixture;
  }
};

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// "METHOD TARGET VERSION\r\n" (or "\n"), header lines up to an empty line,
// then the body. Nullopt-like empty method for bytes with no request line.
Request split_request(std::string_view bytes) {
  Request request;
  auto next_line = [&bytes]() {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  };
  std::string_view first = next_line();
  const std::size_t space = first.find(' ');
  request.method = std::string(first.substr(0, space));
  if (space != std::string_view::npos) {
    first.remove_prefix(space + 1);
    request.target = std::string(first.substr(0, first.find(' ')));
  }
  while (!bytes.empty()) {
    const std::string_view line = next_line();
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view value = line.substr(colon + 1);
    while (value.starts_with(' ') || value.starts_with('\t')) value.remove_prefix(1);
    request.headers.push_back({std::string(line.substr(0, colon)), std::string(value)});
  }
  request.body = std::string(bytes);
  request.body_too_large = request.body.size() > dialsmith::serve::MAX_BODY_BYTES;
  if (request.body_too_large) request.body.clear();
  return request;
}

bool well_formed(const Response& response) {
  if (response.status < 100 || response.status > 599) return false;
  for (const auto& header : response.headers) {
    if (header.name.empty()) return false;
    for (const char c : header.name + header.value) {
      if (c == '\r' || c == '\n' || c == '\0') return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixture::instance();
  write_all(fixture.file, CONFIG);
  ServeState state(fixture.file, "wezterm.lua");
  state.reload();
  const Api api(state, dialsmith::serve::Access(std::string(TOKEN), {"127.0.0.1", 5173, true, false}), {});

  const std::string input =
      replace_all(std::string(reinterpret_cast<const char*>(data), size), "@VERSION@", state.version());
  const Request request = split_request(input);
  const Response response = api.handle(request);
  if (!well_formed(response)) fail("malformed answer to", input);
  if (response.events) (void)response.events->poll();

  const std::string after = read_all(fixture.file);
  if (response.status != 200 && after != CONFIG) fail("the file changed on a refused request", input);
  if (after != CONFIG) {
    if (auto error = dialsmith_core::lua::lua_compile_error(after)) fail("the file no longer compiles", after);
    // The state follows the file it wrote.
    if (state.version() == dialsmith::serve::UNREADABLE_VERSION) fail("the state lost the file", input);
  }
  // No temporary file is left beside the configuration.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fixture.dir)) ++files;
  if (files != 1) fail("a file was left beside the configuration", input);
  return 0;
}
