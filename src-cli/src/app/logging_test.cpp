/*
 * Checks the log line layout for each level with and without colour, the escaping of control and
 * C1 characters in messages, the filter directive for several level words, and which targets and
 * levels pass the installed filter. The filter test installs logging with a collecting writer,
 * sends a fixed set of events, and reduces each line to its target and level for comparison.
 */
#include "app/logging.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dialsmith_core/base/log.h"

namespace dialsmith::logging {
namespace {

using namespace std::chrono;

// 2024-05-01T09:30:12.000045Z
const system_clock::time_point kTime = sys_days{year{2024} / May / 1} + hours{9} + minutes{30} + seconds{12} +
                                       microseconds{45};

// Each level name takes five columns, so the target starts at the same column on every line;
// coloured, the time and target are dimmed (code 2) and the level takes its colour.
TEST(LogLine, LayoutPerLevel) {
  struct Case {
    spdlog::level::level_enum level;
    const char* plain;
    const char* colored_level;
  };
  const Case cases[] = {
      {spdlog::level::trace, "TRACE", "\x1b[35mTRACE\x1b[0m"},
      {spdlog::level::debug, "DEBUG", "\x1b[34mDEBUG\x1b[0m"},
      {spdlog::level::info, " INFO", "\x1b[32m INFO\x1b[0m"},
      {spdlog::level::warn, " WARN", "\x1b[33m WARN\x1b[0m"},
      {spdlog::level::err, "ERROR", "\x1b[31mERROR\x1b[0m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_line(kTime, c.level, "dialsmith_core::parser", "hello", false),
              std::string("2024-05-01T09:30:12.000045Z ") + c.plain + " dialsmith_core::parser: hello\n");
    EXPECT_EQ(format_line(kTime, c.level, "dialsmith_core::parser", "hello", true),
              std::string("\x1b[2m2024-05-01T09:30:12.000045Z\x1b[0m ") + c.colored_level +
                  " \x1b[2mdialsmith_core::parser\x1b[0m: hello\n");
  }
}

TEST(LogLine, ControlCharactersAreEscaped) {
  struct Case {
    std::string message;
    std::string expected;
  };
  const Case cases[] = {
      {"plain text, quotes ' \" and ü stay", "plain text, quotes ' \" and ü stay"},
      {"\x1b[31mred", "\\u{1b}[31mred"},
      {std::string("nul\0end", 7), "nul\\u{0}end"},
      {"tab\tnewline\ncr\rff\f", "tab\\u{9}newline\\u{a}cr\\u{d}ff\\u{c}"},
      {"del\x7f", "del\\u{7f}"},
      {"c1 \xc2\x80 \xc2\x9b csi \xc2\x9f", "c1 \\u{80} \\u{9b} csi \\u{9f}"},
      {"not c1: \xc2\xa0 \xc2\xa9", "not c1: \xc2\xa0 \xc2\xa9"},  // no-break space, copyright sign
      {"\x1f\x20", "\\u{1f} "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_controls(c.message), c.expected) << c.expected;
    // format_line must apply the same escaping to the message as escape_controls.
    EXPECT_EQ(format_line(kTime, spdlog::level::warn, "t", c.message, false),
              "2024-05-01T09:30:12.000045Z  WARN t: " + c.expected + "\n");
  }
}

TEST(LogLine, Directive) {
  EXPECT_EQ(filter_directive("warn"), "dialsmith=warn,dialsmith_core=warn,dialsmith::serve=info");
  EXPECT_EQ(filter_directive("info"), "dialsmith=info,dialsmith_core=info,dialsmith::serve=info");
  EXPECT_EQ(filter_directive("debug"), "dialsmith=debug,dialsmith_core=debug,dialsmith::serve=debug");
}

// Installs logging at a level word and reports which events came through.
std::vector<std::string> events_at(const char* level_word) {
  std::vector<std::string> lines;
  // Each call reinstalls the default logger and filter, so results do not carry over from an
  // earlier level word.
  install(level_word, [&](std::string_view line) { lines.emplace_back(line); }, false);
  const std::pair<const char*, spdlog::level::level_enum> events[] = {
      {"dialsmith_core::parser", spdlog::level::warn},
      {"dialsmith_core::widgets::registry", spdlog::level::info},
      {"dialsmith_core::widgets::implementations", spdlog::level::debug},
      {"dialsmith", spdlog::level::info},
      {"dialsmith::startup", spdlog::level::trace},
      {"dialsmith::serve", spdlog::level::info},   // the server's lines show by default
      {"dialsmith::serve", spdlog::level::debug},
      {"dialsmith_corex", spdlog::level::err},  // not below dialsmith_core
      {"other", spdlog::level::err},
  };
  // Events are sent in a fixed order, so the collected lines come back in that order when they
  // pass.
  for (const auto& [target, level] : events) dialsmith_core::log::logger(target)->log(level, "event");
  std::vector<std::string> passed;
  for (const auto& line : lines) {
    // "<time> <level> <target>: event" -> "<target> <level>"
    const std::size_t level_start = line.find(' ') + 1;
    const std::size_t target_start = level_start + 6;
    // Builds "<target> <level>" keeping the level's five columns, hence the double space in
    // "dialsmith_core::parser  WARN".
    passed.push_back(line.substr(target_start, line.find(": ", target_start) - target_start) + " " +
                     std::string(line.substr(level_start, 5)));
  }
  return passed;
}

TEST(LogFilter, OwnTargetsPassByLevelOthersNever) {
  // At warn the server's info event still passes because the directive keeps dialsmith::serve at
  // info; "dialsmith_corex" and "other" never pass at any level.
  EXPECT_EQ(events_at("warn"),
            (std::vector<std::string>{"dialsmith_core::parser  WARN", "dialsmith::serve  INFO"}));
  EXPECT_EQ(events_at("info"), (std::vector<std::string>{"dialsmith_core::parser  WARN",
                                                         "dialsmith_core::widgets::registry  INFO",
                                                         "dialsmith  INFO", "dialsmith::serve  INFO"}));
  // Even at debug, the trace event of dialsmith::startup is dropped.
  EXPECT_EQ(events_at("debug"),
            (std::vector<std::string>{"dialsmith_core::parser  WARN", "dialsmith_core::widgets::registry  INFO",
                                      "dialsmith_core::widgets::implementations DEBUG", "dialsmith  INFO",
                                      "dialsmith::serve  INFO", "dialsmith::serve DEBUG"}));
}

}  // namespace
}  // namespace dialsmith::logging
