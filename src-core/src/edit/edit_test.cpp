/*
 * Tests for plan_edits, which rewrites setting literals between the tuner markers of a Lua
 * configuration. Each request names a setting by key or by widget id and gives its new value as
 * text or as a WidgetValue. A plan holds the new text and one description per request; if any
 * request is refused, the whole plan fails with an EditError carrying a kind, message, key and
 * line. Successful texts are also compiled with lua_compile_error, and the splice functions must
 * give the same text as plan_edits. The fixture fills the global widget registry once per suite,
 * including the counter kind defined here, so that counter annotations can be edited.
 */
#include "dialsmith_core/edit/edit.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dialsmith_core/lua/compile_check.h"
#include "dialsmith_core/scan/scanner.h"
#include "dialsmith_core/widgets/factory.h"
#include "dialsmith_core/widgets/kinds/core.h"
#include "dialsmith_core/widgets/registry.h"

namespace dialsmith_core::edit {
namespace {

using lua::lua_compile_error;
using widgets::traits::WidgetValue;

// A kind that takes any value of the kind it was built with: a boolean
// toggle, or a number with no grid and no bounds.
template <typename Self>
class AnyOfItsKind : public widgets::traits::Widget {
 public:
  // Returns the concrete kind itself, built from a WidgetConfig that WidgetConfig::from_annotation
  // makes from the id, key, annotation and starting value.
  static Result<Self> from_annotation(std::string id, std::string key, const ast::Annotation& annotation,
                                      WidgetValue value) {
    return Self(widgets::traits::WidgetConfig::from_annotation(std::move(id), std::move(key), annotation,
                                                               std::move(value)));
  }
  explicit AnyOfItsKind(widgets::traits::WidgetConfig config) : config_(std::move(config)) {}
  const widgets::traits::WidgetConfig& config() const override { return config_; }
  const WidgetValue& get_value() const override { return config_.current_value; }
  Result<void> validate_value(const WidgetValue& value) const override {
    // Accepts only a value of the same variant alternative as the current one, with no range or
    // grid. A counter holding 1e3 therefore accepts 0.1 as given, but refuses a string.
    if (value.value.index() == config_.current_value.value.index()) return {};
    return fail(DialsmithError::invalid_parameter("value", "a value of another kind"));
  }
  // A refused value returns the validation error and leaves the current value as it was.
  Result<void> set_value(WidgetValue value) override {
    if (auto valid = validate_value(value); !valid) return valid;
    config_.current_value = std::move(value);
    return {};
  }
  // The kind has no change tracking and nothing to reset, so these do nothing.
  bool has_changed() const override { return false; }
  Result<void> reset() override { return {}; }
  // One render entry, named by UI_TYPE with null data. other_value has no rule for this name, so
  // round_trip would stop on a file that has a counter.
  widgets::traits::RenderData render_data() const override { return {{std::string(Self::UI_TYPE), nullptr}}; }

