// The configuration model (contract in config_model.h). The scan of the
// tuner region lists the decorated sites; one walk of the file's assignments
// gives the path of each site's line; then sites are grouped per setting and
// ids settled. Only views and one record per setting are kept, so memory
// stays about that of the text.
#include "dialsmith_core/model/config_model.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/lua/font_call.h"
#include "dialsmith_core/model/setting_paths.h"
#include "dialsmith_core/widgets/kinds/color_scheme.h"
#include "dialsmith_core/widgets/kinds/font.h"
#include "dialsmith_core/widgets/kinds/select.h"
#include "user_schemes.h"
#include "dialsmith_core/widgets/factory.h"

namespace dialsmith_core::model {
namespace {

using parser::DecoratorSite;
using widgets::factory::WidgetFactory;

// The id a setting takes when its written key's id is shared: its path
// written builder-style, with "--" between the path's parts so that
// `font.size` and `font_size` stay apart; a setting without a path adds its
// line.
std::string path_id(const Setting& setting) {
  if (!setting.path) {
    return WidgetFactory::generate_widget_id(setting.site.key) + "-line-" + std::to_string(setting.site.line);
  }
  std::string id = "widget-";
  for (const char c : *setting.path) {
    if (c == '.') {
      id += "--";
    } else {
      id += c == '_' ? '-' : c;
    }
  }
  return id;
}

// The paths of the given lines (sorted, unique), by one walk of the file.
std::unordered_map<std::size_t, std::string> paths_of_lines(std::string_view text,
                                                            const std::vector<std::size_t>& lines) {
  std::unordered_map<std::size_t, std::string> paths;
  if (lines.empty()) return paths;
  for_each_setting_assignment(text, [&](const SettingAssignment& assignment) {
    if (std::ranges::binary_search(lines, assignment.line)) paths.emplace(assignment.line, assignment.path);
  });
  return paths;
}

bool is_font(const parser::ConfigEntry& entry) {
  return ast::kind_name(entry.annotation.ui_type) == widgets::implementations::font::FontWidget::UI_TYPE;
}

// The weight and italic a font call writes as literals.
widgets::implementations::font::FontAttributes attributes_of(const lua::FontCall& call) {
  widgets::implementations::font::FontAttributes attributes;
  if (call.weight) attributes.weight = call.weight->literal.value;
  if (call.italic && call.italic->literal.kind == lua::LiteralKind::Boolean) {
    attributes.italic = call.italic->literal.value == "true";
  }
  return attributes;
}

}  // namespace

std::filesystem::path config_directory(const std::filesystem::path& config_file) {
  std::filesystem::path dir = config_file.parent_path();
  return dir.empty() ? std::filesystem::path(".") : dir;
}

ConfigModel ConfigModel::build(std::string_view text, std::filesystem::path config_dir) {
  ConfigModel model;
  model.text_ = text;
  model.config_dir_ = std::move(config_dir);
  std::vector<DecoratorSite> sites;
  auto walked = parser::for_each_site(
      text,
      [&](const DecoratorSite& site) {
        if (!parser::decorator_line_parses(site.decorator)) {
          model.problems_.push_back(
              SiteProblem{parser::ScanProblem::Kind::DecoratorFailed, site.decorator_line, site.decorator});
          return;
        }
        sites.push_back(site);
      },
      [&](parser::ScanProblem::Kind kind, std::size_t line, std::string_view decorator) {
        model.problems_.push_back(SiteProblem{kind, line, decorator});
      });
  if (!walked) {
    model.error_ = walked.error().message();
    model.problems_.clear();
    return model;
  }
  std::ranges::stable_sort(model.problems_, {}, &SiteProblem::line);

  std::vector<std::size_t> lines;
  lines.reserve(sites.size());
  for (const DecoratorSite& site : sites) lines.push_back(site.line);
  std::ranges::sort(lines);
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  std::unordered_map<std::size_t, std::string> paths = paths_of_lines(text, lines);

  // Group per setting: by path, or by written key for a site without one.
  std::unordered_map<std::string, std::size_t> groups;
  for (const DecoratorSite& site : sites) {
    const auto path = paths.find(site.line);
    std::string group = path != paths.end() ? "p:" + path->second : "k:" + std::string(site.key);
    auto [at, added] = groups.try_emplace(std::move(group), model.settings_.size());
    if (added) {
      Setting setting{.id = {}, .path = std::nullopt, .site = site, .occurrences = 1};
      if (path != paths.end()) setting.path = path->second;
      model.settings_.push_back(std::move(setting));
    } else {
      Setting& setting = model.settings_[at->second];
      setting.site = site;
      ++setting.occurrences;
    }
  }

  // Ids: the written key's, unless two settings would share it.
  std::unordered_map<std::string, std::size_t> id_count;
  for (Setting& setting : model.settings_) {
    setting.id = WidgetFactory::generate_widget_id(setting.site.key);
    ++id_count[setting.id];
  }
  std::unordered_map<std::string, std::size_t> taken;
  for (Setting& setting : model.settings_) {
    if (id_count[setting.id] > 1) setting.id = path_id(setting);
    // Paths that still meet (`a__b` and `a.b`) are told apart by their lines.
    if (++taken[setting.id] > 1) setting.id += "-line-" + std::to_string(setting.site.line);
  }
  return model;
}

Result<const Setting*> ConfigModel::find(std::string_view name) const {
  for (const Setting& setting : settings_) {
    if (setting.id == name) return &setting;
  }
  for (const Setting& setting : settings_) {
    if (setting.path && *setting.path == name) return &setting;
  }
  const Setting* found = nullptr;
  std::string paths;
  std::size_t count = 0;
  for (const Setting& setting : settings_) {
    if (setting.site.key != name) continue;
    found = &setting;
    ++count;
    if (!paths.empty()) paths += ", ";
    paths += setting.path ? *setting.path : setting.id;
  }
  if (count == 1) return found;
  if (count > 1) {
    return fail(DialsmithError::config("'" + std::string(name) + "' names " + std::to_string(count) +
                                       " settings in this file (" + paths + "); name one by its setting path"));
  }
  return nullptr;
}

Result<parser::ConfigEntry> ConfigModel::entry(const Setting& setting) const {
  return parser::entry_of_site(text_, setting.site);
}

Result<widgets::registry::WidgetBox> ConfigModel::widget(const Setting& setting) const {
  Result<parser::ConfigEntry> made = entry(setting);
  if (!made) return fail(std::move(made.error()));
  if (is_font(*made)) {
    // A font widget holds the family of its call; a call it cannot read
    // stays the whole text, shown but not editable.
    if (auto call = lua::read_font_call(made->value)) {
      auto widget = widgets::registry::GLOBAL_REGISTRY().create_widget(
          setting.id, made->key, made->annotation, widgets::traits::WidgetValue::string(call->family.literal.value));
      if (widget) {
        if (auto* font = dynamic_cast<widgets::implementations::font::FontWidget*>(widget->get())) {
          font->set_attributes(attributes_of(*call));
        }
      }
      return widget;
    }
  }
  Result<widgets::traits::WidgetValue> value = WidgetFactory::parse_config_value(made->value, made->annotation);
  if (!value) return fail(std::move(value.error()));
  auto widget = widgets::registry::GLOBAL_REGISTRY().create_widget(setting.id, made->key, made->annotation, *value);
  if (widget) prepare(**widget);
  return widget;
}

Result<ConfigModel::StandIn> ConfigModel::stand_in(const Setting& setting) const {
  Result<parser::ConfigEntry> made = entry(setting);
  if (!made) return fail(std::move(made.error()));
  Result<widgets::traits::WidgetValue> value = WidgetFactory::parse_config_value(made->value, made->annotation);
  if (!value) return fail(std::move(value.error()));
  auto refused = widgets::registry::GLOBAL_REGISTRY().create_widget(setting.id, made->key, made->annotation, *value);
  if (refused) return fail(DialsmithError::config("the value is accepted; nothing stands in for it"));

  // Values the decorator itself names, nearest first.
  std::vector<widgets::traits::WidgetValue> candidates;
  const auto param = [&](std::string_view name) { return made->annotation.params.find(name); };
  const ast::ParamValue* min = param("min");
  const ast::ParamValue* max = param("max");
  if (const double* number = value->as_number(); number && min && max && min->as_number() && max->as_number()) {
    candidates.push_back(widgets::traits::WidgetValue::number(std::clamp(*number, *min->as_number(), *max->as_number())));
  }
  if (const ast::ParamValue* options = param("options"); options && options->as_string()) {
    const std::vector<std::string> words = widgets::implementations::select::SelectWidget::split_options(*options->as_string());
    if (!words.empty()) {
      // As the decorator's type reads it (a number for a select of numbers), else as a word.
      auto read = WidgetFactory::parse_config_value(words.front(), made->annotation);
      candidates.push_back(read ? std::move(*read) : widgets::traits::WidgetValue::string(words.front()));
    }
  }
  for (widgets::traits::WidgetValue& candidate : candidates) {
    auto widget = widgets::registry::GLOBAL_REGISTRY().create_widget(setting.id, made->key, made->annotation, std::move(candidate));
    if (!widget) continue;
    prepare(**widget);
    return StandIn{.file_value = std::move(*value), .refusal = refused.error().message(), .widget = std::move(*widget)};
  }
  return fail(std::move(refused.error()));
}

void ConfigModel::prepare(widgets::traits::Widget& widget) const {
  namespace scheme = widgets::implementations::color_scheme;
  auto* chooser = dynamic_cast<scheme::ColorSchemeWidget*>(&widget);
  if (chooser == nullptr) return;
  if (!user_schemes_) {
    const std::vector<SettingAssignment> assignments = find_setting_assignments(text_);
    detail::UserSchemes read = detail::user_schemes(text_, assignments, config_dir_);
    std::vector<scheme::UserScheme> schemes;
    for (std::size_t i = 0; i < read.names.size(); ++i) {
      schemes.push_back(scheme::UserScheme{.name = std::move(read.names[i]), .palette = std::move(read.palettes[i])});
    }
    user_schemes_ = std::move(schemes);
  }
  chooser->set_user_schemes(*user_schemes_);
}

std::expected<EditableValue, std::string> ConfigModel::editable_value(const parser::ConfigEntry& entry) const {
  const std::size_t value_end = entry.value_offset + entry.value_length;
  if (is_font(entry) && !lua::read_literal(entry.value)) {
    auto call = lua::editable_font_call(text_, entry.value, value_end);
    if (!call) return std::unexpected(std::move(call.error()));
    const widgets::implementations::font::FontAttributes attributes = attributes_of(*call);
    return EditableValue{.offset = entry.value_offset + call->family.offset,
                         .literal = call->family.literal,
                         .weight = attributes.weight,
                         .italic = attributes.italic};
  }
  auto literal = lua::editable_literal(text_, entry.value, value_end);
  if (!literal) return std::unexpected(std::move(literal.error()));
  return EditableValue{.offset = entry.value_offset, .literal = std::move(*literal), .weight = {}, .italic = {}};
}

}  // namespace dialsmith_core::model
