/*
 * Tests unified_diff four ways: exact output on small cases, the file headers, random edits and
 * large texts. The random and large cases check a diff by applying it with apply_diff, a small
 * patcher that rejects any hunk whose context or deleted lines do not match the old text. In Hunks
 * an empty expectation means the texts must give no diff at all.
 */
#include "dialsmith_core/edit/diff.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace dialsmith_core::edit {
namespace {

std::string numbered(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += std::to_string(i) + "\n";
  return text;
}

// The numbers 1..16, one a line, with some lines renamed.
std::string renamed(std::initializer_list<std::pair<int, const char*>> names) {
  std::string text;
  for (int i = 1; i <= 16; ++i) {
    std::string line = std::to_string(i);
    for (const auto& [at, name] : names) {
      if (at == i) line = name;
    }
    text += line + "\n";
  }
  return text;
}

TEST(UnifiedDiffTest, Hunks) {
  struct Case {
    const char* what;
    std::string old_text;
    std::string new_text;
    std::string expected;  // without the two header lines
  };
  const Case cases[] = {
      {"equal texts", "a\nb\n", "a\nb\n", ""},
      {"empty texts", "", "", ""},
      {"one line", "x\n", "y\n", "@@ -1 +1 @@\n-x\n+y\n"},
      {"three lines of context", numbered(1, 16), renamed({{8, "eight"}}),
       "@@ -5,7 +5,7 @@\n 5\n 6\n 7\n-8\n+eight\n 9\n 10\n 11\n"},
      {"a change at the start", numbered(1, 16), renamed({{1, "one"}}), "@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n"},
      {"six lines apart: one hunk", numbered(1, 16), renamed({{4, "four"}, {11, "eleven"}}),
       "@@ -1,14 +1,14 @@\n 1\n 2\n 3\n-4\n+four\n 5\n 6\n 7\n 8\n 9\n 10\n-11\n+eleven\n 12\n 13\n 14\n"},
      {"seven lines apart: two hunks", numbered(1, 16), renamed({{4, "four"}, {12, "twelve"}}),
       "@@ -1,7 +1,7 @@\n 1\n 2\n 3\n-4\n+four\n 5\n 6\n 7\n"
       "@@ -9,7 +9,7 @@\n 9\n 10\n 11\n-12\n+twelve\n 13\n 14\n 15\n"},
      {"insertion", "a\nb\nc\n", "a\nb\nnew\nc\n", "@@ -1,3 +1,4 @@\n a\n b\n+new\n c\n"},
      {"deletions before insertions", "a\nb\nc\nd\n", "a\nB\nC\nd\n", "@@ -1,4 +1,4 @@\n a\n-b\n-c\n+B\n+C\n d\n"},
      {"from nothing", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"to nothing", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
      {"no final newline", "a\nb\nc", "a\nb\nd",
       "@@ -1,3 +1,3 @@\n a\n b\n-c\n\\ No newline at end of file\n+d\n\\ No newline at end of file\n"},
      {"a final newline added", "a\nb", "a\nb\n", "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"unchanged last line without newline", "a\nb\nc\nd", "A\nb\nc\nd",
       "@@ -1,4 +1,4 @@\n-a\n+A\n b\n c\n d\n\\ No newline at end of file\n"},
      {"CRLF lines keep their carriage return", "a\r\nb\r\n", "a\r\nc\r\n", "@@ -1,2 +1,2 @@\n a\r\n-b\r\n+c\r\n"},
  };
  for (const Case& c : cases) {
    const std::string diff = unified_diff("wezterm.lua", c.old_text, c.new_text);
    if (c.expected.empty()) {
      EXPECT_EQ(diff, "") << c.what;
    } else {
      EXPECT_EQ(diff, "--- a/wezterm.lua\n+++ b/wezterm.lua\n" + c.expected) << c.what;
    }
  }
}

// Applies a unified diff to `old_text`, checking every context and deleted
// line against it; nullopt when the diff does not fit.
std::optional<std::string> apply_diff(const std::string& old_text, const std::string& diff) {
  // Old lines keep their newlines, split the way unified_diff splits them; a last line without one
  // stays as it is.
  std::vector<std::string> old_lines;
  for (std::size_t at = 0; at < old_text.size();) {
    std::size_t end = old_text.find('\n', at);
    end = end == std::string::npos ? old_text.size() : end + 1;
    old_lines.push_back(old_text.substr(at, end - at));
    at = end;
  }
  // Each diff line keeps its trailing newline; unified_diff ends every line it writes with one.
  std::vector<std::string> diff_lines;
  for (std::size_t at = 0; at < diff.size();) {
    const std::size_t end = diff.find('\n', at);
    diff_lines.push_back(diff.substr(at, end - at + 1));
    at = end + 1;
  }
  std::string out;
  std::size_t next_old = 0;
  char last = 0;
  for (std::size_t i = 2; i < diff_lines.size(); ++i) {
    const std::string& line = diff_lines[i];
    if (line.starts_with("@@ -")) {
      // A range with count 0 names the line before the insertion point, which is already the
      // 0-based index of the next old line; any other start is 1-based. For "@@ -0,0 +1,2 @@"
      // first stays 0, for "@@ -5,7 +5,7 @@" it becomes 4.
      std::size_t first = std::stoul(line.substr(4));
      const std::size_t comma = line.find(',');
      // The first comma belongs to the old range only when it comes before the space that ends
      // that range.
      const bool empty_range = comma < line.find(' ', 4) && std::stoul(line.substr(comma + 1)) == 0;
      if (!empty_range) --first;
      // Hunks must come in order without overlap and start inside the old text; old lines between
      // hunks are copied unchanged.
      if (first < next_old || first > old_lines.size()) return std::nullopt;
      while (next_old < first) out += old_lines[next_old++];
      continue;
    }
    // The marker follows a line that has no newline in its text; only an added line brought a
    // newline from the diff, so only then is one dropped.
    if (line == "\\ No newline at end of file\n") {
      if (last == '+') out.pop_back();  // an old line was copied as it is
      continue;
    }
    last = line[0];
    if (line[0] == '+') {
      out += line.substr(1);
      continue;
    }
    // A context or deleted line must match the next old line exactly, newline included, or the
    // diff does not fit.
    if (next_old >= old_lines.size()) return std::nullopt;
    std::string expected = old_lines[next_old];
    if (!expected.ends_with('\n')) expected += '\n';  // the marker line follows
    if (line.substr(1) != expected) return std::nullopt;
    if (line[0] == ' ') out += old_lines[next_old];
    ++next_old;
  }
  while (next_old < old_lines.size()) out += old_lines[next_old++];
  return out;
}

// The headers name the file as git does: relative names behind a/ and b/, an
// absolute one without its leading slash.
TEST(UnifiedDiffTest, Headers) {
  const struct {
    std::string name, header;
  } cases[] = {
      {"wezterm.lua", "--- a/wezterm.lua\n+++ b/wezterm.lua\n"},
      {"dots/wezterm.lua", "--- a/dots/wezterm.lua\n+++ b/dots/wezterm.lua\n"},
      {"/home/u/.wezterm.lua", "--- a/home/u/.wezterm.lua\n+++ b/home/u/.wezterm.lua\n"},
  };
  for (const auto& c : cases) {
    // Every name here gets the single-line hunk header, so the headers are checked as a prefix of
    // the whole diff.
    EXPECT_TRUE(unified_diff(c.name, "x\n", "y\n").starts_with(c.header + "@@ -1 +1 @@\n")) << c.name;
  }
}

// Random edits of random texts: the diff always turns the old text into the new.
TEST(UnifiedDiffTest, PatchGivesTheNewText) {
  // A fixed seed makes the 300 rounds the same on every run; pick(bound) gives a number from 0 to
  // bound - 1.
  std::mt19937 random(20261213);
  auto pick = [&](int bound) { return static_cast<int>(random() % static_cast<std::uint32_t>(bound)); };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> lines;
    const int count = pick(40);
    // Only eight different lines make repeated lines common, and about one line in five ends in
    // CRLF.
    for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(pick(8)) + (pick(5) == 0 ? "\r\n" : "\n"));
    std::vector<std::string> changed = lines;
    for (int edits = pick(6); edits > 0; --edits) {
      // On an empty text only an insertion at 0 does anything; the other two edits are skipped.
      const int at = changed.empty() ? 0 : pick(static_cast<int>(changed.size()));
      switch (pick(3)) {
        case 0: changed.insert(changed.begin() + at, "new " + std::to_string(pick(4)) + "\n"); break;
        case 1: if (!changed.empty()) changed.erase(changed.begin() + at); break;
        default: if (!changed.empty()) changed[static_cast<std::size_t>(at)] = "changed\n"; break;
      }
    }
    std::string old_text;
    for (const std::string& line : lines) old_text += line;
    std::string new_text;
    for (const std::string& line : changed) new_text += line;
    // Dropping the last character removes the final newline (leaving the carriage return of a CRLF
    // line), so a missing final newline is covered on either side.
    if (pick(3) == 0 && !old_text.empty()) old_text.pop_back();
    if (pick(3) == 0 && !new_text.empty()) new_text.pop_back();

    const std::string diff = unified_diff("f", old_text, new_text);
    EXPECT_EQ(diff.empty(), old_text == new_text);
    if (diff.empty()) continue;
    EXPECT_EQ(apply_diff(old_text, diff), new_text)
        << "old:\n" << old_text << "\nnew:\n" << new_text << "\ndiff:\n" << diff;
  }
}

