// Walking a large region on several threads (see scan_pieces.h).
#include "scan_pieces.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "scan_walk.h"

namespace dialsmith_core::parser::scan {

namespace {

// A line after which a walk starts afresh (see cut_region).
bool ends_a_step(std::string_view line) {
  if (trim_start_fast(line).starts_with(DECORATOR_PREFIX)) return false;
  const std::string_view trimmed = trim_fast(line);
  return !trimmed.empty() && !is_table_initialisation(trimmed);
}

// The first cut at or after the offset `at`: the start of a line, not at
// the region's end, whose line before ends a step. Npos when there is none.
// `begin` is the start of the piece being cut, a line start before `at`.
std::size_t next_cut(std::string_view region, std::size_t begin, std::size_t at) {
  std::size_t feed = region.find('\n', at - 1);
  if (feed == std::string_view::npos) return std::string_view::npos;
  std::size_t line_start = begin;
  if (const std::size_t previous = feed > begin ? region.rfind('\n', feed - 1) : std::string_view::npos;
      previous != std::string_view::npos && previous >= begin) {
    line_start = previous + 1;
  }
  while (feed + 1 < region.size()) {
    std::string_view line = region.substr(line_start, feed - line_start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (ends_a_step(line)) return feed + 1;
    line_start = feed + 1;
    feed = region.find('\n', line_start);
    if (feed == std::string_view::npos) break;
  }
  return std::string_view::npos;
}

// A region with a piece longer than both of these is walked on one thread:
// each text made ahead is about three times its piece, and the window holds
// several, so a long piece would cost memory the one walk does not need.
constexpr std::size_t kLongestPieceTimes = 4;
constexpr std::size_t kLongestPiece = 256 * 1024;

std::size_t thread_count(const ScanThreads& options) {
  if (options.threads != 0) return options.threads;
  constexpr std::size_t kMostThreads = 4;
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
}

// The threads to start besides the caller's.
std::size_t helper_count(const Pieces& pieces) { return pieces.threads > 1 ? pieces.threads - 1 : 0; }

// Starts up to `count` threads running `work`; fewer when the system has no
// more to give, threads or memory (the caller's thread does what they do
// not). Once one has started, nothing is thrown: the caller must go on to
// run its share, or the helpers would wait for it.
template <typename Work>
std::vector<std::jthread> start_helpers(std::size_t count, Work& work) {
  std::vector<std::jthread> helpers;
  helpers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    try {
      helpers.emplace_back([&work] { work(); });
    } catch (const std::exception&) {  // std::system_error, std::bad_alloc
      break;
    }
  }
  return helpers;
}

}  // namespace

std::vector<std::string_view> cut_region(std::string_view region, std::size_t size) {
  size = std::max<std::size_t>(size, 1);
  std::vector<std::string_view> pieces;
  std::size_t begin = 0;
  while (region.size() - begin > size) {
    const std::size_t cut = next_cut(region, begin, begin + size);
    if (cut == std::string_view::npos) break;
    pieces.push_back(region.substr(begin, cut - begin));
    begin = cut;
  }
  pieces.push_back(region.substr(begin));
  return pieces;
}

Pieces plan_pieces(std::string_view region, const ScanThreads& options) {
  const std::size_t threads = thread_count(options);
  if (threads < 2 || region.size() < options.parallel_from) return {};
  Pieces pieces{.texts = cut_region(region, options.piece_bytes), .threads = threads};
  const std::size_t size = options.piece_bytes;
  const std::size_t longest =
      size > SIZE_MAX / kLongestPieceTimes ? SIZE_MAX : std::max(kLongestPieceTimes * size, kLongestPiece);
  if (pieces.texts.size() < 2 ||
      std::ranges::any_of(pieces.texts, [&](std::string_view piece) { return piece.size() > longest; })) {
    return {};
  }
  return pieces;
}

void run_pieces(const Pieces& pieces, const std::function<void(std::size_t)>& task) {
  const std::size_t count = pieces.texts.size();
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex error_mutex;
  std::exception_ptr error;
  auto work = [&] {
    try {
      for (std::size_t i = 0; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) task(i);
    } catch (...) {
      const std::lock_guard lock(error_mutex);
      if (!error) error = std::current_exception();
      stop = true;
    }
  };
  {
    const std::vector<std::jthread> helpers = start_helpers(helper_count(pieces), work);
    work();
  }
  if (error) std::rethrow_exception(error);
}

void make_pieces_in_order(const Pieces& pieces, std::size_t window,
                          const std::function<void(std::size_t, std::string&)>& make,
                          const std::function<void(std::string_view)>& take) {
  struct Slot {
    std::string text;
    bool ready = false;
  };
  const std::size_t count = pieces.texts.size();
  window = std::max<std::size_t>(window, 1);
  std::vector<Slot> slots(window);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t claimed = 0;  // pieces taken by a maker
  std::size_t handed = 0;   // texts handed to `take`
  bool stop = false;
  std::exception_ptr error;

  auto can_claim = [&] { return claimed < count && claimed < handed + window; };
  // Makes the next piece; called with the lock held and can_claim() true.
  auto make_next = [&](std::unique_lock<std::mutex>& lock) {
    const std::size_t i = claimed++;
    Slot& slot = slots[i % window];
    lock.unlock();
    make(i, slot.text);
    lock.lock();
    slot.ready = true;
    changed.notify_all();
  };
  auto fail = [&](std::unique_lock<std::mutex>& lock) {
    if (!lock.owns_lock()) lock.lock();
    if (!error) error = std::current_exception();
    stop = true;
    changed.notify_all();
  };
  auto helper = [&] {
    std::unique_lock lock(mutex);
    try {
      while (true) {
        changed.wait(lock, [&] { return stop || claimed >= count || can_claim(); });
        if (stop || claimed >= count) return;
        make_next(lock);
      }
    } catch (...) {
      fail(lock);
    }
  };

  {
    const std::vector<std::jthread> helpers = start_helpers(helper_count(pieces), helper);
    std::unique_lock lock(mutex);
    try {
      while (handed < count && !stop) {
        Slot& slot = slots[handed % window];
        if (slot.ready) {
          lock.unlock();
          take(slot.text);
          slot.text.clear();
          lock.lock();
          slot.ready = false;
          ++handed;
          changed.notify_all();
        } else if (can_claim()) {
          make_next(lock);
        } else {
          changed.wait(lock);
        }
      }
    } catch (...) {
      fail(lock);
    }
    // The helpers end when every piece is claimed or on `stop`.
    lock.unlock();
  }
  if (error) std::rethrow_exception(error);
}

std::vector<PieceCounts> count_pieces(const Pieces& pieces) {
  std::vector<PieceCounts> counted(pieces.texts.size());
  run_pieces(pieces, [&](std::size_t i) {
    PieceCounts& piece = counted[i];
    Lines lines(pieces.texts[i], 1);
    walk_lines(
        lines,
        [&](const Site& site) {
          if (auto checked = check_decorator(site.decorator); checked) {
            ++piece.counts.entries;
          } else {
            ++piece.counts.failed;
            piece.failures.emplace_back(site.decorator, std::move(checked.error()));
          }
        },
        ignore_problem);
  });
  return counted;
}

ScanCounts total_counts(const std::vector<PieceCounts>& counted) {
  std::shared_ptr<spdlog::logger> logger;
  ScanCounts total;
  for (const PieceCounts& piece : counted) {
    total.entries += piece.counts.entries;
    total.failed += piece.counts.failed;
    for (const auto& [decorator, error] : piece.failures) warn_failed(logger, decorator, error);
  }
  return total;
}

}  // namespace dialsmith_core::parser::scan
