#include "serve/assets.h"

#include <string>
#include <vector>

namespace dialsmith::serve {
namespace {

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
  for (const Entry& entry : table()) {
    if (entry.path == path) return &entry.asset;
  }
  return nullptr;
}

}  // namespace dialsmith::serve
