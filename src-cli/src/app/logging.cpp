/*
 * Formats log events as single lines and routes them through spdlog to a caller-chosen writer,
 * normally the shared buffered standard output. install builds one LineSink, sets it on a nameless
 * default logger, and hands a filter built from the level word to the core log module, which
 * decides which targets pass. LineSink ignores spdlog patterns and formatters and formats every
 * event through format_line. format_line uses console::sgr with its own colour flag rather than
 * the process-wide console decision, and escapes message text for the terminal.
 */
#include "app/logging.h"

#include <cstdlib>
#include <ctime>
#include <mutex>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "app/console.h"
#include "dialsmith_core/base/log.h"
#include "dialsmith_core/text/escape.h"
#include "app/output.h"

namespace dialsmith::logging {
namespace {

namespace text = dialsmith_core::text;

struct LevelLook {
  std::string_view name;  // right-aligned in five columns
  console::Style style;
};

// Any level other than trace, debug, info and warn, including critical, is shown as ERROR in red.
LevelLook level_look(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
      return {"TRACE", console::Style{}.magenta()};
    case spdlog::level::debug:
      return {"DEBUG", console::Style{}.blue()};
    case spdlog::level::info:
      return {" INFO", console::Style{}.green()};
    case spdlog::level::warn:
      return {" WARN", console::Style{}.yellow()};
    default:
      return {"ERROR", console::Style{}.red()};
  }
}

// Splits the time into whole seconds, floored so a time before the epoch still gets a non-negative
// fraction, and the remaining microseconds; 09:30:12 plus 45 microseconds prints as
// "...T09:30:12.000045Z".
std::string rfc3339_utc(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto since_epoch = time.time_since_epoch();
  const auto seconds_part = floor<seconds>(since_epoch);
  const auto micros = duration_cast<microseconds>(since_epoch - seconds_part).count();
  const std::time_t whole = static_cast<std::time_t>(seconds_part.count());
  std::tm utc{};
  ::gmtime_r(&whole, &utc);
  // struct tm counts years from 1900 and months from 0, hence the additions.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                     utc.tm_hour, utc.tm_min, utc.tm_sec, micros);
}

// base_sink locks its std::mutex around each event, so lines from several threads reach the write
// callback one at a time.
class LineSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  LineSink(std::function<void(std::string_view)> write, bool color) : write_(std::move(write)), color_(color) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Views, not copies: format_line builds its own string before the event goes away.
    const std::string_view payload(msg.payload.data(), msg.payload.size());
    const std::string_view target(msg.logger_name.data(), msg.logger_name.size());
    write_(format_line(msg.time, msg.level, target, payload, color_));
  }
  // Lines go to the shared buffered stream, which start-up flushes at exit.
  void flush_() override {}
  // Patterns and formatters are dropped, so the layout stays the one format_line writes.
  void set_pattern_(const std::string&) override {}
  void set_formatter_(std::unique_ptr<spdlog::formatter>) override {}

 private:
  std::function<void(std::string_view)> write_;
  bool color_;
};

}  // namespace

std::string filter_directive(std::string_view level_word) {
  // The server's own lines (one per write) are its output: they show at the
  // default level, and at any more verbose one the flags ask for.
  const std::string_view serve_level = level_word == "debug" || level_word == "trace" ? level_word : "info";
  // The positional {0} puts the same level word on both of the system's own targets.
  return fmt::format("dialsmith={0},dialsmith_core={0},dialsmith::serve={1}", level_word, serve_level);
}

bool log_color_enabled() {
  const char* no_color = std::getenv("NO_COLOR");
  // Unlike the console decision, an empty NO_COLOR leaves log colour on, and CLICOLOR,
  // CLICOLOR_FORCE and the terminal check play no part.
  return no_color == nullptr || *no_color == '\0';
}

std::string escape_controls(std::string_view text) { return text::escape_for_terminal(text); }

std::string escape_terminal_controls(std::string_view text) {
  return text::escape_for_terminal(text, text::Layout::Keep);
}

std::string format_line(std::chrono::system_clock::time_point time, spdlog::level::level_enum level,
                        std::string_view target, std::string_view message, bool color) {
  const LevelLook look = level_look(level);
  // Time and target are dimmed and the level takes its own colour; each part carries its own
  // reset, so with colour off the line is just "time level target: message".
  std::string line = console::sgr(rfc3339_utc(time), console::Style{}.dimmed(), color);
  line += ' ';
  line += console::sgr(look.name, look.style, color);
  line += ' ';
  line += console::sgr(target, console::Style{}.dimmed(), color);
  line += ": ";
  // Only the message is escaped; the time, level and target are written as they are.
  text::append_escaped_for_terminal(line, message);
  line += '\n';
  return line;
}

std::shared_ptr<spdlog::sinks::sink> make_line_sink(std::function<void(std::string_view)> write, bool color) {
  return std::make_shared<LineSink>(std::move(write), color);
}

void install(std::string_view level_word) {
  // Colour follows log_color_enabled, not console::colors_enabled, so log lines stay coloured when
  // stdout is a pipe.
  install(level_word, [](std::string_view line) { output::write(line); }, log_color_enabled());
}

void install(std::string_view level_word, std::function<void(std::string_view)> write, bool color) {
  auto sink = make_line_sink(std::move(write), color);
  // The default logger carries the sink that every target's logger shares;
  // its own name stays empty, so the filter leaves its level alone.
  auto default_logger = std::make_shared<spdlog::logger>("", sink);
  // Replacing the default logger on each call lets a later install send lines to a new writer.
  spdlog::set_default_logger(default_logger);
  // This module only shapes the directive; parsing it and applying it to targets is up to the core
  // log module's Filter.
  dialsmith_core::log::set_filter(dialsmith_core::log::Filter::parse(filter_directive(level_word)));
}

}  // namespace dialsmith::logging