 private:
  widgets::traits::WidgetConfig config_;
};

// The UI_TYPE "counter" matches both the registered name and the @ui:counter() annotation in
// COUNTER.
class Counter final : public AnyOfItsKind<Counter> {
 public:
  static constexpr std::string_view UI_TYPE = "counter";
  using AnyOfItsKind::AnyOfItsKind;
};

class PlanEditsTest : public ::testing::Test {
 protected:
  // The registry is process-wide, so it is filled only while it holds no types. A later suite in
  // the same process finds it filled and skips registration.
  static void SetUpTestSuite() {
    auto& registry = widgets::registry::GLOBAL_REGISTRY();
    if (registry.registered_types().value().empty()) {
      ASSERT_TRUE(widgets::implementations::register_core_widgets().has_value());
      using widgets::metadata::WidgetMetadata;
      ASSERT_TRUE(registry.register_<Counter>(WidgetMetadata::new_("counter", "Counter", "Any number", "test")));
    }
  }
};

// A builder-style file around the region's lines.
std::string builder(std::string_view lines) {
  // Each of the given lines must end in its own newline, because the end marker is appended
  // directly after them.
  return "local config = {}\n-- <<TUNER-START>>\n" + std::string(lines) + "-- <<TUNER-END>>\nreturn config\n";
}

// Whole-number slider from 8 to 32; the "outside range [8, 32]" refusal comes from these bounds.
const std::string FONT_SIZE = "-- @ui:slider(min=8, max=32, step=1) type=int\n";
// Untyped slider whose grid is 0.8 + k * 0.05. For example, 1.23 gives (1.23 - 0.8) / 0.05 = 8.6,
// which rounds to k = 9 and is written as 1.25.
const std::string LINE_HEIGHT = "-- @ui:slider(min=0.8, max=2.0, step=0.05)\n";
const std::string SCHEME = "-- @ui:select(options=\"Dracula, Tokyo Night\") type=string\n";
// allow_custom lets any string through, so the quoting and escaping cases use this decorator.
const std::string FREE_TEXT = "-- @ui:select(options=\"a\", allow_custom=true) type=string\n";
const std::string COLOR = "-- @ui:color_picker(format=\"hex\") type=color\n";
const std::string TOGGLE = "-- @ui:toggle() type=bool\n";
const std::string COUNTER = "-- @ui:counter()\n";

// Wraps each pair as a ChangeRequest with a text value; the first element may be a key or a widget
// id.
std::vector<ChangeRequest> requests(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<ChangeRequest> out;
  for (const auto& [key, value] : pairs) out.push_back(ChangeRequest{key, std::string(value)});
  return out;
}

// One success case: the label used in failure messages, the input text, the requests and the exact
// expected output.
struct EditCase {
  const char* what;
  std::string text;
  std::vector<ChangeRequest> changes;
  std::string expected;
};

TEST_F(PlanEditsTest, ChangesOnlyTheLiteral) {
  // In a table-style file, keys are the bare field names inside return { }, with no config.
  // prefix.
  const std::string table_style =
      "-- <<TUNER-START>>\nreturn {\n  " + FONT_SIZE + "  font_size = 13,\n  " + SCHEME +
      "  color_scheme = 'Dracula', -- dark\n}\n-- <<TUNER-END>>\n";
  // Only the literal's bytes may change. Line endings, a byte-order mark, trailing comments,
  // blanks and semicolons stay as they are. Single quotes stay single, while a long bracket is
  // rewritten in double quotes. With duplicate keys, only the last assignment is edited. When
  // several requests reach the same entry, the later one wins, so widget-font-size 11 overrides
  // 10. A value that is out of range, off the option list or of the wrong type in the file is
  // still replaced when the request is valid.
  const EditCase cases[] = {
      {"builder style", builder(FONT_SIZE + "config.font_size = 13\n"), requests({{"config.font_size", "14"}}),
       builder(FONT_SIZE + "config.font_size = 14\n")},
      {"by widget id", builder(FONT_SIZE + "config.font_size = 13\n"), requests({{"widget-font-size", "20"}}),
       builder(FONT_SIZE + "config.font_size = 20\n")},
      {"table style", table_style, requests({{"font_size", "14"}, {"color_scheme", "Tokyo Night"}}),
       "-- <<TUNER-START>>\nreturn {\n  " + FONT_SIZE + "  font_size = 14,\n  " + SCHEME +
           "  color_scheme = 'Tokyo Night', -- dark\n}\n-- <<TUNER-END>>\n"},
      {"CRLF and a byte-order mark",
       "\xEF\xBB\xBFlocal config = {}\r\n-- <<TUNER-START>>\r\n-- @ui:slider(min=8, max=32) type=int\r\n"
       "config.font_size = 13\r\n-- <<TUNER-END>>\r\nreturn config\r\n",
       requests({{"config.font_size", "9"}}),
       "\xEF\xBB\xBFlocal config = {}\r\n-- <<TUNER-START>>\r\n-- @ui:slider(min=8, max=32) type=int\r\n"
       "config.font_size = 9\r\n-- <<TUNER-END>>\r\nreturn config\r\n"},
      {"no final newline", "-- <<TUNER-START>>\n" + SCHEME + "config.color_scheme = \"Dracula\"\n-- <<TUNER-END>>",
       requests({{"config.color_scheme", "Tokyo Night"}}),
       "-- <<TUNER-START>>\n" + SCHEME + "config.color_scheme = \"Tokyo Night\"\n-- <<TUNER-END>>"},
      {"trailing comment and blanks", builder(FONT_SIZE + "config.font_size = 13 \t-- points  \n"),
       requests({{"config.font_size", "12"}}), builder(FONT_SIZE + "config.font_size = 12 \t-- points  \n")},
      {"a semicolon", builder(FONT_SIZE + "config.font_size = 13; -- points\n"), requests({{"config.font_size", "12"}}),
       builder(FONT_SIZE + "config.font_size = 12; -- points\n")},
      {"single quotes, escaped", builder(FREE_TEXT + "config.x = 'it\\'s'\n"),
       requests({{"config.x", "say \"hi\", it's"}}), builder(FREE_TEXT + "config.x = 'say \"hi\", it\\'s'\n")},
      {"double quotes, escaped", builder(FREE_TEXT + "config.x = \"a\"\n"),
       requests({{"config.x", "C:\\fonts\n\"x\""}}), builder(FREE_TEXT + "config.x = \"C:\\\\fonts\\n\\\"x\\\"\"\n")},
      {"a long bracket becomes double quotes", builder(SCHEME + "config.color_scheme = [==[Dracula]==] -- c\n"),
       requests({{"config.color_scheme", "Tokyo Night"}}),
       builder(SCHEME + "config.color_scheme = \"Tokyo Night\" -- c\n")},
      {"duplicate keys: the last is edited",
       builder(FONT_SIZE + "config.font_size = 13\n" + FONT_SIZE + "config.font_size = 15\n"),
       requests({{"config.font_size", "16"}}),
       builder(FONT_SIZE + "config.font_size = 13\n" + FONT_SIZE + "config.font_size = 16\n")},
      {"the slider's grid decides the decimals", builder(LINE_HEIGHT + "config.line_height = 1.15\n"),
       requests({{"config.line_height", "1.2"}}), builder(LINE_HEIGHT + "config.line_height = 1.2\n")},
      {"a value between grid points snaps", builder(LINE_HEIGHT + "config.line_height = 1.15\n"),
       requests({{"config.line_height", "1.23"}}), builder(LINE_HEIGHT + "config.line_height = 1.25\n")},
      {"a whole-number slider writes whole numbers", builder(FONT_SIZE + "config.font_size = 13\n"),
       requests({{"config.font_size", "13.6"}}), builder(FONT_SIZE + "config.font_size = 14\n")},
      {"an accepted form rewritten", builder(LINE_HEIGHT + "config.line_height = 1.50\n"),
       requests({{"config.line_height", "1.5"}}), builder(LINE_HEIGHT + "config.line_height = 1.5\n")},
      {"several entries, the later request for one wins",
       builder(FONT_SIZE + "config.font_size = 13\n" + LINE_HEIGHT + "config.line_height = 1.15\n"),
       requests({{"config.font_size", "10"}, {"config.line_height", "1"}, {"widget-font-size", "11"}}),
       builder(FONT_SIZE + "config.font_size = 11\n" + LINE_HEIGHT + "config.line_height = 1\n")},
      {"a broken value is repaired", builder(FONT_SIZE + "config.font_size = 100\n" + SCHEME +
                                              "config.color_scheme = \"Nord\"\n" + COLOR + "config.bg = \"red\"\n"),
       requests({{"config.font_size", "14"}, {"config.color_scheme", "Dracula"}, {"config.bg", "#000000"}}),
       builder(FONT_SIZE + "config.font_size = 14\n" + SCHEME + "config.color_scheme = \"Dracula\"\n" + COLOR +
               "config.bg = \"#000000\"\n")},
      {"a boolean", builder(TOGGLE + "config.bell = false; -- quiet\n"), requests({{"config.bell", " true "}}),
       builder(TOGGLE + "config.bell = true; -- quiet\n")},
      {"a number without a grid", builder(COUNTER + "config.n = 1e3\n"), requests({{"config.n", "0.1"}}),
       builder(COUNTER + "config.n = 0.1\n")},
      {"a value of the wrong type is repaired", builder(FONT_SIZE + "config.font_size = \"big\"\n"),
       requests({{"config.font_size", "14"}}), builder(FONT_SIZE + "config.font_size = 14\n")},
  };
  // A failed case is reported and the loop goes on, so one bad case does not hide the results of
  // the others.
  for (const EditCase& c : cases) {
    const EditResult<EditPlan> plan = plan_edits(c.text, c.changes);
    if (!plan) {
      ADD_FAILURE() << c.what << ": " << plan.error().message;
      continue;
    }
    EXPECT_EQ(plan->new_text, c.expected) << c.what;
    // The rewritten text must still compile as Lua, which catches broken quoting or escaping.
    EXPECT_EQ(lua_compile_error(plan->new_text), std::nullopt) << c.what;
  }
}

TEST_F(PlanEditsTest, DescribesEachChange) {
  const std::string text = builder(FONT_SIZE + "config.font_size = 13\n" + FONT_SIZE + "config.font_size = 13\n" +
                                   LINE_HEIGHT + "config.line_height = 1.15\n" + SCHEME +
                                   "config.color_scheme = 'Dracula'\n");
  const EditResult<EditPlan> plan = plan_edits(
      text,
      requests({{"config.line_height", "1.23"}, {"widget-font-size", "13"}, {"config.color_scheme", "Tokyo Night"}}));
  ASSERT_TRUE(plan.has_value()) << plan.error().message;
  // Descriptions come in request order, not file order, so line_height comes first.
  ASSERT_EQ(plan->changes.size(), 3u);

  const PlannedChange& line_height = plan->changes[0];
  EXPECT_EQ(line_height.key, "config.line_height");
  EXPECT_EQ(line_height.id, "widget-line-height");
  // The line is that of the assignment being edited, not of its decorator.
  EXPECT_EQ(line_height.line, 8u);
  EXPECT_EQ(line_height.old_literal, "1.15");
  EXPECT_EQ(line_height.new_literal, "1.25");
  EXPECT_EQ(line_height.value, WidgetValue::number(1.25));
  // adjusted is set because the requested 1.23 snapped to the grid point 1.25.
  EXPECT_TRUE(line_height.adjusted);
  EXPECT_FALSE(line_height.unchanged);
  EXPECT_EQ(line_height.occurrences, 1u);

  const PlannedChange& font_size = plan->changes[1];
  EXPECT_EQ(font_size.key, "config.font_size");
  EXPECT_EQ(font_size.line, 6u);
  EXPECT_EQ(font_size.new_literal, "13");
  EXPECT_FALSE(font_size.adjusted);
  EXPECT_TRUE(font_size.unchanged);
  EXPECT_EQ(font_size.occurrences, 2u);

  const PlannedChange& scheme = plan->changes[2];
  EXPECT_EQ(scheme.old_literal, "'Dracula'");
  // The new literal keeps the old literal's single quotes.
  EXPECT_EQ(scheme.new_literal, "'Tokyo Night'");
  EXPECT_EQ(scheme.value, WidgetValue::string("Tokyo Night"));
  EXPECT_FALSE(scheme.adjusted);

  // The grid's decimals: 0.8 + 8 * 0.05 is 1.2000000000000002 in binary.
  const EditResult<EditPlan> grid = plan_edits(text, requests({{"config.line_height", "1.2"}}));
  ASSERT_TRUE(grid.has_value());
  // The request already lies on the grid, so it is written as the short decimal 1.2 and is not
  // marked adjusted.
  EXPECT_EQ(grid->changes[0].new_literal, "1.2");
  EXPECT_EQ(grid->changes[0].value, WidgetValue::number(1.2));
  EXPECT_FALSE(grid->changes[0].adjusted);

  // A value given as it is, not as text.
  const std::vector<ChangeRequest> typed = {{"config.font_size", WidgetValue::number(20)}};
  const EditResult<EditPlan> typed_plan = plan_edits(text, typed);
  ASSERT_TRUE(typed_plan.has_value());
  EXPECT_EQ(typed_plan->changes[0].new_literal, "20");
}

// Each field of the expected error is compared separately in the loop below.
struct FailureCase {
  const char* what;
  std::string text;
  std::vector<ChangeRequest> changes;
  EditError expected;
};

TEST_F(PlanEditsTest, Failures) {
  const std::string text = builder(FONT_SIZE + "config.font_size = 13\n" + SCHEME +
                                   "config.color_scheme = 'Dracula'\n" +
                                   COLOR + "config.bg = \"#000000\"\n" + FONT_SIZE +
                                   "config.font = wezterm.font(\"X\")\n" + FONT_SIZE + "config.size = 13\n  + 1\n");
  std::string many;
  // Twelve settings, more than the ten an unknown-key message lists before summing up the rest as
  // "and 2 more".
  for (int i = 1; i <= 12; ++i) many += FONT_SIZE + "config.k" + std::to_string(i) + " = 13\n";
  using Kind = EditError::Kind;
  // An unknown key or a scan failure has no entry, so its line is 0; a scan failure also has an
  // empty key. In the all-or-nothing case, the valid font_size request does not save the plan, and
  // the error names the refused bg request.
  const FailureCase cases[] = {
      {"unknown key", text, requests({{"config.font_sise", "14"}}),
       {Kind::UnknownKey,
        "no setting 'config.font_sise' in this file; its settings are: config.font_size, config.color_scheme, "
        "config.bg, config.font, config.size",
        "config.font_sise", 0}},
      {"unknown key among many", builder(many), requests({{"k13", "14"}}),
       {Kind::UnknownKey,
        "no setting 'k13' in this file; its settings are: config.k1, config.k2, config.k3, config.k4, config.k5, "
        "config.k6, config.k7, config.k8, config.k9, config.k10 and 2 more (dialsmith parse FILE lists them all)",
        "k13", 0}},
      {"no settings at all", builder(""), requests({{"font_size", "14"}}),
       {Kind::UnknownKey, "no setting 'font_size' in this file: it has no annotated settings between the tuner markers",
        "font_size", 0}},
      {"out of range", text, requests({{"config.font_size", "100"}}),
       {Kind::Refused, "value 100 is outside range [8, 32]", "config.font_size", 4}},
      {"not a number", text, requests({{"widget-font-size", "big"}}),
       {Kind::Refused, "'big' is not a number", "widget-font-size", 4}},
      {"not an option", text, requests({{"config.color_scheme", "Nord"}}),
       {Kind::Refused, "value 'Nord' is not in allowed options: Dracula, Tokyo Night", "config.color_scheme", 6}},
      {"not a colour", text, requests({{"config.bg", "black"}}),
       {Kind::Refused, "hex colors must start with #", "config.bg", 8}},
      {"a call", text, requests({{"config.font", "14"}}),
       {Kind::NotEditable, "the value is a call or an expression, not a single literal", "config.font", 10}},
      {"continued below", text, requests({{"config.size", "14"}}),
       {Kind::NotEditable, "the value continues on the next line", "config.size", 12}},
      {"all or nothing", text, requests({{"config.font_size", "14"}, {"config.bg", "black"}}),
       {Kind::Refused, "hex colors must start with #", "config.bg", 8}},
      {"not a boolean", builder(TOGGLE + "config.bell = false\n"), requests({{"config.bell", "yes"}}),
       {Kind::Refused, "'yes' is not a boolean: the accepted words are true and false", "config.bell", 4}},
      // Only Lua's own words: a capital letter is refused too.
      {"boolean word in capitals", builder(TOGGLE + "config.bell = false\n"), requests({{"config.bell", "True"}}),
       {Kind::Refused, "'True' is not a boolean: the accepted words are true and false", "config.bell", 4}},
      {"not finite", builder(COUNTER + "config.n = 1\n"), requests({{"config.n", "-inf"}}),
       {Kind::Refused, "the value -inf is not a finite number", "config.n", 4}},
      {"no markers", "config.font_size = 13\n", requests({{"config.font_size", "14"}}),
       {Kind::Scan, "Config error: No tuner start marker found in configuration", "", 0}},
      // Nothing to change is no reason to skip the scan's verdict.
      {"no markers, no requests", "config.font_size = 13\n", {},
       {Kind::Scan, "Config error: No tuner start marker found in configuration", "", 0}},
  };
  // Any plan that succeeds is a failure; its text is printed to show what would have been written.
  for (const FailureCase& c : cases) {
    const EditResult<EditPlan> plan = plan_edits(c.text, c.changes);
    if (plan) {
      ADD_FAILURE() << c.what << ": planned " << plan->new_text;
      continue;
    }
    EXPECT_EQ(plan.error().kind, c.expected.kind) << c.what;
    EXPECT_EQ(plan.error().message, c.expected.message) << c.what;
    EXPECT_EQ(plan.error().key, c.expected.key) << c.what;
    EXPECT_EQ(plan.error().line, c.expected.line) << c.what;
  }
}

// Another value the widget accepts, chosen from its render data.
std::optional<WidgetValue> other_value(const widgets::traits::Widget& widget) {
  // Picks a value by the kind named in the widget's render data. A slider gets its min, or its max
  // when it already sits at min; for example, 8 becomes 32 on the font size slider. A select gets
  // its first option differing from the current value, a theme selector its first differing theme
  // name, and a colour picker switches between black and white. Any other kind yields nullopt.
  const WidgetValue& now = widget.get_value();
  for (const auto& [kind, data] : widget.render_data()) {
    if (kind == "slider") {
      const double min = data["min"].get<double>();
      return WidgetValue::number(now == WidgetValue::number(min) ? data["max"].get<double>() : min);
    }
    if (kind == "select") {
      for (const auto& option : data["options"]) {
        if (!(WidgetValue::string(option.get<std::string>()) == now)) return WidgetValue::string(option);
      }
    }
    if (kind == "theme_selector") {
      for (const auto& theme : data["available_themes"]) {
        if (!(WidgetValue::string(theme["name"].get<std::string>()) == now)) return WidgetValue::string(theme["name"]);
      }
    }
    if (kind == "color_picker") {
      return WidgetValue::string(now == WidgetValue::string("#000000") ? "#ffffff" : "#000000");
    }
  }
  return std::nullopt;
}

// Every entry set to another value and back: the text is the original again.
void round_trip(const std::string& original) {
  // Every entry the scanner finds is edited in turn, each starting from the original text.
  const Result<parser::ScanResult> scan = parser::scan_annotations(original);
  ASSERT_TRUE(scan.has_value());
  ASSERT_FALSE(scan->entries.empty());
  for (const parser::ConfigEntry& entry : scan->entries) {
    SCOPED_TRACE(entry.key);
    // The widget is built from the entry and never set, so get_value still holds the value read
    // from the file. That value is what the second plan writes back.
    Result<widgets::registry::WidgetBox> widget = widgets::factory::WidgetFactory::create_from_entry(entry);
    ASSERT_TRUE(widget.has_value()) << widget.error().message();
    const std::optional<WidgetValue> other = other_value(**widget);
    ASSERT_TRUE(other.has_value());

    const std::vector<ChangeRequest> there = {{entry.key, *other}};
    const EditResult<EditPlan> changed = plan_edits(original, there);
    ASSERT_TRUE(changed.has_value()) << changed.error().message;
    // other_value always picks a value that differs from the current one, so the text must change
    // and must still compile.
    EXPECT_NE(changed->new_text, original);
    EXPECT_EQ(lua_compile_error(changed->new_text), std::nullopt);

    const std::vector<ChangeRequest> back = {{entry.key, (*widget)->get_value()}};
    const EditResult<EditPlan> restored = plan_edits(changed->new_text, back);
    ASSERT_TRUE(restored.has_value()) << restored.error().message;
    // The restored text must match the original byte for byte, so the file's literals must already
    // be in the form the planner writes.
    EXPECT_EQ(restored->new_text, original);
  }
}

// The splices of a plan: by offset, only the literals that change, and
// joined with the text they give plan_edits' text. A decorator that fails to
// parse makes no entry, so the last entry with a key may sit above the last
// assignment of it.
TEST_F(PlanEditsTest, SplicesMakeThePlannedText) {
  const std::string head = FONT_SIZE + "config.font_size = 13\n" + LINE_HEIGHT + "config.line_height = 1.15\n" +
                           FONT_SIZE + "config.font_size = ";
  const std::string middle = "\n-- @ui:slider\nconfig.font_size = 99\n" + SCHEME + "config.color_scheme = ";
  const std::string text = builder(head + "12" + middle + "'Dracula'\n");
  const std::string expected = builder(head + "20" + middle + "'Tokyo Night'\n");
  const auto changes =
      requests({{"config.color_scheme", "Tokyo Night"}, {"widget-line-height", "1.15"}, {"config.font_size", "20"}});

  // Splices are ordered by offset: "12" comes before 'Dracula' even though the scheme was
  // requested first. Descriptions keep the request order.
  const EditResult<SplicePlan> spliced = plan_splices(text, changes);
  ASSERT_TRUE(spliced.has_value()) << spliced.error().message;
  ASSERT_EQ(spliced->splices.size(), 2u);  // the line height is already there
  EXPECT_EQ(text.substr(spliced->splices[0].offset, spliced->splices[0].length), "12");
  EXPECT_EQ(spliced->splices[0].literal, "20");
  EXPECT_EQ(text.substr(spliced->splices[1].offset, spliced->splices[1].length), "'Dracula'");
  EXPECT_EQ(spliced->splices[1].literal, "'Tokyo Night'");
  ASSERT_EQ(spliced->changes.size(), 3u);
  EXPECT_EQ(spliced->changes[0].key, "config.color_scheme");
  EXPECT_TRUE(spliced->changes[1].unchanged);
  EXPECT_EQ(spliced->changes[2].line, 8u);
  EXPECT_EQ(spliced->changes[2].occurrences, 2u);

  // apply_splices, spliced_pieces and plan_edits must all give the same text.
  EXPECT_EQ(apply_splices(text, spliced->splices), expected);
  std::string joined;
  // The pieces alternate between unchanged text and new literals; none is empty, and joined in
  // order they form the new text.
  for (std::string_view piece : spliced_pieces(text, spliced->splices)) {
    EXPECT_FALSE(piece.empty());
    joined += piece;
  }
  EXPECT_EQ(joined, expected);
  const EditResult<EditPlan> plan = plan_edits(text, changes);
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->new_text, expected);
  // With no splices, the text comes back as it was.
  EXPECT_EQ(apply_splices(text, {}), text);
}

// An unknown key's message names each setting once, where it first appears;
// a decorator that fails to parse gives no setting to name.
TEST_F(PlanEditsTest, AnUnknownKeyNamesEachSettingOnce) {
  // config.broken has a decorator that fails to parse and makes no entry, so it is unknown. The
  // twelve keys each appear twice, yet each is named once, in order of first appearance.
  std::string lines = "-- @ui:slider\nconfig.broken = 1\n";
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= 12; ++i) lines += FONT_SIZE + "config.k" + std::to_string(i) + " = 13\n";
  }
  const EditResult<EditPlan> plan = plan_edits(builder(lines), requests({{"config.broken", "2"}}));
  ASSERT_FALSE(plan.has_value());
  EXPECT_EQ(plan.error().kind, EditError::Kind::UnknownKey);
  EXPECT_EQ(plan.error().message,
            "no setting 'config.broken' in this file; its settings are: config.k1, config.k2, config.k3, config.k4, "
            "config.k5, config.k6, config.k7, config.k8, config.k9, config.k10 and 2 more (dialsmith parse FILE lists "
            "them all)");
}

