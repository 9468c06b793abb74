// The Markdown document of a widget kind: title, description, the decorator
// parameters with their rules, and the examples as Lua code blocks.
#include <type_traits>

#include "dialsmith_core/text/numbers.h"
#include "dialsmith_core/widgets/metadata.h"

namespace dialsmith_core::widgets::metadata {

namespace {

// The rule line of a constraint; length, pattern and Required rules have none
// (a required parameter gets its line from the `required` flag).
void append_rule(std::string& out, const WidgetConstraint& constraint) {
  std::visit(
      [&out](const auto& rule) {
        using Rule = std::decay_t<decltype(rule)>;
        if constexpr (std::is_same_v<Rule, WidgetConstraint::Min>) {
          out += "  - Minimum: " + text::plain_number(rule.value) + "\n";
        } else if constexpr (std::is_same_v<Rule, WidgetConstraint::Max>) {
          out += "  - Maximum: " + text::plain_number(rule.value) + "\n";
        } else if constexpr (std::is_same_v<Rule, WidgetConstraint::Step>) {
          out += "  - Step: " + text::plain_number(rule.value) + "\n";
        } else if constexpr (std::is_same_v<Rule, WidgetConstraint::Options>) {
          out += "  - Options: ";
          for (std::size_t i = 0; i < rule.values.size(); ++i) {
            if (i > 0) out += ", ";
            out += rule.values[i];
          }
          out += "\n";
        }
      },
      constraint.rule);
}

}  // namespace

std::string WidgetMetadata::generate_docs() const {
  std::string out = "# " + name + "\n\n" + description + "\n\n";

  if (!properties.empty()) {
    out += "## Properties\n\n";
    for (const WidgetProperty& property : properties) {
      out += "- **" + property.name + "** (" + property.data_type + "): " + property.description + "\n";
      if (property.required) out += "  - Required\n";
      for (const WidgetConstraint& constraint : property.constraints) append_rule(out, constraint);
      out += "\n";
    }
  }

  if (!notes.empty()) {
    out += "## Notes\n\n";
    for (const std::string& note : notes) out += "- " + note + "\n";
    out += "\n";
  }

  if (!examples.empty()) {
    out += "## Examples\n\n";
    for (const WidgetExample& example : examples) {
      out += "### " + example.title + "\n" + example.description + "\n\n";
      out += "```lua\n" + example.decorator + "\n" + example.config_line + "\n```\n\n";
    }
  }
  return out;
}

}  // namespace dialsmith_core::widgets::metadata
