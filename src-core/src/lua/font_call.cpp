// Reads a font call on one line: a small lexer over the value text and a
// recursive-descent reader of the few shapes a font call takes. Arguments and
// fields it has no use for are skipped by counting brackets, so any
// expression may stand there. Literals are decoded by `read_literal` on the
// exact bytes of each token, so a family decodes as a plain string value does.
//
// What may follow the call is checked by handing `read_literal` and
// `editable_literal` the text after the call behind a stand-in literal
// (`true`): the call then follows exactly the rules a literal value does,
// without a second copy of them here.
#include "dialsmith_core/lua/font_call.h"

#include <utility>
#include <vector>

namespace dialsmith_core::lua {

namespace {

using Failure = std::unexpected<std::string>;

constexpr std::string_view NOT_FONT_CALL = "the value is not a call of wezterm.font or wezterm.font_with_fallback";
constexpr std::string_view CALL_OPEN = "the font call is not closed on this line";
constexpr std::string_view STRING_OPEN = "the string is not closed on this line";
constexpr std::string_view LONG_STRING_OPEN = "the long string is not closed on this line";
constexpr std::string_view CONTINUES = "the value continues on the next line";
constexpr std::string_view MALFORMED = "the font call's arguments are not written in a form dialsmith reads";
constexpr std::string_view NO_FAMILY = "the font call names no font family";
constexpr std::string_view FAMILY_JOINED = "the font family is built by joining strings, not one string literal";
constexpr std::string_view FAMILY_EXPRESSION =
    "the font family is a variable, a call or an expression, not one string literal";
constexpr std::string_view FAMILY_NOT_STRING = "the font family is not a string";
constexpr std::string_view LIST_NOT_TABLE = "the list of fonts is not a table written in the call";
constexpr std::string_view AROUND_CALL = "the value is an expression around the font call, not the call alone";
// What `read_literal` says of code glued to or following a literal.
constexpr std::string_view LITERAL_EXPRESSION = "the value is an expression, not a single literal";
constexpr std::string_view LITERAL_CALL = "the value is a call or an expression, not a single literal";
constexpr std::string_view STAND_IN = "true";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) { return is_name_start(c) || is_digit(c); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// The level of a long bracket opening at `at` ("[[" is 0, "[==[" is 2).
std::optional<std::size_t> long_bracket_level(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '[') return std::nullopt;
  std::size_t i = at + 1;
  while (i < text.size() && text[i] == '=') ++i;
  if (i < text.size() && text[i] == '[') return i - at - 1;
  return std::nullopt;
}

// Just past the long bracket of `level` that closes after `from` on the line
// `from` is on, or npos.
std::size_t long_bracket_close(std::string_view text, std::size_t from, std::size_t level) {
  std::size_t line_end = from;
  while (line_end < text.size() && !is_line_break(text[line_end])) ++line_end;
  std::string closing = "]";
  closing.append(level, '=');
  closing += ']';
  const std::size_t at = text.substr(0, line_end).find(closing, from);
  return at == std::string_view::npos ? at : at + closing.size();
}

enum class Tok { Name, String, Number, Symbol, End };

struct Token {
  Tok kind = Tok::End;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Tokens of one line of Lua, read on demand. The line ends at a line break
// or a line comment; a string or long comment left open there ends it too,
// and `stop_reason` says which. Copyable, so a reader can look ahead and
// come back.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  Token peek() {
    if (!peeked_) peeked_ = lex();
    return *peeked_;
  }
  Token take() {
    const Token token = peek();
    peeked_.reset();
    return token;
  }
  std::string_view text(const Token& token) const { return text_.substr(token.begin, token.end - token.begin); }
  bool is(const Token& token, std::string_view symbol) const {
    return (token.kind == Tok::Symbol || token.kind == Tok::Name) && text(token) == symbol;
  }
  bool peek_is(std::string_view symbol) { return is(peek(), symbol); }
  // Why the line gave out before the call ended.
  std::string stop_reason() const { return std::string(stop_.value_or(CALL_OPEN)); }

