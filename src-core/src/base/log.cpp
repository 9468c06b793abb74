#include "dialsmith_core/base/log.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <mutex>
#include <new>

namespace dialsmith_core::log {
namespace {

// The installed filter. Guarded by `filter_mutex`; read when a logger is made
// and when a level is asked for.
std::mutex filter_mutex;
Filter installed_filter;

bool matches(std::string_view target, std::string_view prefix) {
  if (target.size() < prefix.size() || target.substr(0, prefix.size()) != prefix) return false;
  return target.size() == prefix.size() || target.substr(prefix.size(), 2) == "::";
}

// spdlog catches what formatting or writing an event throws and prints its
// own report on standard error. Running out of memory is no reason to go on
// as if nothing happened: it reaches the caller like any other failed
// allocation, and the front end reports it. Other failures drop the event.
void on_event_failure(const std::string&) {
  if (!std::current_exception()) return;  // spdlog calls this only while handling an exception
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
  }
}

}  // namespace

spdlog::level::level_enum Filter::level_for(std::string_view target) const {
  std::size_t best_length = 0;
  auto level = spdlog::level::off;
  bool found = false;
  for (const auto& [prefix, prefix_level] : directives) {
    if (matches(target, prefix) && (!found || prefix.size() >= best_length)) {
      best_length = prefix.size();
      level = prefix_level;
      found = true;
    }
  }
  return level;
}

Filter Filter::parse(std::string_view directive) {
  Filter filter;
  while (!directive.empty()) {
    std::size_t comma = directive.find(',');
    std::string_view item = directive.substr(0, comma);
    directive = comma == std::string_view::npos ? std::string_view{} : directive.substr(comma + 1);
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view word = item.substr(eq + 1);
    spdlog::level::level_enum level;
    if (word == "trace") {
      level = spdlog::level::trace;
    } else if (word == "debug") {
      level = spdlog::level::debug;
    } else if (word == "info") {
      level = spdlog::level::info;
    } else if (word == "warn") {
      level = spdlog::level::warn;
    } else if (word == "error") {
      level = spdlog::level::err;
    } else if (word == "off") {
      level = spdlog::level::off;
    } else {
      continue;
    }
    filter.directives.emplace_back(std::string(item.substr(0, eq)), level);
  }
  return filter;
}

void set_filter(Filter filter) {
  std::lock_guard lock(filter_mutex);
  installed_filter = std::move(filter);
  auto sinks = spdlog::default_logger()->sinks();
  spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& l) {
    if (l->name().empty()) return;  // the default logger keeps its own level
    l->sinks() = sinks;
    l->set_level(installed_filter.level_for(l->name()));
  });
}

std::shared_ptr<spdlog::logger> logger(const std::string& target) {
  if (auto existing = spdlog::get(target)) return existing;
  std::lock_guard lock(filter_mutex);
  if (auto existing = spdlog::get(target)) return existing;
  auto made = std::make_shared<spdlog::logger>(target, spdlog::default_logger()->sinks().begin(),
                                               spdlog::default_logger()->sinks().end());
  made->set_level(installed_filter.level_for(target));
  made->flush_on(spdlog::level::trace);
  made->set_error_handler(on_event_failure);
  spdlog::register_logger(made);
  return made;
}

bool enabled(const std::string& target, spdlog::level::level_enum level) {
  std::lock_guard lock(filter_mutex);
  auto threshold = installed_filter.level_for(target);
  return threshold != spdlog::level::off && level >= threshold;
}

}  // namespace dialsmith_core::log