TEST_F(PlanEditsTest, RoundTripOverTheExample) {
  // Binary mode keeps any carriage returns and byte-order mark as they are. An empty string means
  // the file could not be read.
  std::ifstream in(std::string(DIALSMITH_SOURCE_DIR) + "/examples/wezterm.lua", std::ios::binary);
  const std::string example{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(example.empty());
  round_trip(example);
}

// A decorator may allow any text, but what WezTerm would refuse in the
// setting is refused before anything is written.
TEST_F(PlanEditsTest, WhatWezTermRefusesIsRefused) {
  // window_padding.left addresses the left field of a nested table, given as a dotted path.
  const std::string text =
      "-- <<TUNER-START>>\nconfig.window_padding = {\n  " + FREE_TEXT + "  left = '1cell',\n}\n" +
      "-- @ui:select(options=\"Block, Bar\", allow_custom=true) type=string\nconfig.default_cursor_style = 'SteadyBlock'\n" +
      "-- <<TUNER-END>>\n";
  struct Case {
    std::string key;
    std::string value;
    std::string refusal;  // empty: written
  };
  // Both decorators allow custom text. Values such as 2px, 0.5cell and 50% pass, while "wide", "2
  // cells" and the lowercase cursor style are refused, and the message starts with the given
  // prefix.
  const Case cases[] = {
      {"window_padding.left", "2px", ""},
      {"window_padding.left", "0.5cell", ""},
      {"window_padding.left", "50%", ""},
      {"window_padding.left", "wide", "WezTerm would refuse it: "},
      {"window_padding.left", "2 cells", "WezTerm would refuse it: "},
      {"default_cursor_style", "BlinkingBar", ""},
      {"default_cursor_style", "blinkingbar", "WezTerm would refuse it: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    const std::vector<ChangeRequest> requests = {{c.key, c.value}};
    const EditResult<EditPlan> plan = plan_edits(text, requests);
    if (c.refusal.empty()) {
      ASSERT_TRUE(plan.has_value()) << plan.error().message;
      // An accepted value appears in single quotes, matching the quotes of the literal it
      // replaced.
      EXPECT_NE(plan->new_text.find("'" + c.value + "'"), std::string::npos);
    } else {
      ASSERT_FALSE(plan.has_value());
      EXPECT_EQ(plan.error().kind, EditError::Kind::Refused);
      EXPECT_TRUE(plan.error().message.starts_with(c.refusal)) << plan.error().message;
    }
  }
}

TEST_F(PlanEditsTest, RoundTripOverATableStyleFile) {
  // Combines a byte-order mark, CRLF, no final newline, a semicolon separator, a nested table and
  // a long comment after the literal.
  round_trip("\xEF\xBB\xBF-- <<TUNER-START>>\r\nreturn {\r\n  " + FONT_SIZE + "  font_size = 13, -- points\r\n  " +
             LINE_HEIGHT + "  line_height = 1.15;\r\n  " + SCHEME + "  color_scheme = 'Dracula',\r\n  colors = {\r\n    " +
             COLOR + "    background = '#1a1b26' --[[ night ]]\r\n  },\r\n}\r\n-- <<TUNER-END>>");
}

}  // namespace
}  // namespace dialsmith_core::edit
