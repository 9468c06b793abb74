// The registry of widget kinds: kind name -> catalogue record + factory.
//
// `register_<T>` adds a kind for a widget class T (its UI_TYPE and
// from_annotation); `create_widget` checks the kind's required parameters and
// calls its factory; `registered_types` lists the kinds in registration order.
// A reader-writer lock guards the map: registration is exclusive, lookup and
// creation are shared (a factory must never register kinds). An exception
// that escapes while the lock is held exclusively marks the lock as failed for
// good: every later operation then reports a Config error instead of reading
// a map that may be half-updated.
//
// A kind may declare the value type it reads (`T::DEFAULT_VALUE_TYPE`, e.g.
// "bool"), used when a decorator gives no `type=`; kinds without one read the
// factory's default.
//
// `GLOBAL_REGISTRY()` is the process-wide instance, made on first use.
#pragma once

#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/base/error.h"
#include "dialsmith_core/widgets/metadata.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::registry {

using WidgetBox = std::unique_ptr<traits::Widget>;

// Builds a widget of one kind from (id, key, annotation, value). Stateless;
// may be called from any thread.
using WidgetFactoryFn = Result<WidgetBox> (*)(std::string id, std::string key, const ast::Annotation& annotation,
                                              traits::WidgetValue value);

namespace detail {

// The compiler's spelling of T's qualified name, e.g. "ns::Widget".
template <typename T>
constexpr std::string_view compiler_type_name() {
  std::string_view pretty = __PRETTY_FUNCTION__;  // "... [with T = ns::Widget; ...]" or "... [T = ns::Widget]"
  std::size_t start = pretty.find("T = ");
  if (start == std::string_view::npos) return pretty;
  start += 4;
  std::size_t end = pretty.find_first_of(";]", start);
  return pretty.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

template <typename T>
concept HasQualifiedName = requires {
  { T::QUALIFIED_NAME } -> std::convertible_to<std::string_view>;
};

template <typename T>
concept HasDefaultValueType = requires {
  { T::DEFAULT_VALUE_TYPE } -> std::convertible_to<std::string_view>;
};

template <typename T>
constexpr std::string_view default_value_type() {
  if constexpr (HasDefaultValueType<T>) {
    return T::DEFAULT_VALUE_TYPE;
  } else {
    return {};
  }
}

}  // namespace detail

// The fully qualified class name shown in the "Registered widget" event.
// Specialise it for a class to pin the name; otherwise a class constant
// QUALIFIED_NAME is used when present, else the compiler's spelling.
template <typename T>
struct WidgetClassName {
  static constexpr std::string_view value = [] {
    if constexpr (detail::HasQualifiedName<T>) {
      return std::string_view(T::QUALIFIED_NAME);
    } else {
      return detail::compiler_type_name<T>();
    }
  }();
};

// The factory of a widget class: T::from_annotation, then the widget moves to the heap.
template <traits::WidgetFromAnnotation T>
Result<WidgetBox> make_widget(std::string id, std::string key, const ast::Annotation& annotation,
                              traits::WidgetValue value) {
  Result<T> made = T::from_annotation(std::move(id), std::move(key), annotation, std::move(value));
  if (!made) return fail(std::move(made).error());
  return WidgetBox(std::make_unique<T>(std::move(*made)));
}

struct WidgetRegistration {
  std::string ui_type;
  metadata::WidgetMetadata metadata;
  WidgetFactoryFn factory;
  // The value type read when the decorator names none; empty: the factory's default.
  std::string_view default_value_type;
};

class WidgetRegistry {
 public:
  WidgetRegistry() = default;
  WidgetRegistry(const WidgetRegistry&) = delete;
  WidgetRegistry& operator=(const WidgetRegistry&) = delete;

  // An empty registry.
  static WidgetRegistry new_() { return WidgetRegistry(); }

  // Registers the widget class T under T::UI_TYPE with its catalogue record.
  // Fails when the record's widget_type is not T::UI_TYPE (before locking) or
  // when the kind is already registered; the registry is then unchanged.
  template <traits::WidgetFromAnnotation T>
  Result<void> register_(metadata::WidgetMetadata metadata) {
    std::string_view name = T::UI_TYPE;
    if (metadata.widget_type != name) return fail(metadata_mismatch(metadata.widget_type, name));
    return insert(WidgetRegistration{std::string(name), std::move(metadata), &make_widget<T>,
                                     detail::default_value_type<T>()},
                  WidgetClassName<T>::value);
  }

  // Creates a widget of the annotation's kind: unknown kind and missing
  // required parameters are Config and MissingParameter errors; otherwise the
  // factory's result, unchanged.
  Result<WidgetBox> create_widget(std::string id, std::string key, const ast::Annotation& annotation,
                                  traits::WidgetValue value) const;

  // The value type a kind declares for decorators without `type=`; empty for
  // a kind that declares none, an unknown kind or a failed lock.
  std::string_view default_value_type(std::string_view ui_type) const;

  // The registered kind names, in registration order.
  Result<std::vector<std::string>> registered_types() const;

 private:
  static DialsmithError metadata_mismatch(std::string_view widget_type, std::string_view name);
  Result<void> insert(WidgetRegistration registration, std::string_view class_name);

  mutable std::shared_mutex mutex_;
  // Set (under the exclusive lock) when an exclusive holder failed; never cleared.
  bool failed_ = false;
  // Registrations in registration order, and kind name -> position. Both are
  // only changed under the exclusive lock, so shared holders only read.
  std::vector<WidgetRegistration> registrations_;
  std::unordered_map<std::string, std::size_t> index_;
};

// The process-wide registry, created empty on first use (thread-safe).
WidgetRegistry& GLOBAL_REGISTRY();

}  // namespace dialsmith_core::widgets::registry
