/*
 * Checks that every error kind gives both the expected human message and the expected dump form,
 * and that the two ways of building an invalid-parameter error agree. Each table row pairs a
 * constructed error with its expected message() and dump_error() output, and the loop compares
 * both. The rows cover position 0, an empty param name, a path with a space, and a text holding a
 * tab, quotes and a newline, which the dump escapes and the message keeps raw.
 */
#include "dialsmith_core/text/error_dump.h"

#include <gtest/gtest.h>

namespace dialsmith_core {
namespace {

// One row: an error, its expected message() text and its expected dump_error() text.
struct Case {
  DialsmithError error;
  const char* message;
  const char* dump;
};

TEST(DialsmithError, MessageAndDumpOfEveryKind) {
  const Case cases[] = {
      {DialsmithError::parse("Unexpected character: '-'", 11), "Parse error at position 11: Unexpected character: '-'",
       R"(Parse { message: "Unexpected character: '-'", position: 11 })"},
      {DialsmithError::parse("Expected IDENTIFIER, got LPAREN", 0),
       "Parse error at position 0: Expected IDENTIFIER, got LPAREN",
       R"(Parse { message: "Expected IDENTIFIER, got LPAREN", position: 0 })"},
      {DialsmithError::io("disk on fire"), "IO error: disk on fire", R"(Io { message: "disk on fire" })"},
      {DialsmithError::config("No tuner start marker found in configuration"),
       "Config error: No tuner start marker found in configuration",
       R"(Config { message: "No tuner start marker found in configuration" })"},
      {DialsmithError::invalid_decoration("Empty decorator annotation"),
       "Invalid decoration: Empty decorator annotation",
       R"(InvalidDecoration { message: "Empty decorator annotation" })"},
      {DialsmithError::missing_parameter("min/max for slider"), "Missing required parameter: min/max for slider",
       R"(MissingParameter { param: "min/max for slider" })"},
      {DialsmithError::invalid_parameter("value", "cannot parse 'abc' as number"),
       "Invalid parameter value for 'value': cannot parse 'abc' as number",
       R"(InvalidParameter { param: "value", message: "cannot parse 'abc' as number" })"},
      {DialsmithError::invalid_parameter("", "x"), "Invalid parameter value for '': x",
       R"(InvalidParameter { param: "", message: "x" })"},
      {DialsmithError::file_not_found("/tmp/a b.lua"), "File not found: /tmp/a b.lua",
       R"(FileNotFound { path: "/tmp/a b.lua" })"},
      {DialsmithError::permission_denied("/root/x"), "Permission denied: /root/x",
       R"(PermissionDenied { path: "/root/x" })"},
      // The dump form quotes texts with escapes; the message text keeps them raw.
      {DialsmithError::config("tab\there \"q\"\n"), "Config error: tab\there \"q\"\n",
       R"(Config { message: "tab\there \"q\"\n" })"},
  };
  // EXPECT rather than ASSERT, so one wrong row still lets the remaining rows be checked.
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.message(), c.message);
    EXPECT_EQ(text::dump_error(c.error), c.dump);
  }
}

TEST(DialsmithError, InvalidParameterFromBorrowedOrOwnedMessageIsTheSame) {
  std::string owned = "value 150 is outside range [8, 72]";
  // The borrowed form is built first, while `owned` still holds the text; building it after the
  // move would read a moved-from string.
  DialsmithError borrowed = DialsmithError::invalid_parameter("current_value", std::string_view(owned));
  DialsmithError taken = DialsmithError::invalid_parameter("current_value", std::move(owned));
  // Whole-error equality comes first; the later checks confirm the param lands in text() and the
  // message in detail().
  EXPECT_EQ(borrowed, taken);
  EXPECT_EQ(taken.kind(), DialsmithError::Kind::InvalidParameter);
  EXPECT_EQ(taken.text(), "current_value");
  EXPECT_EQ(taken.detail(), "value 150 is outside range [8, 72]");
}

}  // namespace
}  // namespace dialsmith_core
