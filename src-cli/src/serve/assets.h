// The page's files, built into the binary from web/ (see embed_assets.cmake).
// The server serves these and nothing else: no file of the page is read from
// disk at run time.
#pragma once

#include <span>
#include <string>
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

// The page (index.html) holding `document`, the JSON of GET /api/config, in
// place of its "<!-- document -->" marker, as
//   <script type="application/json" id="first-document">...</script>
// The browser runs no such script (the page's CSP stays as strict); the page
// reads it as its first document. The JSON is written without the
// whitespace between its tokens, and every '<' as \u003c, which JSON reads
// back the same, so no text of the configuration can end the element or
// open a comment. A page without the marker comes back as it is.
std::string page_with_document(std::string_view page, std::string_view document);

}  // namespace dialsmith::serve
