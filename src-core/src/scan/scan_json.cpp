// The JSON of a scan's entries (contract in scanner.h): the array of held
// entries, and the same text made straight from the walk, on one thread or
// on several.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialsmith_core/text/json_writer.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "scan_pieces.h"
#include "scan_walk.h"

namespace dialsmith_core::parser {

using namespace scan;

void write_json(json::JsonWriter& writer, const ConfigEntry& entry) {
  writer.begin_object();
  writer.key("key");
  writer.string(entry.key);
  writer.key("value");
  writer.string(entry.value);
  writer.key("annotation");
  ast::write_json(writer, entry.annotation);
  writer.key("decorator");
  writer.string(entry.decorator);
  writer.end_object();
}

namespace {

// Pieces of about this size go to `write`.
constexpr std::size_t kPieceSize = 64 * 1024;

// Writes a JSON array of entries piece by piece; `entries(add)` calls `add`
// with each entry in order.
template <typename Entries>
auto write_json_pieces(const std::function<void(std::string_view)>& write, Entries&& entries) {
  json::JsonWriter writer;
  writer.begin_array();
  auto result = entries([&](const ConfigEntry& entry) {
    write_json(writer, entry);
    if (writer.str().size() >= kPieceSize) writer.drain(write);
  });
  writer.end_array();
  writer.drain(write);
  return result;
}

}  // namespace

void write_json_array(const std::vector<ConfigEntry>& entries, const std::function<void(std::string_view)>& write) {
  write_json_pieces(write, [&](auto&& add) {
    for (const ConfigEntry& entry : entries) add(entry);
    return 0;
  });
}

namespace {

// Appends the JSON of a site's entry as the next element of the array that
// write_json_array writes (one level deep, its annotation two); `first` says
// whether it is the array's first. The quick path writes the annotation from
// the decorator's bytes; the decorators it leaves go through the parser and
// the writer. The parser's error, with `out` unchanged, when the decorator
// fails to parse.
Result<void> append_entry_json(std::string& out, bool first, const Site& site) {
  const std::size_t mark = out.size();
  out += first ? "\n  {\n    \"key\": " : ",\n  {\n    \"key\": ";
  json::append_json_string(out, site.key);
  out += ",\n    \"value\": ";
  json::append_json_string(out, site.value);
  out += ",\n    \"annotation\": ";
  if (auto written = append_annotation_json(site.decorator, 2, out); !written) {
    out.resize(mark);
    return fail(std::move(written.error()));
  }
  out += ",\n    \"decorator\": ";
  json::append_json_string(out, site.decorator);
  out += "\n  }";
  return {};
}

// The entries of a walk over the region of `text` (from `from`, when given)
// appended to `out` after `count` earlier ones, handed to `write` in pieces;
// failing decorators are passed over. Returns the new count.
std::size_t write_entries(std::string_view text, const Region& region, std::string& out, std::size_t count,
                          const std::function<void(std::string_view)>& write,
                          std::optional<Resume> from = std::nullopt) {
  walk_region(
      text, region,
      [&](const Site& site) {
        if (!append_entry_json(out, count == 0, site)) return;
        ++count;
        if (out.size() >= kPieceSize) {
          write(out);
          out.clear();
        }
      },
      ignore_problem, from);
  return count;
}

void close_array(std::string& out, std::size_t count) { out += count > 0 ? "\n]" : "]"; }

// The counted JSON of a region cut into pieces: every piece is counted, then
// each piece's entries are made a few pieces ahead of the one being written.
ScanCounts write_pieces_json(const Pieces& pieces, const std::function<void(const ScanCounts&)>& on_counts,
                             const std::function<void(std::string_view)>& write) {
  const std::vector<PieceCounts> counted = count_pieces(pieces);
  const ScanCounts counts = total_counts(counted);
  on_counts(counts);

  // The entries before each piece, so the array's first entry is written as such.
  std::vector<std::size_t> before(counted.size());
  std::size_t total = 0;
  for (std::size_t i = 0; i < counted.size(); ++i) {
    before[i] = total;
    total += counted[i].counts.entries;
  }
  // Texts made ahead of the one being written, per thread: enough that no
  // thread waits for the writer, few enough that they stay in the caches.
  constexpr std::size_t kAheadPerThread = 4;
  write("[");
  make_pieces_in_order(
      pieces, kAheadPerThread * pieces.threads,
      [&](std::size_t i, std::string& out) {
        std::size_t count = before[i];
        Lines lines(pieces.texts[i], 1);
        walk_lines(
            lines, [&](const Site& site) { count += append_entry_json(out, count == 0, site).has_value() ? 1 : 0; },
            ignore_problem);
      },
      [&](std::string_view text) {
        if (!text.empty()) write(text);
      });
  std::string end;
  close_array(end, total);
  write(end);
  return counts;
}

}  // namespace

Result<std::size_t> write_json_annotations(std::string_view text, const std::function<void(std::string_view)>& write) {
  // The markers are checked first, so a text without them writes nothing.
  auto region = find_region(text);
  if (!region) return fail(std::move(region.error()));
  std::string out = "[";
  const std::size_t count = write_entries(text, *region, out, 0, write);
  close_array(out, count);
  write(out);
  return count;
}

Result<ScanCounts> write_counted_json_annotations(std::string_view text,
                                                  const std::function<void(const ScanCounts&)>& on_counts,
                                                  const std::function<void(std::string_view)>& write,
                                                  const ScanThreads& threads) {
  auto region = find_region(text);
  if (!region) return fail(std::move(region.error()));
  if (const Pieces pieces = plan_pieces(region->text, threads); !pieces.texts.empty()) {
    return write_pieces_json(pieces, on_counts, write);
  }

  // The first entries' JSON is made while counting, up to the budget; the
  // walk goes on counting only, and remembers where the first entry it did
  // not write begins. Room for the budget is asked for once, so the text
  // seldom moves while it grows (untouched room costs no memory).
  // A budget that stays in the caches: past it, writing into fresh memory
  // costs more than the second walk saves.
  constexpr std::size_t kBudget = 1024 * 1024;
  constexpr std::size_t kLongDecorator = 64 * 1024;  // written by the second walk, piece by piece
  std::string head = "[";
  head.reserve(std::min(kBudget, 64 + 8 * text.size()) + kLongDecorator * 8);
  // Room enough for any entry's JSON written through the quick path.
  auto fits = [&](const Site& site) {
    const std::size_t room = 1024 + 8 * (site.decorator.size() + site.key.size() + site.value.size());
    return head.size() < kBudget && site.decorator.size() <= kLongDecorator && head.size() + room <= head.capacity();
  };
  std::optional<Resume> rest;
  std::size_t written = 0;
  std::shared_ptr<spdlog::logger> logger;
  ScanCounts counts;
  walk_region(
      text, *region,
      [&](const Site& site) {
        if (!rest && !fits(site)) rest = resume_at(text, site);
        if (rest) {
          count_decorator(counts, logger, site.decorator);
        } else if (auto appended = append_entry_json(head, written == 0, site); appended) {
          ++written;
          ++counts.entries;
        } else {
          ++counts.failed;
          warn_failed(logger, site.decorator, appended.error());
        }
      },
      ignore_problem);

  on_counts(counts);
  if (rest) {
    // The rest goes on from the text made so far: it is handed over with the
    // first piece of the second walk, as one walk would.
    written = write_entries(text, *region, head, written, write, rest);
  }
  close_array(head, written);
  write(head);
  return counts;
}

std::string to_json_string(const std::vector<ConfigEntry>& entries) {
  std::string text;
  write_json_array(entries, [&](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace dialsmith_core::parser
