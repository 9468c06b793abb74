/*
 * Serves the embedded page files by path and splices the current document into the HTML page. A
 * table built once from embedded_files pairs each path with its bytes, gzip form, tags and a
 * content type chosen by suffix. find_asset searches that table, and page_with_document writes the
 * document compactly into a JSON script element.
 */
#include "serve/assets.h"

#include <string>
#include <vector>

namespace dialsmith::serve {
namespace {

// The type is chosen by suffix alone, and an unknown suffix is sent as octet-stream.
std::string_view content_type_of(std::string_view path) {
  if (path.ends_with(".html")) return "text/html; charset=utf-8";
  if (path.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (path.ends_with(".css")) return "text/css; charset=utf-8";
  if (path.ends_with(".svg")) return "image/svg+xml";
  if (path.ends_with(".png")) return "image/png";
  return "application/octet-stream";
}

struct Entry {
  std::string_view path;
  Asset asset;
};

const std::vector<Entry>& table() {
  // Built on the first lookup. The views point into the embedded data, so the Asset pointers
  // returned stay valid for the life of the process.
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> out;
    for (const EmbeddedFile& file : embedded_files()) out.push_back({file.path,
                     {.bytes = file.bytes,
                      .content_type = content_type_of(file.path),
                      .gzipped = file.gzipped,
                      .etag = file.etag,
                      .gzip_etag = file.gzip_etag}});
    return out;
  }();
  return entries;
}

}  // namespace

const Asset* find_asset(std::string_view path) {
  if (path == "/") path = "/index.html";
  // A linear search by exact path, in which the first entry with that path wins.
  for (const Entry& entry : table()) {
    if (entry.path == path) return &entry.asset;
  }
  return nullptr;
}

std::string page_with_document(std::string_view page, std::string_view document) {
  constexpr std::string_view kMarker = "<!-- document -->";
  const std::size_t at = page.find(kMarker);
  // Only the first marker is replaced.
  if (at == std::string_view::npos) return std::string(page);
  std::string out;
  // Reserves room for the document, plus about one character in sixteen for growth from escapes,
  // plus 80 for the script tags.
  out.reserve(page.size() + document.size() + document.size() / 16 + 80);
  out += page.substr(0, at);
  out += "<script type=\"application/json\" id=\"first-document\">";
  // Written compactly: the page parses half the text (the document is
  // indented for people reading it), and every '<' is escaped.
  bool in_string = false;
  bool escaped = false;
  // Whitespace is dropped only outside strings. escaped tracks a backslash, so \" inside a string
  // does not end it. For {"a": "x y"} the output is {"a":"x y"}.
  for (const char c : document) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      continue;
    } else if (c == '"') {
      in_string = true;
    }
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  out += "</script>";
  out += page.substr(at + kMarker.size());
  return out;
}

}  // namespace dialsmith::serve