 private:
  Token lex();
  Token end_token(std::optional<std::string_view> why = std::nullopt) {
    if (why && !stop_) stop_ = *why;
    return Token{Tok::End, at_, at_};
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::optional<Token> peeked_;
  std::optional<std::string_view> stop_;
};

Token Lexer::lex() {
  const std::string_view s = text_;
  while (true) {
    while (at_ < s.size() && is_blank(s[at_])) ++at_;
    if (at_ >= s.size() || is_line_break(s[at_])) return end_token();
    if (s.substr(at_, 2) != "--") break;
    const std::optional<std::size_t> level = long_bracket_level(s, at_ + 2);
    if (!level) return end_token();  // a comment to the end of the line
    const std::size_t close = long_bracket_close(s, at_ + 2 + *level + 2, *level);
    if (close == std::string_view::npos) return end_token();
    at_ = close;
  }
  const std::size_t begin = at_;
  const char c = s[at_];
  if (c == '"' || c == '\'') {
    // An escaped line break continues the string on the next line.
    std::size_t i = at_ + 1;
    while (i < s.size() && s[i] != c && !is_line_break(s[i])) {
      if (s[i] != '\\') {
        ++i;
      } else if (i + 1 < s.size() && !is_line_break(s[i + 1])) {
        i += 2;
      } else {
        break;
      }
    }
    if (i >= s.size() || s[i] != c) return end_token(STRING_OPEN);
    at_ = i + 1;
    return Token{Tok::String, begin, at_};
  }
  if (const std::optional<std::size_t> level = long_bracket_level(s, at_)) {
    const std::size_t close = long_bracket_close(s, at_ + *level + 2, *level);
    if (close == std::string_view::npos) return end_token(LONG_STRING_OPEN);
    at_ = close;
    return Token{Tok::String, begin, at_};
  }
  if (is_digit(c) || (c == '.' && at_ + 1 < s.size() && is_digit(s[at_ + 1]))) {
    // Lua's numeral: digits, letters and points, a sign only after an exponent mark.
    std::size_t i = at_;
    while (i < s.size()) {
      const char d = s[i];
      if ((d == 'e' || d == 'E' || d == 'p' || d == 'P') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
        i += 2;
      } else if (is_name_char(d) || d == '.') {
        ++i;
      } else {
        break;
      }
    }
    at_ = i;
    return Token{Tok::Number, begin, at_};
  }
  if (is_name_start(c)) {
    while (at_ < s.size() && is_name_char(s[at_])) ++at_;
    return Token{Tok::Name, begin, at_};
  }
  for (std::string_view symbol : {"...", "..", "==", "~=", "<=", ">=", "//", "::", "<<", ">>"}) {
    if (s.substr(at_, symbol.size()) == symbol) {
      at_ += symbol.size();
      return Token{Tok::Symbol, begin, at_};
    }
  }
  ++at_;
  return Token{Tok::Symbol, begin, at_};
}

// One expression in an argument list or a table: how it was written.
struct Expr {
  enum class Kind { Literal, Joined, Other } kind = Kind::Other;
  Token first;
};

bool is_opener(std::string_view t) { return t == "(" || t == "{" || t == "["; }
bool is_closer(std::string_view t) { return t == ")" || t == "}" || t == "]"; }
bool ends_item(std::string_view t) { return t == "," || t == ";" || is_closer(t); }

// Skips tokens up to a "," or ";" or a closing bracket outside any bracket
// the skipped code opens; `depth` brackets are open already. True when the
// skipped code joins with ".." outside brackets.
std::expected<bool, std::string> skip_expression(Lexer& lexer, std::size_t depth) {
  bool joins = false;
  while (true) {
    const Token token = lexer.peek();
    if (token.kind == Tok::End) return Failure(lexer.stop_reason());
    const std::string_view t = lexer.text(token);
    if (token.kind == Tok::Symbol) {
      if (depth == 0 && ends_item(t)) return joins;
      if (depth == 0 && t == "..") joins = true;
      if (is_opener(t)) ++depth;
      if (is_closer(t)) --depth;
    }
    lexer.take();
  }
}

std::expected<Expr, std::string> read_expression(Lexer& lexer) {
  const Token first = lexer.peek();
  if (first.kind == Tok::End) return Failure(lexer.stop_reason());
  const std::string_view t = lexer.text(first);
  if (first.kind == Tok::Symbol && ends_item(t)) return Failure(std::string(MALFORMED));
  lexer.take();
  Expr expr{Expr::Kind::Other, first};
  const bool literal = first.kind == Tok::String || first.kind == Tok::Number ||
                       (first.kind == Tok::Name && (t == "true" || t == "false"));
  if (literal) {
    const Token next = lexer.peek();
    if (next.kind == Tok::End) return Failure(lexer.stop_reason());
    if (next.kind == Tok::Symbol && ends_item(lexer.text(next))) {
      expr.kind = Expr::Kind::Literal;
      return expr;
    }
  }
  const bool opens = first.kind == Tok::Symbol && is_opener(t);
  auto joins = skip_expression(lexer, opens ? 1 : 0);
  if (!joins) return Failure(std::move(joins).error());
  if (*joins) expr.kind = Expr::Kind::Joined;
  return expr;
}

// What a table constructor holds that a font call needs: the fields named
// `family`, `weight`, `style`, `italic` (the last of each), and the first
// positional entry, read as a table of its own when `entries_are_fonts`.
struct Table;
struct Entry {
  Expr expr;
  std::vector<Table> table;  // the entry's own table: none, or one
};
struct Table {
  std::optional<Expr> family, weight, style, italic;
  std::optional<Entry> first_entry;
  std::size_t end = 0;  // just past the "}"
};

std::expected<Table, std::string> read_table(Lexer& lexer, bool entries_are_fonts);

// After a table read as a value: the value must end there.
std::expected<bool, std::string> table_ends_value(Lexer& lexer) {
  const Token next = lexer.peek();
  if (next.kind == Tok::End) return Failure(lexer.stop_reason());
  if (next.kind == Tok::Symbol && ends_item(lexer.text(next))) return true;
  if (auto skipped = skip_expression(lexer, 0); !skipped) return Failure(std::move(skipped).error());
  return false;
}

// One field of a table constructor.
std::expected<void, std::string> read_field(Lexer& lexer, Table& table, bool entries_are_fonts) {
  const Token token = lexer.peek();
  if (token.kind == Tok::Name) {
    const Lexer before = lexer;
    lexer.take();
    if (lexer.peek_is("=")) {
      lexer.take();
      auto value = read_expression(lexer);
      if (!value) return Failure(std::move(value).error());
      const std::string_view name = lexer.text(token);
      if (name == "family") table.family = *value;
      if (name == "weight") table.weight = *value;
      if (name == "style") table.style = *value;
      if (name == "italic") table.italic = *value;
      return {};
    }
    lexer = before;
  }
  if (lexer.is(token, "[")) {
    lexer.take();
    if (auto key = read_expression(lexer); !key) return Failure(std::move(key).error());
    if (!lexer.peek_is("]")) return Failure(std::string(MALFORMED));
    lexer.take();
    if (!lexer.peek_is("=")) return Failure(std::string(MALFORMED));
    lexer.take();
    if (auto value = read_expression(lexer); !value) return Failure(std::move(value).error());
    return {};
  }
  const bool first = !table.first_entry;
  if (first && entries_are_fonts && lexer.is(token, "{")) {
    lexer.take();
    auto inner = read_table(lexer, false);
    if (!inner) return Failure(std::move(inner).error());
    auto ends = table_ends_value(lexer);
    if (!ends) return Failure(std::move(ends).error());
    Entry entry{Expr{*ends ? Expr::Kind::Literal : Expr::Kind::Other, token}, {}};
    if (*ends) entry.table.push_back(std::move(*inner));
    table.first_entry = std::move(entry);
    return {};
  }
  auto value = read_expression(lexer);
  if (!value) return Failure(std::move(value).error());
  if (first) table.first_entry = Entry{*value, {}};
  return {};
}

// Reads the fields after the "{" up to and with the "}".
std::expected<Table, std::string> read_table(Lexer& lexer, bool entries_are_fonts) {
  Table table;
  while (true) {
    const Token token = lexer.peek();
    if (token.kind == Tok::End) return Failure(lexer.stop_reason());
    if (lexer.is(token, "}")) {
      lexer.take();
      table.end = token.end;
      return table;
    }
    if (auto field = read_field(lexer, table, entries_are_fonts); !field) {
      return Failure(std::move(field).error());
    }
    if (lexer.peek_is(",") || lexer.peek_is(";")) {
      lexer.take();
    } else if (!lexer.peek_is("}")) {
      if (lexer.peek().kind == Tok::End) return Failure(lexer.stop_reason());
      return Failure(std::string(MALFORMED));
    }
  }
}

// The literal a token holds, decoded as a value text of its own.
std::expected<CallLiteral, std::string> token_literal(const Lexer& lexer, const Token& token) {
  auto literal = read_literal(lexer.text(token));
  if (!literal) return Failure(std::move(literal).error());
  return CallLiteral{token.begin, std::move(*literal)};
}

std::expected<CallLiteral, std::string> family_of(const Lexer& lexer, const std::optional<Expr>& expr) {
  if (!expr) return Failure(std::string(NO_FAMILY));
  if (expr->kind == Expr::Kind::Joined) return Failure(std::string(FAMILY_JOINED));
  if (expr->kind == Expr::Kind::Other) return Failure(std::string(FAMILY_EXPRESSION));
  if (expr->first.kind != Tok::String) return Failure(std::string(FAMILY_NOT_STRING));
  return token_literal(lexer, expr->first);
}

// An attribute written as a literal of one of the kinds it takes, else nullopt.
std::optional<CallLiteral> attribute_of(const Lexer& lexer, const std::optional<Expr>& expr,
                                        std::initializer_list<LiteralKind> kinds) {
  if (!expr || expr->kind != Expr::Kind::Literal) return std::nullopt;
  auto literal = token_literal(lexer, expr->first);
  if (!literal) return std::nullopt;
  for (const LiteralKind kind : kinds) {
    if (literal->literal.kind == kind) return std::move(*literal);
  }
  return std::nullopt;
}

void take_attributes(const Lexer& lexer, const Table& table, FontCall& call) {
  call.weight = attribute_of(lexer, table.weight, {LiteralKind::String, LiteralKind::Number});
  call.style = attribute_of(lexer, table.style, {LiteralKind::String});
  call.italic = attribute_of(lexer, table.italic, {LiteralKind::Boolean});
}

// The call's arguments as written: the first one, read as a table when it
// is a table constructor, and the second one when that is a table.
struct Arguments {
  std::optional<Expr> first;
  std::optional<Table> first_table;
  std::optional<Table> second_table;
};

// One argument that may be a table constructor.
std::expected<void, std::string> read_argument(Lexer& lexer, bool entries_are_fonts, std::optional<Expr>& expr,
                                               std::optional<Table>& table) {
  const Token token = lexer.peek();
  if (!lexer.is(token, "{")) {
    auto value = read_expression(lexer);
    if (!value) return Failure(std::move(value).error());
    expr = *value;
    return {};
  }
  lexer.take();
  auto read = read_table(lexer, entries_are_fonts);
  if (!read) return Failure(std::move(read).error());
  auto ends = table_ends_value(lexer);
  if (!ends) return Failure(std::move(ends).error());
  expr = Expr{*ends ? Expr::Kind::Literal : Expr::Kind::Other, token};
  if (*ends) table = std::move(*read);
  return {};
}

// The arguments after the function name; `end` is set just past the call.
std::expected<Arguments, std::string> read_arguments(Lexer& lexer, bool entries_are_fonts, std::size_t& end) {
  Arguments args;
  const Token open = lexer.peek();
  if (open.kind == Tok::End) return Failure(lexer.stop_reason());
  if (open.kind == Tok::String) {
    lexer.take();
    args.first = Expr{Expr::Kind::Literal, open};
    end = open.end;
    return args;
  }
  if (lexer.is(open, "{")) {
    lexer.take();
    auto table = read_table(lexer, entries_are_fonts);
    if (!table) return Failure(std::move(table).error());
    args.first = Expr{Expr::Kind::Literal, open};
    end = table->end;
    args.first_table = std::move(*table);
    return args;
  }
  if (!lexer.is(open, "(")) return Failure(std::string(NOT_FONT_CALL));
  lexer.take();
  if (!lexer.peek_is(")")) {
    std::optional<Expr> ignored;
    if (auto first = read_argument(lexer, entries_are_fonts, args.first, args.first_table); !first) {
      return Failure(std::move(first).error());
    }
    for (int index = 1; lexer.peek_is(","); ++index) {
      lexer.take();
      std::optional<Table> table;
      if (auto more = read_argument(lexer, false, ignored, table); !more) return Failure(std::move(more).error());
      if (index == 1) args.second_table = std::move(table);
    }
  }
  const Token close = lexer.peek();
  if (close.kind == Tok::End) return Failure(lexer.stop_reason());
  if (!lexer.is(close, ")")) return Failure(std::string(MALFORMED));
  lexer.take();
  end = close.end;
  return args;
}

std::expected<FontCall, std::string> read_call(std::string_view value_text) {
  if (value_text.empty() || value_text.starts_with("--") || is_line_break(value_text[0])) {
    return Failure(std::string(CONTINUES));
  }
  Lexer lexer(value_text);
  if (!lexer.is(lexer.take(), "wezterm") || !lexer.is(lexer.take(), ".")) return Failure(std::string(NOT_FONT_CALL));
  const Token name = lexer.take();
  FontCall call;
  if (lexer.is(name, "font")) {
    call.function = FontFunction::Font;
  } else if (lexer.is(name, "font_with_fallback")) {
    call.function = FontFunction::FontWithFallback;
  } else {
    return Failure(std::string(NOT_FONT_CALL));
  }
  const bool fallback = call.function == FontFunction::FontWithFallback;
  std::size_t end = 0;
  auto args = read_arguments(lexer, fallback, end);
  if (!args) return Failure(std::move(args).error());
  call.length = end;

  if (!fallback) {
    if (args->first_table) {
      auto family = family_of(lexer, args->first_table->family);
      if (!family) return Failure(std::move(family).error());
      call.family = std::move(*family);
      take_attributes(lexer, *args->first_table, call);
      return call;
    }
    auto family = family_of(lexer, args->first);
    if (!family) return Failure(std::move(family).error());
    call.family = std::move(*family);
    if (args->second_table) take_attributes(lexer, *args->second_table, call);
    return call;
  }

  if (!args->first) return Failure(std::string(NO_FAMILY));
  if (!args->first_table) return Failure(std::string(LIST_NOT_TABLE));
  const std::optional<Entry>& first = args->first_table->first_entry;
  if (!first) return Failure(std::string(NO_FAMILY));
  if (!first->table.empty()) {
    auto family = family_of(lexer, first->table.front().family);
    if (!family) return Failure(std::move(family).error());
    call.family = std::move(*family);
    take_attributes(lexer, first->table.front(), call);
    return call;
  }
  auto family = family_of(lexer, first->expr);
  if (!family) return Failure(std::move(family).error());
  call.family = std::move(*family);
  if (args->second_table) take_attributes(lexer, *args->second_table, call);
  return call;
}

// What follows the call, as read_literal and editable_literal would judge it
// after a literal. Their words for code around a literal become ours.
std::string after_call_reason(std::string reason) {
  if (reason == LITERAL_EXPRESSION || reason == LITERAL_CALL) return std::string(AROUND_CALL);
  return reason;
}

}  // namespace

std::expected<FontCall, std::string> read_font_call(std::string_view value_text) {
  auto call = read_call(value_text);
  if (!call) return call;
  const std::string stand_in = std::string(STAND_IN).append(value_text.substr(call->length));
  if (auto after = read_literal(stand_in); !after) return Failure(after_call_reason(std::move(after).error()));
  return call;
}

std::expected<FontCall, std::string> editable_font_call(std::string_view text, std::string_view value,
                                                        std::size_t value_end) {
  auto call = read_call(value);
  if (!call) return call;
  const std::string stand_in = std::string(STAND_IN).append(value.substr(call->length));
  if (auto after = editable_literal(text, stand_in, value_end); !after) {
    return Failure(after_call_reason(std::move(after).error()));
  }
  return call;
}

std::string font_family_literal(const FontCall& call, std::string_view family) {
  return lua_string_literal(family, call.family.literal.quote);
}

}  // namespace dialsmith_core::lua
