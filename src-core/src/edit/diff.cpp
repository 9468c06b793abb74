#include "dialsmith_core/edit/diff.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dialsmith_core::edit {

namespace {

constexpr std::size_t CONTEXT = 3;
// Myers' search keeps O(D²) numbers for D differences; past this many it
// stops looking for a shortest script and replaces the rest wholesale.
constexpr std::size_t TRACE_BUDGET = 4 * 1024 * 1024;

enum class OpKind { Equal, Delete, Insert };

struct Op {
  OpKind kind;
  std::size_t old_index;  // lines of the old text before this one
  std::size_t new_index;  // lines of the new text before this one
};

// Lines with their own line ends; the last may have none.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

using Lines = std::span<const std::string_view>;

// Myers' greedy shortest edit script of a -> b, as Equal/Delete/Insert kinds
// in order; nullopt when it would take more than the trace budget.
std::optional<std::vector<OpKind>> shortest_script(Lines a, Lines b) {
  const auto n = static_cast<std::int64_t>(a.size());
  const auto m = static_cast<std::int64_t>(b.size());
  const std::int64_t max = n + m;
  std::vector<std::int64_t> v(static_cast<std::size_t>(2 * max + 3), 0);
  const std::int64_t offset = max + 1;
  auto at = [&](std::vector<std::int64_t>& vec, std::int64_t k) -> std::int64_t& {
    return vec[static_cast<std::size_t>(k + offset)];
  };
  std::vector<std::vector<std::int64_t>> trace;
  std::size_t traced = 0;
  std::int64_t found = -1;
  for (std::int64_t d = 0; d <= max && found < 0; ++d) {
    traced += static_cast<std::size_t>(2 * d + 1);
    if (traced > TRACE_BUDGET) return std::nullopt;
    trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
    for (std::int64_t k = -d; k <= d; k += 2) {
      std::int64_t x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
      std::int64_t y = x - k;
      while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) ++x, ++y;
      at(v, k) = x;
      if (x >= n && y >= m) {
        found = d;
        break;
      }
    }
  }

  std::vector<OpKind> script;
  std::int64_t x = n;
  std::int64_t y = m;
  for (std::int64_t d = found; d > 0; --d) {
    const std::vector<std::int64_t>& prev = trace[static_cast<std::size_t>(d)];
    auto prev_at = [&](std::int64_t k) { return prev[static_cast<std::size_t>(k + d)]; };
    const std::int64_t k = x - y;
    const std::int64_t prev_k = (k == -d || (k != d && prev_at(k - 1) < prev_at(k + 1))) ? k + 1 : k - 1;
    const std::int64_t prev_x = prev_at(prev_k);
    const std::int64_t prev_y = prev_x - prev_k;
    while (x > prev_x && y > prev_y) {
      script.push_back(OpKind::Equal);
      --x, --y;
    }
    script.push_back(x == prev_x ? OpKind::Insert : OpKind::Delete);
    x = prev_x;
    y = prev_y;
  }
  for (; x > 0; --x) script.push_back(OpKind::Equal);
  std::ranges::reverse(script);
  return script;
}

// The edit script of the whole texts: the common head and tail are equal
// lines, the middle is searched.
std::vector<Op> edit_script(Lines a, Lines b) {
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const Lines a_mid = a.subspan(head, a.size() - head - tail);
  const Lines b_mid = b.subspan(head, b.size() - head - tail);

  std::vector<OpKind> kinds(head, OpKind::Equal);
  if (std::optional<std::vector<OpKind>> middle = shortest_script(a_mid, b_mid)) {
    kinds.insert(kinds.end(), middle->begin(), middle->end());
  } else {
    kinds.insert(kinds.end(), a_mid.size(), OpKind::Delete);
    kinds.insert(kinds.end(), b_mid.size(), OpKind::Insert);
  }
  kinds.insert(kinds.end(), tail, OpKind::Equal);

  // Within each run of changes, deletions come before insertions.
  for (std::size_t i = 0; i < kinds.size();) {
    if (kinds[i] == OpKind::Equal) {
      ++i;
      continue;
    }
    std::size_t end = i;
    std::size_t deletions = 0;
    for (; end < kinds.size() && kinds[end] != OpKind::Equal; ++end) deletions += kinds[end] == OpKind::Delete;
    for (std::size_t k = i; k < end; ++k) kinds[k] = k - i < deletions ? OpKind::Delete : OpKind::Insert;
    i = end;
  }

  std::vector<Op> ops;
  ops.reserve(kinds.size());
  std::size_t old_index = 0;
  std::size_t new_index = 0;
  for (OpKind kind : kinds) {
    ops.push_back(Op{kind, old_index, new_index});
    if (kind != OpKind::Insert) ++old_index;
    if (kind != OpKind::Delete) ++new_index;
  }
  return ops;
}

// "l,n" of a hunk header: a count of one is left out; an empty range names
// the line before it.
std::string range(std::size_t first, std::size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

void append_line(std::string& out, char prefix, std::string_view line) {
  out += prefix;
  out += line;
  if (!line.ends_with('\n')) out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string unified_diff(std::string_view name, std::string_view old_text, std::string_view new_text) {
  if (old_text == new_text) return {};
  const std::vector<std::string_view> a = split_lines(old_text);
  const std::vector<std::string_view> b = split_lines(new_text);
  const std::vector<Op> ops = edit_script(a, b);

  // An absolute name reads like git's: "a/tmp/x.lua", not "a//tmp/x.lua".
  std::string_view shown = name;
  while (shown.starts_with('/')) shown.remove_prefix(1);
  std::string out = "--- a/" + std::string(shown) + "\n+++ b/" + std::string(shown) + "\n";
  auto next_change = [&](std::size_t from) {
    while (from < ops.size() && ops[from].kind == OpKind::Equal) ++from;
    return from;
  };
  for (std::size_t change = next_change(0); change < ops.size();) {
    const std::size_t start = change > CONTEXT ? change - CONTEXT : 0;
    std::size_t end = change;  // one past the last change of the hunk
    while (true) {
      while (end < ops.size() && ops[end].kind != OpKind::Equal) ++end;
      const std::size_t following = next_change(end);
      if (following == ops.size() || following - end > 2 * CONTEXT) break;
      end = following;
    }
    const std::size_t stop = std::min(ops.size(), end + CONTEXT);

    std::size_t old_count = 0;
    std::size_t new_count = 0;
    for (std::size_t i = start; i < stop; ++i) {
      if (ops[i].kind != OpKind::Insert) ++old_count;
      if (ops[i].kind != OpKind::Delete) ++new_count;
    }
    out += "@@ -" + range(ops[start].old_index, old_count) + " +" + range(ops[start].new_index, new_count) + " @@\n";
    for (std::size_t i = start; i < stop; ++i) {
      switch (ops[i].kind) {
        case OpKind::Equal: append_line(out, ' ', a[ops[i].old_index]); break;
        case OpKind::Delete: append_line(out, '-', a[ops[i].old_index]); break;
        case OpKind::Insert: append_line(out, '+', b[ops[i].new_index]); break;
      }
    }
    change = next_change(stop);
  }
  return out;
}

}  // namespace dialsmith_core::edit