// A large text with a few changes, and two texts with nothing in common:
// both give a correct diff (the second past the search budget).
TEST(UnifiedDiffTest, LargeTexts) {
  const std::string old_text = numbered(1, 200000);
  std::string new_text = old_text;
  // The replace starts just past the newline before 100000 and swaps its six digits, so exactly
  // one line differs.
  new_text.replace(new_text.find("\n100000\n") + 1, 6, "changed");
  // The common head and tail leave one line on each side for the search, and the hunk shows three
  // lines of context around it.
  const std::string diff = unified_diff("f", old_text, new_text);
  EXPECT_EQ(diff,
            "--- a/f\n+++ b/f\n@@ -99997,7 +99997,7 @@\n 99997\n 99998\n 99999\n-100000\n+changed\n 100001\n 100002\n"
            " 100003\n");

  // The two texts share no line, so the middle is all 12000 lines and would need 12000
  // differences; the trace passes its budget at 2048, the diff then deletes and inserts
  // everything, and only whether it applies is checked.
  const std::string other = numbered(300001, 306000);
  const std::string unrelated = numbered(1, 6000);
  EXPECT_EQ(apply_diff(unrelated, unified_diff("f", unrelated, other)), other);
}

}  // namespace
}  // namespace dialsmith_core::edit
