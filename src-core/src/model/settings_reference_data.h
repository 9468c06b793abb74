// The tables data/gen_settings_reference.py writes into the build directory.
// Each is sorted by its name (byte order), so lookups can binary-search.
#pragma once

#include <span>
#include <string_view>

#include "dialsmith_core/model/settings_reference.h"

namespace dialsmith_core::model::detail {

struct RemovedSetting {
  std::string_view name;
  std::string_view note;
};

std::span<const SettingReference> settings_table();
// Every path that has described sub-settings.
std::span<const std::string_view> reference_tables();
std::span<const RemovedSetting> removed_settings();

}  // namespace dialsmith_core::model::detail
