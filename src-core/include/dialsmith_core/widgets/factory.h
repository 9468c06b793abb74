// From annotated configuration entries to widgets.
//
// `WidgetFactory` converts an entry's value text into a WidgetValue as the
// annotation's "type" parameter says ("int", "float", "bool", anything else
// for text), derives the widget id from the key (config.font_size ->
// widget-font-size) and asks GLOBAL_REGISTRY for a widget of the annotation's
// kind. `WidgetBuilder` owns the widgets made from a file's entries under
// their ids, listed in the order each id was first added; an entry whose id is
// already present replaces that widget in place.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialsmith_core/decorator/ast.h"
#include "dialsmith_core/base/error.h"
#include "dialsmith_core/base/ordered_map.h"
#include "dialsmith_core/decorator/parser.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/registry.h"
#include "dialsmith_core/widgets/traits.h"

namespace dialsmith_core::widgets::factory {

struct WidgetFactory {
  // parse_config_value, generate_widget_id, then GLOBAL_REGISTRY().create_widget.
  static Result<registry::WidgetBox> create_from_entry(const parser::ConfigEntry& entry);

  // The value type an annotation reads: its "type" parameter when that is a
  // text, else the type its kind declares (a toggle reads "bool"), else "float".
  static std::string value_type(const ast::Annotation& annotation);

  // The entry's value text as a WidgetValue, by `value_type(annotation)`; the
  // text is trimmed first. When it is one
  // Lua literal (edit/literal.h), only the literal is read: `13, -- points`
  // reads as `13`, and for a text type a quoted or long-bracket string is its
  // content as Lua decodes it (`'Dracula'` and `"Dracula"` both give Dracula).
  // A number type keeps an expression containing "(" as text. Errors are
  // InvalidParameter for "value": "cannot parse '<text>' as
  // integer|number|boolean".
  static Result<traits::WidgetValue> parse_config_value(std::string_view value_text, const ast::Annotation& annotation);

  // "config." -> "widget-", then every "." and "_" -> "-".
  static std::string generate_widget_id(std::string_view key);
};

class WidgetBuilder {
 public:
  WidgetBuilder() = default;
  WidgetBuilder(const WidgetBuilder&) = delete;
  WidgetBuilder& operator=(const WidgetBuilder&) = delete;
  WidgetBuilder(WidgetBuilder&&) noexcept = default;
  WidgetBuilder& operator=(WidgetBuilder&&) noexcept = default;

  static WidgetBuilder new_() { return WidgetBuilder(); }

  // Creates the entry's widget and stores it under its id; on failure the
  // builder is unchanged.
  Result<std::string> add_from_entry(const parser::ConfigEntry& entry);

  // Adds every entry in order and returns their ids (an id twice when two
  // entries produce it). The first failure is returned at once; widgets added
  // before it stay.
  Result<std::vector<std::string>> add_from_entries(std::span<const parser::ConfigEntry> entries);

  // The widget stored under `id`, or nullptr.
  const traits::Widget* get_widget(std::string_view id) const;

  // All ids, in the order each was first added.
  std::vector<std::string> widget_ids() const;

 private:
  OrderedMap<registry::WidgetBox> widgets_;
};

}  // namespace dialsmith_core::widgets::factory
