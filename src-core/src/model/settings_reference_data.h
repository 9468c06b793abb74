// The tables data/gen_settings_reference.py writes into the build directory,
// and the views settings_reference.cpp makes of them on first use.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "dialsmith_core/model/settings_reference.h"
#include "packed_text.h"

namespace dialsmith_core::model::detail {

struct RemovedSetting {
  std::string_view name;
  std::string_view note;
};

// Each sorted by its name (byte order), so lookups can binary-search.
std::span<const SettingReference> settings_table();
// Every path that has described sub-settings.
std::span<const std::string_view> reference_tables();
std::span<const RemovedSetting> removed_settings();

// The generated tables (see packed_text.h), in the order of the views above.
// A row's lists (values, flags, units, platforms) are runs of
// packed_setting_lists(), its platform defaults a run of
// packed_platform_defaults(): {first, count} each.
struct PackedPlatformDefault {
  TextRef platform;
  TextRef text;
  DefaultKind kind;
};

struct PackedSetting {
  TextRef path;
  TextRef label;
  SettingType type;
  bool integer;
  TextRef default_text;
  DefaultKind default_kind;
  std::uint32_t first_platform_default, platform_default_count;
  std::uint32_t first_value, value_count;
  std::uint32_t first_flag, flag_count;
  TextRef values_from;
  bool has_slider;
  double slider_min, slider_max, slider_step;
  bool has_hard_min;
  double hard_min;
  bool has_hard_max;
  double hard_max;
  TextRef unit;
  std::uint32_t first_unit, unit_count;
  TextRef category;
  TextRef description;
  TextRef shape;
  std::uint32_t first_platform, platform_count;
  TextRef since;
  TextRef docs;
  bool deprecated;
  bool after_source_commit;
};

struct PackedRemoved {
  TextRef name;
  TextRef note;
};

std::span<const std::string_view> packed_setting_texts();
std::span<const TextRef> packed_setting_lists();
std::span<const PackedPlatformDefault> packed_platform_defaults();
std::span<const PackedSetting> packed_settings();
std::span<const TextRef> packed_reference_tables();
std::span<const PackedRemoved> packed_removed_settings();

}  // namespace dialsmith_core::model::detail
