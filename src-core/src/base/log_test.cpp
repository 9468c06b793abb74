/*
 * Checks how a filter built from comma-separated "target=level" directives picks a level for each
 * target, and how the installed filter drives `enabled` and the levels of loggers, both new and
 * already made. The filter tests call parse and then level_for directly. The last test installs
 * filters one after another with set_filter, so its steps must run in order, and its first check
 * expects that no filter has been installed earlier in the process.
 */
#include "dialsmith_core/base/log.h"

#include <gtest/gtest.h>

namespace dialsmith_core::log {
namespace {

using spdlog::level::level_enum;

// A target matches a prefix only when it equals the prefix or continues with "::", so
// "dialsmith_corex" matches neither directive and reads as off, and the empty target matches
// nothing.
TEST(LogFilter, TargetsMatchTheirPrefixOrLieBelowIt) {
  Filter filter = Filter::parse("dialsmith=warn,dialsmith_core=info");
  const std::pair<const char*, level_enum> cases[] = {
      {"dialsmith", spdlog::level::warn},
      {"dialsmith::startup", spdlog::level::warn},
      {"dialsmith_core", spdlog::level::info},
      {"dialsmith_core::parser", spdlog::level::info},
      {"dialsmith_core::widgets::registry", spdlog::level::info},
      {"dialsmith_corex", spdlog::level::off},  // not below dialsmith_core
      {"dialsmithx::y", spdlog::level::off},
      {"other::dialsmith", spdlog::level::off},
      {"", spdlog::level::off},
  };
  for (const auto& [target, level] : cases) EXPECT_EQ(filter.level_for(target), level) << target;
}

TEST(LogFilter, LongestPrefixWinsAndUnknownWordsAreIgnored) {
  // Both slider directives match "dialsmith_core::parser", and the longer prefix (22 bytes against
  // 14) wins. "x=loud" is dropped for its unknown level word and "noequals" for having no '=', so
  // "x" matches nothing and reads as off.
  Filter filter = Filter::parse("dialsmith_core=warn,dialsmith_core::parser=debug,x=loud,noequals");
  EXPECT_EQ(filter.level_for("dialsmith_core::parser"), spdlog::level::debug);
  EXPECT_EQ(filter.level_for("dialsmith_core::widgets"), spdlog::level::warn);
  EXPECT_EQ(filter.level_for("x"), spdlog::level::off);
}

TEST(LogFilter, EnabledFollowsTheInstalledFilter) {
  // No directive matches, so the threshold is off and even an error is reported as not enabled.
  EXPECT_FALSE(enabled("dialsmith_core::parser", spdlog::level::err));  // nothing installed: silent
  set_filter(Filter::parse("dialsmith=warn,dialsmith_core=warn"));
  EXPECT_TRUE(enabled("dialsmith_core::parser", spdlog::level::warn));
  EXPECT_FALSE(enabled("dialsmith_core::widgets::implementations", spdlog::level::info));
  set_filter(Filter::parse("dialsmith=info,dialsmith_core=info"));
  EXPECT_TRUE(enabled("dialsmith_core::widgets::implementations", spdlog::level::info));
  // Creates and registers the logger here, with the level the filter installed just above gives
  // it.
  EXPECT_EQ(logger("dialsmith_core::parser")->level(), spdlog::level::info);
  set_filter(Filter::parse("dialsmith=debug,dialsmith_core=debug"));
  // set_filter walks every registered named logger and resets its level, so the logger made above
  // follows without being made again.
  EXPECT_EQ(logger("dialsmith_core::parser")->level(), spdlog::level::debug);  // existing loggers follow
}

}  // namespace
}  // namespace dialsmith_core::log
