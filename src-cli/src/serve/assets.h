// The page's files, built into the binary from web/ (see embed_assets.cmake).
// The server serves these and nothing else: no file of the page is read from
// disk at run time.
#pragma once

#include <span>
#include <string_view>

namespace dialsmith::serve {

// Each file comes with its gzip form, made at build time (empty when
// compression saves nothing), and an entity tag for each form.
struct EmbeddedFile {
  std::string_view path;   // "/index.html", "/kinds/slider.js"
  std::string_view bytes;
  std::string_view gzipped;
  std::string_view etag;       // quoted
  std::string_view gzip_etag;  // quoted
};

// Every embedded file (generated source).
std::span<const EmbeddedFile> embedded_files();

struct Asset {
  std::string_view bytes;
  std::string_view content_type;
  std::string_view gzipped;
  std::string_view etag;
  std::string_view gzip_etag;
};

// The asset served at a URL path ("/" is "/index.html", "/kinds/slider.js" a
// module in a subfolder); nullptr for any other path. Paths match embedded
// names exactly: nothing is decoded or normalised, so "/kinds/../main.js" or
// "/kinds%2Fslider.js" name no asset.
const Asset* find_asset(std::string_view path);

}  // namespace dialsmith::serve
