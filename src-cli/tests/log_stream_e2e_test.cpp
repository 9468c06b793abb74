// End-to-end: where log lines go. A command whose standard output is a
// document (inspect, and --format json of set and annotate) writes its log
// lines to standard error, so `dialsmith -v inspect FILE | jq` reads clean
// JSON; the described commands keep theirs on standard output, in order with
// their results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "subprocess.h"

namespace dialsmith::testing {
namespace {

const std::string kLogLine = " INFO dialsmith_core::widgets::registry: Registered widget: slider -> ";

TEST(LogStream, DocumentCommandsLogToStandardError) {
  const std::string one = fixture("one_widget.lua");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool document;  // stdout is one JSON document; the log lines are on stderr
  };
  const Case cases[] = {
      {"inspect", {"-v", "inspect", one}, true},
      {"inspect at debug", {"-d", "inspect", one}, true},
      {"set as JSON", {"-v", "set", "--dry-run", "--format", "json", one, "config.font_size=15"}, true},
      {"annotate as JSON", {"-v", "annotate", "--format", "json", one}, true},
      {"parse", {"-v", "parse", one}, false},
      {"validate", {"-v", "validate", one}, false},
      {"set as text", {"-v", "set", "--dry-run", one, "config.font_size=15"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_dialsmith(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    if (c.document) {
      EXPECT_FALSE(nlohmann::json::parse(result.out, nullptr, false).is_discarded()) << result.out;
      EXPECT_NE(result.err.find(kLogLine), std::string::npos) << result.err;
      EXPECT_EQ(result.out.find(kLogLine), std::string::npos);
    } else {
      EXPECT_NE(result.out.find(kLogLine), std::string::npos) << result.out;
      EXPECT_EQ(result.err, "");
    }
  }
}

}  // namespace
}  // namespace dialsmith::testing
