// Table-driven end-to-end checks: each case runs the executable with its
// arguments and environment and compares standard output, standard error and
// the exit status exactly. Log lines carry the time; `mask_log_times` turns
// it into "<time>" so those outputs can be compared exactly too.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "subprocess.h"

namespace dialsmith::testing {

struct Case {
  std::string name;
  std::vector<std::string> args;
  std::string out;
  int status = 0;
  std::string err = {};
  std::vector<Env> env = {{"NO_COLOR", "1"}};
};

inline const std::vector<Env> kForceColor = {{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}};

inline std::string mask_log_times(const std::string& text) {
  static const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z)");
  return std::regex_replace(text, time, "<time>");
}

// A file under fixtures/expected, read whole.
inline std::string expected(const std::string& name) {
  std::ifstream in(fixture("expected/" + name), std::ios::binary);
  if (!in) ADD_FAILURE() << "missing expected output " << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void check_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = run_dialsmith(c.args, c.env);
    EXPECT_EQ(mask_log_times(result.out), c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// The 85-character rule under the summary table's header.
inline std::string summary_rule() {
  std::string rule;
  for (int i = 0; i < 85; ++i) rule += "─";
  return rule;
}

}  // namespace dialsmith::testing
