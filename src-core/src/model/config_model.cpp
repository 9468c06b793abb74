// The configuration model (contract in config_model.h). The scan of the
// tuner region lists the decorated sites; one walk of the file's assignments
// gives the path of each site's line; then sites are grouped per setting and
// ids settled. Only views and one record per setting are kept, so memory
// stays about that of the text.
#include "dialsmith_core/model/config_model.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <numeric>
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

// The paths of the given lines (sorted, unique), by one walk of the file:
// {line, path} sorted by line, the first assignment's path for a line that
// holds several.
std::vector<std::pair<std::size_t, std::string>> paths_of_lines(std::string_view text,
                                                                const std::vector<std::size_t>& lines) {
  std::vector<std::pair<std::size_t, std::string>> paths;
  if (lines.empty()) return paths;
  paths.reserve(lines.size());
  for_each_setting_assignment(text, [&](const SettingAssignment& assignment) {
    if (std::ranges::binary_search(lines, assignment.line)) paths.emplace_back(assignment.line, assignment.path);
  });
  std::ranges::stable_sort(paths, {}, &std::pair<std::size_t, std::string>::first);
  const auto [end, last] = std::ranges::unique(paths, {}, &std::pair<std::size_t, std::string>::first);
  paths.erase(end, last);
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

// A site as offsets into the text: half the size of DecoratorSite, which
// counts when the model holds every site of a file of 100,000 settings at
// once. build() takes texts under 4 GiB (files are read up to 64 MiB), so
// 32 bits hold every offset and line.
class PackedSite {
 public:
  PackedSite(std::string_view text, const DecoratorSite& site)
      : decorator_(offset(text, site.decorator)), decorator_length_(size32(site.decorator.size())),
        decorator_line_(size32(site.decorator_line)), key_(offset(text, site.key)), key_length_(size32(site.key.size())),
        value_(offset(text, site.value)), value_length_(size32(site.value.size())), line_(size32(site.line)) {}

  DecoratorSite site(std::string_view text) const {
    return DecoratorSite{.decorator = view(text, decorator_, decorator_length_),
                         .decorator_line = decorator_line_,
                         .key = view(text, key_, key_length_),
                         .value = view(text, value_, value_length_),
                         .line = line_};
  }
  std::size_t line() const { return line_; }
  std::string_view key(std::string_view text) const { return view(text, key_, key_length_); }

 private:
  // An empty view that points nowhere in the text stays one.
  static constexpr std::uint32_t kNowhere = std::numeric_limits<std::uint32_t>::max();

  static std::uint32_t size32(std::size_t n) { return static_cast<std::uint32_t>(n); }
  static std::uint32_t offset(std::string_view text, std::string_view part) {
    const auto at = reinterpret_cast<std::uintptr_t>(part.data());
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    if (part.data() == nullptr || at < start || at > start + text.size()) return kNowhere;
    return size32(at - start);
  }
  static std::string_view view(std::string_view text, std::uint32_t at, std::uint32_t length) {
    return at == kNowhere ? std::string_view{} : std::string_view(text.data() + at, length);
  }
  std::uint32_t decorator_, decorator_length_, decorator_line_, key_, key_length_, value_, value_length_, line_;
};

}  // namespace

std::filesystem::path config_directory(const std::filesystem::path& config_file) {
  std::filesystem::path dir = config_file.parent_path();
  return dir.empty() ? std::filesystem::path(".") : dir;
}

