/*
 * A registry that maps UI type names to widget factories and their metadata. insert adds entries
 * under an exclusive lock. create_widget, default_value_type and registered_types read under a
 * shared lock. index_ maps a name to its position in registrations_, and the vector keeps
 * registration order. If insert throws partway, failed_ is set, and from then on every locked
 * method reports a lock error or an empty answer.
 */
#include "dialsmith_core/widgets/registry.h"

#include <mutex>

#include "dialsmith_core/base/log.h"

namespace dialsmith_core::widgets::registry {

namespace {

const std::string kLogTarget = "dialsmith_core::widgets::registry";

// Every locked method returns this error once failed_ is set; it is the same message the registry
// tests expect.
DialsmithError lock_failed() {
  return DialsmithError::config("Failed to acquire registry lock: poisoned lock: another task failed inside");
}

}  // namespace

// The registry tests show it for metadata whose widget_type differs from the kind's UI type, for
// example 'Slider' against 'slider'.
DialsmithError WidgetRegistry::metadata_mismatch(std::string_view widget_type, std::string_view name) {
  return DialsmithError::config("Widget metadata type '" + std::string(widget_type) + "' doesn't match UI type '" +
                                std::string(name) + "'");
}

Result<void> WidgetRegistry::insert(WidgetRegistration registration, std::string_view class_name) {
  std::unique_lock lock(mutex_);
  if (failed_) return fail(lock_failed());
  try {
    // The duplicate check runs before either container changes, so a rejected name leaves the
    // registry exactly as it was.
    if (index_.contains(registration.ui_type)) {
      return fail(DialsmithError::config("Widget type '" + registration.ui_type + "' is already registered"));
    }
    // The stored index is the vector size before push_back, which is the new entry's position: the
    // first kind gets 0, the second 1.
    index_.emplace(registration.ui_type, registrations_.size());
    registrations_.push_back(std::move(registration));
    // Reads back() because registration has already been moved into the vector.
    log::logger(kLogTarget)->info("Registered widget: {} -> {}", registrations_.back().ui_type, class_name);
  } catch (...) {
    // The map may be half-updated: no later holder may trust it.
    failed_ = true;
    // Rethrows so the caller still sees the original exception; failed_ only changes what later
    // calls see.
    throw;
  }
  return {};
}

Result<WidgetBox> WidgetRegistry::create_widget(std::string id, std::string key, const ast::Annotation& annotation,
                                                traits::WidgetValue value) const {
  // The kind name is computed before the lock is taken, so the lock is held only for the lookup
  // and the factory call.
  std::string_view name = ast::kind_name(annotation.ui_type);
  std::shared_lock lock(mutex_);
  if (failed_) return fail(lock_failed());

  auto found = index_.find(std::string(name));
  if (found == index_.end()) {
    return fail(DialsmithError::config("No widget registered for UI type: " + std::string(name)));
  }
  // The pointer stays valid while the shared lock is held, because only insert grows the vector
  // and it needs the exclusive lock.
  const WidgetRegistration* registration = &registrations_[found->second];
  // Checks required properties in declaration order and reports the first one missing. Only the
  // parameter's presence counts, not its value type.
  for (const metadata::WidgetProperty& property : registration->metadata.properties) {
    if (property.required && !annotation.params.contains(property.name)) {
      return fail(DialsmithError::missing_parameter(property.name + " (required by " + registration->metadata.name +
                                                    " widget)"));
    }
  }
  // The factory runs under the shared lock, so a registration cannot change
  // the entry while it is in use.
  return registration->factory(std::move(id), std::move(key), annotation, std::move(value));
}

std::string_view WidgetRegistry::default_value_type(std::string_view ui_type) const {
  std::shared_lock lock(mutex_);
  // A failed registry gives an empty view here rather than an error, so callers cannot tell that
  // state apart from an unknown kind.
  if (failed_) return {};
  auto found = index_.find(std::string(ui_type));
  // The view points at a class constant, so it outlives the lock.
  return found == index_.end() ? std::string_view() : registrations_[found->second].default_value_type;
}

Result<std::vector<std::string>> WidgetRegistry::registered_types() const {
  std::shared_lock lock(mutex_);
  if (failed_) return fail(lock_failed());
  // Names come from the vector, not the map, so they appear in registration order.
  std::vector<std::string> names;
  names.reserve(registrations_.size());
  for (const WidgetRegistration& registration : registrations_) names.push_back(registration.ui_type);
  return names;
}

WidgetRegistry& GLOBAL_REGISTRY() {
  // A function-local static is built on the first call, and C++ makes that initialisation
  // thread-safe; every caller gets the same instance.
  static WidgetRegistry registry;
  return registry;
}

}  // namespace dialsmith_core::widgets::registry