ConfigModel ConfigModel::build(std::string_view text, std::filesystem::path config_dir) {
  ConfigModel model;
  model.text_ = text;
  model.config_dir_ = std::move(config_dir);
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    // Files are read up to 64 MiB; a text this size never comes from one.
    model.error_ = "the text is larger than the 4 GiB a configuration model holds";
    return model;
  }
  // A deque: it grows without copying what it holds.
  std::deque<PackedSite> sites;
  auto walked = parser::for_each_site(
      text,
      [&](const DecoratorSite& site) {
        if (!parser::decorator_line_parses(site.decorator)) {
          model.problems_.push_back(
              SiteProblem{parser::ScanProblem::Kind::DecoratorFailed, site.decorator_line, site.decorator});
          return;
        }
        sites.emplace_back(text, site);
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

  // Group per setting: by path, or by written key for a site without one.
  // The sites of one setting are found by sorting, not with maps, and each
  // temporary goes as soon as it has served: a file of 100,000 settings
  // holds every one of them at once.
  {
    std::vector<std::pair<std::size_t, std::string>> paths;
    {
      std::vector<std::size_t> lines;
      lines.reserve(sites.size());
      for (const PackedSite& site : sites) lines.push_back(site.line());
      std::ranges::sort(lines);
      lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
      paths = paths_of_lines(text, lines);
    }
    const auto path_of = [&](std::size_t line) -> std::string* {
      const auto at = std::ranges::lower_bound(paths, line, {}, &std::pair<std::size_t, std::string>::first);
      return at != paths.end() && at->first == line ? &at->second : nullptr;
    };
    // What groups a site: its path, else its written key.
    struct Name {
      bool by_path;
      std::string_view text;
      bool operator==(const Name& other) const { return by_path == other.by_path && text == other.text; }
      bool operator<(const Name& other) const {
        return by_path != other.by_path ? by_path < other.by_path : text < other.text;
      }
    };
    std::vector<Name> names;
    names.reserve(sites.size());
    for (const PackedSite& site : sites) {
      const std::string* path = path_of(site.line());
      names.push_back(path != nullptr ? Name{true, *path} : Name{false, site.key(text)});
    }
    std::vector<std::uint32_t> order(sites.size());
    std::iota(order.begin(), order.end(), 0U);
    std::ranges::stable_sort(order, [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    // A run of one name is one setting, first seen at its first site and
    // kept (as Lua keeps it) at its last.
    struct Group {
      std::uint32_t first;
      std::uint32_t last;
      std::uint32_t count;
    };
    std::vector<Group> groups;
    for (std::size_t i = 0; i < order.size();) {
      std::size_t j = i + 1;
      while (j < order.size() && names[order[j]] == names[order[i]]) ++j;
      groups.push_back({order[i], order[j - 1], static_cast<std::uint32_t>(j - i)});
      i = j;
    }
    names = {};
    order = {};
    std::ranges::sort(groups, {}, &Group::first);
    model.settings_.reserve(groups.size());
    for (const Group& group : groups) {
      const DecoratorSite site = sites[group.last].site(text);
      Setting setting{.id = {}, .path = std::nullopt, .site = site, .occurrences = group.count};
      if (std::string* path = path_of(site.line)) setting.path = std::move(*path);
      model.settings_.push_back(std::move(setting));
    }
    sites = {};
  }

  // Ids: the written key's, unless two settings would share it. The maps
  // hold views into ids that do not change while they are in use.
  std::vector<Setting>& settings = model.settings_;
  {
    for (Setting& setting : settings) setting.id = WidgetFactory::generate_widget_id(setting.site.key);
    std::vector<bool> shared(settings.size());
    {
      std::unordered_map<std::string_view, std::size_t> count;
      count.reserve(settings.size());
      for (const Setting& setting : settings) ++count[setting.id];
      for (std::size_t i = 0; i < settings.size(); ++i) shared[i] = count.find(settings[i].id)->second > 1;
    }
    for (std::size_t i = 0; i < settings.size(); ++i) {
      if (shared[i]) settings[i].id = path_id(settings[i]);
    }
  }
  // Paths that still meet (`a__b` and `a.b`) are told apart by their lines;
  // only an id that is not a key of `taken` changes.
  std::unordered_map<std::string_view, std::size_t> taken;
  taken.reserve(settings.size());
  for (Setting& setting : settings) {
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
    // Appended piece by piece: "'" + std::string(...) trips a false
    // -Wrestrict of GCC 12 at -O2.
    std::string message = "'";
    message += name;
    message += "' names ";
    message += std::to_string(count);
    message += " settings in this file (";
    message += paths;
    message += "); name one by its setting path";
    return fail(DialsmithError::config(std::move(message)));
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
